// The field notation: fixed-column records in and out.
//
// Every screen line, keyboard answer and file line of the suite is a record
// described by a list of fields: Aw, Iw, Iw.m, Fw.d, Ew.d, Dw.d, nX, "text",
// "/" (ends a record), k(...) groups, repeat counts (2F10.5) and a trailing
// "\" (the last record is a prompt: the cursor stays on its line). The same
// notation read the other way gives the fixed-column readers.
#pragma once

#include <array>
#include <cstddef>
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

// One data field of the notation: its letter and its width and decimals.
struct EditDescriptor {
  char code = 0;    // A, I, F, E or D
  int width = -1;   // -1: an A field without width (the whole text; read, the rest of the line)
  int digits = -1;  // d of Fw.d and Ew.d, m of Iw.m; -1 when not given
};

namespace detail {

// The one reader of the field notation, shared by the compile-time checks,
// the record writer, the fixed-column reader and the column spans. It walks
// a format from left to right, repeat counts and groups unrolled, and hands
// each item in record order to the visitor:
//   text(std::string_view)   a quoted text, without its quotes
//   blanks(int n)            nX
//   slash()                  "/", the end of a record
//   backslash()              "\", the last record is a prompt
//   field(const EditDescriptor&)  a data field
// Commas and blanks between items are separators. It is constexpr (not
// consteval) so that it runs both at compile time, inside the checks'
// consteval constructors (clang 14 refuses consteval calls made there
// through the object under construction), and at run time.
// A visitor that takes no notice of what it is handed.
struct IgnoreItems {
  constexpr void text(std::string_view) {}
  constexpr void blanks(int) {}
  constexpr void slash() {}
  constexpr void backslash() {}
  constexpr void field(const EditDescriptor&) {}
};

template <class Visitor>
class NotationWalker {
 public:
  constexpr NotationWalker(std::string_view fmt, Visitor& visitor) : fmt_(fmt), visitor_(visitor) {}

  // nullptr when the whole format is well formed, else why it is not; the
  // walk stops at the first fault.
  constexpr const char* run() {
    list();
    if (!error_ && pos_ != fmt_.size()) error_ = "unbalanced parenthesis";
    return error_;
  }

  // Where the walk stopped: the position of the fault, if there is one.
  constexpr size_t position() const { return pos_; }

 private:
  // Widths and counts beyond this are no record's: a slip of the keyboard.
  static constexpr int kLargestNumber = 100000;

  static constexpr bool digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  constexpr int number() {
    int v = 0;
    while (pos_ < fmt_.size() && digit(fmt_[pos_])) {
      if (v <= kLargestNumber) v = v * 10 + (fmt_[pos_] - '0');
      ++pos_;
    }
    if (v > kLargestNumber) error_ = "a count or width too large";
    return v;
  }

  constexpr void list() {
    while (pos_ < fmt_.size() && !error_) {
      const char c = fmt_[pos_];
      if (c == ',' || c == ' ') {
        ++pos_;
        continue;
      }
      if (c == ')') return;
      if (c == '/' || c == '\\') {
        ++pos_;
        if (c == '/') visitor_.slash();
        else visitor_.backslash();
        continue;
      }
      if (c == '"') {
        const size_t end = fmt_.find('"', pos_ + 1);
        if (end == std::string_view::npos) {
          error_ = "unterminated text";
          return;
        }
        visitor_.text(fmt_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = end + 1;
        continue;
      }
      const int repeat = digit(c) ? number() : 1;
      if (error_) return;
      if (pos_ >= fmt_.size()) {
        error_ = "count without a field";
        return;
      }
      const char k = upper(fmt_[pos_]);
      if (k == 'X') {
        ++pos_;
        visitor_.blanks(repeat);
        continue;
      }
      if (k == '(') {
        const size_t start = ++pos_;
        // A group repeated no times is still read, for its faults.
        for (int r = 0; r < (repeat > 0 ? repeat : 1) && !error_; ++r) {
          pos_ = start;
          if (repeat > 0) list();
          else skip_group();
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
      EditDescriptor descriptor;
      descriptor.code = k;
      if (pos_ < fmt_.size() && digit(fmt_[pos_])) descriptor.width = number();
      if (pos_ < fmt_.size() && fmt_[pos_] == '.') {
        ++pos_;
        if (pos_ >= fmt_.size() || !digit(fmt_[pos_])) {
          error_ = "digits expected after the point";
          return;
        }
        descriptor.digits = number();
      }
      if (error_) return;
      if (k != 'A' && descriptor.width < 0) {
        error_ = "numeric field without width";
        return;
      }
      if ((k == 'F' || k == 'E' || k == 'D') && descriptor.digits < 0) {
        error_ = "real field without d";
        return;
      }
      for (int r = 0; r < repeat; ++r) visitor_.field(descriptor);
    }
  }

  // Reads a group's items without handing them on: a group repeated 0 times.
  constexpr void skip_group() {
    IgnoreItems nothing;
    NotationWalker<IgnoreItems> inner(fmt_.substr(pos_), nothing);
    inner.list();
    error_ = inner.error_;
    pos_ += inner.pos_;
  }

  template <class>
  friend class NotationWalker;

  std::string_view fmt_;
  Visitor& visitor_;
  size_t pos_ = 0;
  const char* error_ = nullptr;
};

// Walks fmt with the visitor: nullptr, or why the format is malformed.
template <class Visitor>
constexpr const char* walk_notation(std::string_view fmt, Visitor& visitor) {
  return NotationWalker<Visitor>(fmt, visitor).run();
}

enum class ArgKind { Text, Integer, Real };

// The kind of a value written into a field.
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

// The kind of a variable a field is read into.
template <class T>
consteval ArgKind read_kind_of() {
  if constexpr (std::is_same_v<T, std::string>) {
    return ArgKind::Text;
  } else if constexpr (std::is_same_v<T, int>) {
    return ArgKind::Integer;
  } else {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>,
                  "a field is read into a std::string, an int, a float or a double");
    return ArgKind::Real;
  }
}

// Which way a record goes: written from values, or read into variables.
enum class Direction { Writing, Reading };

template <Direction D, class T>
consteval ArgKind kind_for() {
  if constexpr (D == Direction::Writing) return kind_of<T>();
  else return read_kind_of<T>();
}

// Checks a format at compile time: its syntax, and the kind of every data
// field against the value written into it (Writing: a number may go to any
// numeric field, an integer to a real one too) or the variable read from it
// (Reading: a reading format holds one record; an integer is read by an I
// field alone, a real by any numeric field). Fields beyond the values are
// allowed: writing stops at the first field without a value, reading at the
// first field without a variable. More values than fields are refused.
class FormatCheck {
 public:
  constexpr FormatCheck(std::string_view fmt, const ArgKind* kinds, int count,
                        Direction direction = Direction::Writing)
      : fmt_(fmt), kinds_(kinds), count_(count), direction_(direction) {}

  // nullptr when the format and the values agree.
  constexpr const char* run() {
    const char* syntax = walk_notation(fmt_, *this);
    if (syntax) return syntax;
    if (error_) return error_;
    if (seen_ < count_) return direction_ == Direction::Writing ? "more arguments than fields" : "more variables than fields";
    return nullptr;
  }

  // The walk's visitor.
  constexpr void text(std::string_view) { item(); }
  constexpr void blanks(int) { item(); }
  constexpr void slash() {
    item();
    if (direction_ == Direction::Reading) fail("a reading format holds one record");
  }
  constexpr void backslash() {
    item();
    if (direction_ == Direction::Reading) fail("a reading format holds one record");
    prompt_ = true;
  }
  constexpr void field(const EditDescriptor& descriptor) {
    item();
    if (seen_ < count_) {
      const ArgKind want = descriptor.code == 'A' ? ArgKind::Text : descriptor.code == 'I' ? ArgKind::Integer : ArgKind::Real;
      const ArgKind got = kinds_[seen_];
      const bool fits = want == got || (direction_ == Direction::Writing && want == ArgKind::Real && got == ArgKind::Integer) ||
                        (direction_ == Direction::Reading && want == ArgKind::Integer && got == ArgKind::Real);
      if (!fits) fail(direction_ == Direction::Writing ? "an argument does not fit its field" : "a variable does not fit its field");
    }
    ++seen_;
  }

 private:
  constexpr void fail(const char* why) {
    if (!error_) error_ = why;
  }
  constexpr void item() {
    if (prompt_) fail("\\ must end the format");
  }

  std::string_view fmt_;
  const ArgKind* kinds_;
  int count_;
  Direction direction_;
  int seen_ = 0;
  bool prompt_ = false;
  const char* error_ = nullptr;
};

// Not a constant expression: a format that fails its check stops the build
// here, with the reason in the diagnostic.
inline void format_does_not_fit_its_arguments(const char*) {}
inline void reading_format_does_not_fit_its_variables(const char*) {}
inline void format_does_not_give_its_spans(const char*) {}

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

// A format checked against the values written into it (Writing) or the
// variables read from it (Reading). A format written in the code is checked
// when the program is compiled, so a text given to an I field, a number read
// into a text, an int read by an F field, a "/" in a reading format, a
// malformed field or more values than fields does not build; a format chosen
// while the program runs is checked when it is used.
template <detail::Direction D, class... T>
class CheckedFormat {
 public:
  template <class S>
    requires std::is_convertible_v<const S&, std::string_view>
  consteval CheckedFormat(const S& fmt) : text_(fmt) {
    constexpr detail::ArgKind kinds[] = {detail::kind_for<D, T>()..., detail::ArgKind::Text};
    if (const char* error = detail::FormatCheck(text_, kinds, sizeof...(T), D).run()) {
      if constexpr (D == detail::Direction::Writing) detail::format_does_not_fit_its_arguments(error);
      else detail::reading_format_does_not_fit_its_variables(error);
    }
  }
  CheckedFormat(RuntimeFormat fmt) : text_(fmt.text) {}
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// A record format for values of the types A...
template <class... A>
using Format = CheckedFormat<detail::Direction::Writing, std::type_identity_t<A>...>;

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

// Reads a line by a format of A, I, F, E, D, X and text fields (no "/"; a
// text is passed over by its length). Short lines read as if padded with
// blanks; a blank numeric field reads as zero; numeric fields accept every
// numeric form. Returns the first field that fails.
std::optional<FieldError> read_fields(std::string_view line, std::string_view fmt,
                                      std::span<const ReadTarget> targets);

// A reading format for variables of the types T...
template <class... T>
using ReadFormat = CheckedFormat<detail::Direction::Reading, std::type_identity_t<T>...>;

template <class... T>
std::optional<FieldError> read_record(std::string_view line, ReadFormat<T...> fmt, T&... out) {
  const ReadTarget list[] = {ReadTarget(&out)...};
  return read_fields(line, fmt.text(), std::span<const ReadTarget>(list, sizeof...(T)));
}

// Where a data field stands in a record: its first column (0-based) and its
// width.
struct FieldSpan {
  size_t first = 0;
  size_t width = 0;
};

namespace detail {

// Lays the data fields of a one-record format along its columns.
template <size_t N>
struct SpanLayout {
  std::array<FieldSpan, N> spans{};
  size_t column = 0;
  size_t count = 0;
  const char* error = nullptr;

  constexpr void text(std::string_view t) { column += t.size(); }
  constexpr void blanks(int n) { column += static_cast<size_t>(n); }
  constexpr void slash() { fail("a format of columns holds one record"); }
  constexpr void backslash() { fail("a format of columns holds one record"); }
  constexpr void field(const EditDescriptor& descriptor) {
    if (descriptor.width < 0) {
      fail("an A field without width has no columns");
      return;
    }
    const size_t width = static_cast<size_t>(descriptor.width);
    if (count < N) spans[count] = {column, width};
    else fail("more fields in the format than spans");
    ++count;
    column += width;
  }
  constexpr void fail(const char* why) {
    if (!error) error = why;
  }
};

}  // namespace detail

// The columns of the N data fields of a one-record format, in their order:
// the spans a reader checks a row's fields by are those the format reads.
// A format that doesn't hold exactly N fields of known width does not build.
template <size_t N>
consteval std::array<FieldSpan, N> field_spans(std::string_view fmt) {
  detail::SpanLayout<N> layout;
  const char* error = detail::walk_notation(fmt, layout);
  if (!error) error = layout.error;
  if (!error && layout.count != N) error = "fewer fields in the format than spans";
  if (error) detail::format_does_not_give_its_spans(error);
  return layout.spans;
}

}  // namespace qv
