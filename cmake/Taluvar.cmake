# taluvar_library(<target> SOURCES <files...> [LIBS <libs...>] [PRIVATE_LIBS <libs...>]):
# a static library of the listed sources, relative to the calling folder.
function(taluvar_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE taluvar_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# taluvar_tests(<target> LABEL <label> SOURCES <files...> [LIBS <libs...>] [LOCK <resource>]):
# one GoogleTest executable of the listed sources, each test registered with the label.
# Tests sharing a LOCK resource (one X display, say) never run at the same time.
# Every *Test.cpp below the folder must be listed, so no test file goes unbuilt unseen.
function(taluvar_tests target)
  cmake_parse_arguments(ARG "" "LABEL;LOCK" "SOURCES;LIBS" ${ARGN})
  # A folder may hold several test executables: the check runs once the folder
  # is read, against the sources of all of them.
  set_property(DIRECTORY APPEND PROPERTY TALUVAR_LISTED_TESTS ${ARG_SOURCES})
  get_property(armed DIRECTORY PROPERTY TALUVAR_TEST_CHECK_ARMED)
  if(NOT armed)
    set_property(DIRECTORY PROPERTY TALUVAR_TEST_CHECK_ARMED TRUE)
    cmake_language(DEFER CALL taluvar_check_listed_tests)
  endif()
  add_executable(${target} ${ARG_SOURCES})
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

function(taluvar_check_listed_tests)
  get_property(listed DIRECTORY PROPERTY TALUVAR_LISTED_TESTS)
  file(GLOB_RECURSE present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST listed)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${file} is not in the source list of any test executable")
    endif()
  endforeach()
endfunction()
