// The field notation: fixed-column records in and out.
//
// Every screen line, keyboard answer and file line of the suite is a record
// described by a list of fields: Aw, Iw, Iw.m, Fw.d, Ew.d, Dw.d, nX, "text",
// "/" (ends a record), k(...) groups, repeat counts (2F10.5) and a trailing
// "\" (the last record is a prompt: the cursor stays on its line). The same
// notation read the other way gives the fixed-column readers.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qv {

// A particle size in um. In an F field a positive size below 0.025 um is
// written in exponent form in the same width (F10.3 -> E10.3), so that the
// fine end of a model grid keeps its digits.
struct Size {
  double value;
};

using FieldArg = std::variant<long long, double, std::string_view, Size>;

// The records a format produces, and whether the last one is a prompt.
struct Records {
  std::vector<std::string> lines;
  bool prompt = false;
};

// Formats args by fmt. Fortran rules: output stops at the first data field
// for which no argument is left; a trailing nX at the end of a record writes
// nothing. Throws std::logic_error for a malformed format, a type mismatch or
// arguments left over (programming errors, caught by the tests).
Records format_records(std::string_view fmt, std::span<const FieldArg> args);

namespace detail {
template <class T>
FieldArg to_field_arg(const T& v) {
  if constexpr (std::is_same_v<T, Size>) {
    return v;
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<long long>(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<double>(v);
  } else {
    return std::string_view(v);
  }
}
}  // namespace detail

template <class... A>
Records records(std::string_view fmt, const A&... args) {
  const FieldArg list[] = {detail::to_field_arg(args)..., FieldArg{0LL}};
  return format_records(fmt, std::span<const FieldArg>(list, sizeof...(A)));
}

// Exactly one record (a format without "/"), for file lines.
template <class... A>
std::string record(std::string_view fmt, const A&... args) {
  Records r = records(fmt, args...);
  if (r.lines.size() != 1) throw std::logic_error("record(): format yields more than one record");
  return r.lines.front();
}

// Single edit descriptors, as the notation writes them.
std::string format_f(double v, int w, int d);
std::string format_e(double v, int w, int d, char letter = 'E');
std::string format_i(long long v, int w, int m = 0);
std::string format_a(std::string_view s, int w);

// Numbers as typed or as found in a field: blanks around (and inside) are
// ignored, the exponent letter may be E, D, e or d, a leading + is allowed,
// no implied decimal point. An empty text is not a number here (fixed fields
// read blanks as zero themselves).
bool parse_number(std::string_view text, double& out);
bool parse_number(std::string_view text, float& out);
bool parse_integer(std::string_view text, int& out);

// Splits a line into free-form values: separated by commas, blanks or tabs.
std::vector<std::string_view> free_form_tokens(std::string_view line);

// Fixed-column reading: where a field of a line could not be read.
struct FieldError {
  int field = 0;   // 1-based position among the data fields
  int column = 0;  // 1-based first column of the field
  std::string text;
};

using ReadTarget = std::variant<std::string*, int*, float*, double*>;

// Reads a line by a format of A, I, F, E, D and X fields (no "/"). Short lines
// read as if padded with blanks; a blank numeric field reads as zero; numeric
// fields accept every numeric form. Returns the first field that fails.
std::optional<FieldError> read_fields(std::string_view line, std::string_view fmt,
                                      std::span<const ReadTarget> targets);

template <class... T>
std::optional<FieldError> read_record(std::string_view line, std::string_view fmt, T&... out) {
  const ReadTarget list[] = {ReadTarget(&out)...};
  return read_fields(line, fmt, std::span<const ReadTarget>(list, sizeof...(T)));
}

}  // namespace qv
