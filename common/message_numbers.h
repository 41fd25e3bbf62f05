#pragma once

// Numbers written into messages. A message shows a number in one of four
// forms, each named for what it shows, so that one value reads the same in
// every program's messages:
//   fixed_for_message      as a record's F field writes it   "0.74", "104.555"
//   size_for_message       a size as the files write sizes   "104.555", "0.164E-03"
//   as_typed_for_message   a 4-byte value as typed or read   "0.1", "1e+12"
//   general_for_message    six significant digits            "0.5", "6.033e+10"
// All are written without blanks around them.

#include <string>

namespace qv {

// In an F field of the given width and decimals, as the program's records
// write it (too wide: fewer decimals in the same width, asterisks when even
// that doesn't fit), without the field's blanks.
std::string fixed_for_message(double value, int width, int decimals);

// A particle size in um as the QV files write it: F10.3, a positive size
// below 0.025 um in exponent form (0.164E-03) so that it keeps its digits.
std::string size_for_message(double size_um);

// A 4-byte value as the user typed it or the file holds it: the shortest
// text that reads back as the same value (99.99, 0.1, 1e+12).
std::string as_typed_for_message(float value);

// Six significant digits, trailing zeros dropped, in exponent form below
// 0.0001 and from a million up (0.5, 104.555, 1e+09, 6.033e+10).
std::string general_for_message(double value);

}  // namespace qv
