# taluvar_library(<target> [LIBS <libs...>]): a static library of every .cpp below
# the calling folder; nothing is created while the folder has no sources.
function(taluvar_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE taluvar_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# taluvar_tests(<target> LABEL <label> [LIBS <libs...>] [LOCK <resource>]): one GoogleTest
# executable of every .cpp in the calling folder, each test registered with the label.
# Tests sharing a LOCK resource (one X display, say) never run at the same time.
function(taluvar_tests target)
  cmake_parse_arguments(ARG "" "LABEL;LOCK" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest taluvar_warnings)
  if(NOT ARG_LIBS MATCHES "taluvar_test_main")
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  set(props LABELS ${ARG_LABEL})
  if(ARG_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${target} PROPERTIES ${props} DISCOVERY_TIMEOUT 60)
endfunction()
