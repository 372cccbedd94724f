#pragma once

#include <stdexcept>

namespace taluvar {

// A file of the user's data could not be written.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace taluvar
