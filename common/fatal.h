// The failure that ends a program with a message.
#pragma once

#include <stdexcept>

namespace qv {

// A failure that ends the program with a message naming the file, line or
// value (a counter file that can't be read, a new file that already exists,
// a data file that can't be read as laid out).
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace qv
