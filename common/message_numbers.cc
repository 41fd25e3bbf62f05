/*
 * Turns numbers into blank-free text for messages, either through the record formatter with its
 * blanks trimmed or straight from the standard library.
 */
#include "common/message_numbers.h"

#include <charconv>
#include <cstdio>

#include "common/fields.h"
#include "common/nextname.h"

namespace qv {

std::string fixed_for_message(double value, int width, int decimals) {
  return trim_name(format_f(value, width, decimals));
}

std::string size_for_message(double size_um) { return trim_name(record("F10.3", Size{size_um})); }

std::string as_typed_for_message(float value) {
  char text[32];
  // to_chars writes no ending zero byte, so the text's length comes from written.ptr.
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string general_for_message(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace qv
