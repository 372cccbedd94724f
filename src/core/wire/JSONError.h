#pragma once

#include <stdexcept>
#include <string>

namespace taluvar {

// A JSON text that cannot be read or a value that cannot be written or does not
// fit the record asked for. The message names the key path and the value.
class JSONError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace taluvar
