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

enum class ArgKind { Text, Integer, Real };

template <class T>
consteval ArgKind kind_of() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Size> || std::is_floating_point_v<U>) {
    return ArgKind::Real;
  } else if constexpr (std::is_integral_v<U>) {
    return ArgKind::Integer;
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>, "a field takes a number, a Size or a text");
    return ArgKind::Text;
  }
}

// Walks a format at compile time: its syntax, and the kind of every data
// field against the argument it will receive. Its members are constexpr, not
// consteval: they run only inside FormatString's consteval constructor, and
// clang 14 refuses consteval calls made there through the object under
// construction.
class FormatCheck {
 public:
  constexpr FormatCheck(std::string_view fmt, const ArgKind* kinds, int count)
      : fmt_(fmt), kinds_(kinds), count_(count) {}

  // nullptr when the format and the arguments agree.
  constexpr const char* run() {
    list();
    if (!error_ && pos_ != fmt_.size()) error_ = "unbalanced parenthesis";
    if (!error_ && seen_ < count_) error_ = "more arguments than fields";
    return error_;
  }

 private:
  static constexpr bool digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  constexpr int number() {
    int v = 0;
    while (pos_ < fmt_.size() && digit(fmt_[pos_])) v = v * 10 + (fmt_[pos_++] - '0');
    return v;
  }

  constexpr void list() {
    while (pos_ < fmt_.size() && !error_) {
      const char c = fmt_[pos_];
      if (c == ',' || c == ' ' || c == '/' || c == '\\') {
        ++pos_;
        continue;
      }
      if (c == ')') return;
      if (c == '"') {
        const size_t end = fmt_.find('"', pos_ + 1);
        if (end == std::string_view::npos) {
          error_ = "unterminated text";
          return;
        }
        pos_ = end + 1;
        continue;
      }
      const int repeat = digit(c) ? number() : 1;
      if (pos_ >= fmt_.size()) {
        error_ = "count without a field";
        return;
      }
      const char k = upper(fmt_[pos_]);
      if (k == 'X') {
        ++pos_;
        continue;
      }
      if (k == '(') {
        const size_t start = ++pos_;
        for (int r = 0; r < repeat && !error_; ++r) {
          pos_ = start;
          list();
          if (!error_ && (pos_ >= fmt_.size() || fmt_[pos_] != ')')) error_ = "missing )";
        }
        if (!error_) ++pos_;
        continue;
      }
      if (k != 'A' && k != 'I' && k != 'F' && k != 'E' && k != 'D') {
        error_ = "unknown field";
        return;
      }
      ++pos_;
      const bool width = pos_ < fmt_.size() && digit(fmt_[pos_]);
      if (width) number();
      const bool point = pos_ < fmt_.size() && fmt_[pos_] == '.';
      if (point) {
        ++pos_;
        if (pos_ >= fmt_.size() || !digit(fmt_[pos_])) {
          error_ = "digits expected after the point";
          return;
        }
        number();
      }
      if (k != 'A' && !width) error_ = "numeric field without width";
      if ((k == 'F' || k == 'E' || k == 'D') && !point) error_ = "real field without d";
      for (int r = 0; r < repeat && !error_; ++r, ++seen_) {
        if (seen_ >= count_) continue;
        const ArgKind want = k == 'A' ? ArgKind::Text : k == 'I' ? ArgKind::Integer : ArgKind::Real;
        const ArgKind got = kinds_[seen_];
        if (!(want == got || (want == ArgKind::Real && got == ArgKind::Integer)))
          error_ = "an argument does not fit its field";
      }
    }
  }

  std::string_view fmt_;
  const ArgKind* kinds_;
  int count_;
  int seen_ = 0;
  size_t pos_ = 0;
  const char* error_ = nullptr;
};

// Not a constant expression: a format that fails its check stops the build
// here, with the reason in the diagnostic.
inline void format_does_not_fit_its_arguments(const char*) {}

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

// A format chosen while the program runs (checked when it is used).
struct RuntimeFormat {
  std::string_view text;
};
inline RuntimeFormat runtime_format(std::string_view text) { return {text}; }

// A record format for arguments of the kinds A...: a format written in the
// code is checked when the program is compiled, so a text given to an I
// field, a wrong field or more arguments than fields does not build.
template <class... A>
class FormatString {
 public:
  template <class S>
    requires std::is_convertible_v<const S&, std::string_view>
  consteval FormatString(const S& fmt) : text_(fmt) {
    constexpr detail::ArgKind kinds[] = {detail::kind_of<A>()..., detail::ArgKind::Text};
    if (const char* error = detail::FormatCheck(text_, kinds, sizeof...(A)).run())
      detail::format_does_not_fit_its_arguments(error);
  }
  FormatString(RuntimeFormat fmt) : text_(fmt.text) {}
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

template <class... A>
using Format = FormatString<std::type_identity_t<A>...>;

template <class... A>
Records records(Format<A...> fmt, const A&... args) {
  const FieldArg list[] = {detail::to_field_arg(args)..., FieldArg{0LL}};
  return format_records(fmt.text(), std::span<const FieldArg>(list, sizeof...(A)));
}

// Exactly one record (a format without "/"), for file lines.
template <class... A>
std::string record(Format<A...> fmt, const A&... args) {
  Records r = records<A...>(fmt, args...);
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
