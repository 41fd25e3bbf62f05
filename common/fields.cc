/*
 * Writes and reads fixed-column records from a Fortran-like format notation. A walker goes through
 * the notation and calls a visitor for each item: Writer turns items and arguments into records,
 * Reader cuts a line into columns and stores the values in its targets. Writer leaves the shaping
 * of numbers to the format_ functions, and Reader leaves the parsing to the parse_ functions,
 * which can also be called on their own. A faulty notation or an argument of the wrong kind throws
 * logic_error, while a field of the line that holds no number comes back as a FieldError.
 */
#include "common/fields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qv {
namespace {

[[noreturn]] void bad_format(std::string_view fmt, std::string_view why) {
  throw std::logic_error("format \"" + std::string(fmt) + "\": " + std::string(why));
}

// Walks fmt with the visitor; a malformed format is a programming error.
template <class Visitor>
void walk_or_throw(std::string_view fmt, Visitor& visitor) {
  detail::NotationWalker<Visitor> walker(fmt, visitor);
  if (const char* why = walker.run()) {
    std::string reason(why);
    if (reason == "unknown field" && walker.position() < fmt.size())
      reason += std::string(" '") + fmt[walker.position()] + "'";
    bad_format(fmt, reason);
  }
}

std::string stars(int w) { return std::string(static_cast<size_t>(w), '*'); }

std::string pad_left(const std::string& s, int w) {
  // Text wider than w comes back uncut, so callers check the width first.
  if (static_cast<int>(s.size()) >= w) return s;
  return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

// Output of a format: the notation's items, in record order, with the
// arguments.
class Writer {
 public:
  Writer(std::string_view fmt, std::span<const FieldArg> args) : fmt_(fmt), args_(args) {}

  Records run() {
    walk_or_throw(fmt_, *this);
    end_record();
    // Too many arguments are an error, too few are not: output stops at the first field without
    // one. The format I3," A",I3 with the single argument 7 gives "  7 A".
    if (next_ != args_.size()) bad_format(fmt_, "more arguments than fields");
    return std::move(out_);
  }

  // The walk's visitor. Once output has stopped (a data field without an
  // argument), the rest of the format is only read for its faults.
  void text(std::string_view t) {
    if (!item()) return;
    flush_blanks();
    current_ += t;
  }
  void blanks(int n) {
    // Blanks are held back until a text or field follows, so those at the end of a record are
    // never written.
    if (item()) pending_blanks_ += n;
  }
  void slash() {
    if (item()) end_record();
  }
  void backslash() {
    if (!item()) return;
    // Only a note that the prompt mark was seen; item() throws if anything more is to be written
    // after it.
    prompt_seen_ = true;
    out_.prompt = true;
  }
  void field(const EditDescriptor& descriptor) {
    if (!item()) return;
    // Tested before the blanks are flushed, so blanks in front of a missing argument are dropped
    // too.
    if (next_ >= args_.size()) {
      stopped_ = true;
      return;
    }
    flush_blanks();
    current_ += write_field(descriptor, args_[next_++]);
  }

 private:
  // Whether the next item is still written.
  bool item() {
    if (stopped_) return false;
    if (prompt_seen_) bad_format(fmt_, "\\ must end the format");
    return true;
  }

  std::string write_field(const EditDescriptor& it, const FieldArg& arg) {
    if (it.code == 'A') {
      const auto* s = std::get_if<std::string_view>(&arg);
      if (!s) bad_format(fmt_, "A field given a number");
      // A negative width stands for an A without a number, which writes the whole text.
      return it.width < 0 ? std::string(*s) : format_a(*s, it.width);
    }
    if (it.code == 'I') {
      const auto* i = std::get_if<long long>(&arg);
      if (!i) bad_format(fmt_, "I field given a non-integer");
      return format_i(*i, it.width, it.digits < 0 ? 0 : it.digits);
    }
    double v = 0;
    bool is_size = false;
    if (const auto* d = std::get_if<double>(&arg)) {
      v = *d;
    } else if (const auto* z = std::get_if<Size>(&arg)) {
      v = z->value;
      is_size = true;
    } else if (const auto* i = std::get_if<long long>(&arg)) {
      v = static_cast<double>(*i);
    } else {
      bad_format(fmt_, "real field given a text");
    }
    // A Size of 0.0123 in a field 10 wide becomes " 0.123E-01". The form needs six columns besides
    // its digits, and width - 7 leaves one more free; from width 8 up at least one digit remains,
    // which format_e requires.
    if (it.code == 'F') {
      // Sizes below 0.025 um keep their digits in exponent form, same width.
      if (is_size && v > 0 && v < 0.025 && it.width >= 8) return format_e(v, it.width, it.width - 7);
      return format_f(v, it.width, it.digits);
    }
    return format_e(v, it.width, it.digits, it.code);
  }

  void flush_blanks() {
    current_.append(static_cast<size_t>(pending_blanks_), ' ');
    pending_blanks_ = 0;
  }
  void end_record() {
    pending_blanks_ = 0;  // a trailing nX writes nothing
    out_.lines.push_back(std::move(current_));
    // A moved-from string has no specified content, so it is emptied before the next record
    // starts.
    current_.clear();
  }

  std::string_view fmt_;
  std::span<const FieldArg> args_;
  size_t next_ = 0;
  Records out_;
  std::string current_;
  int pending_blanks_ = 0;
  bool stopped_ = false;
  bool prompt_seen_ = false;
};

bool all_zero_digits(std::string_view s) {
  for (char c : s)
    if (c >= '1' && c <= '9') return false;
  return true;
}

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

// Normalises a typed number for from_chars: no blanks, no leading +,
// exponent letter e; empty when it is not of a number's form.
std::string normalise_number(std::string_view text, bool allow_fraction) {
  std::string s;
  // Blanks inside the number go too, so "1 234" is read as 1234.
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  // from_chars accepts a leading minus but no leading plus.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return s;
  bool digit = false, point = false, expo = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.' && allow_fraction && !point && !expo) {
      point = true;
    } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && allow_fraction && digit && !expo) {
      expo = true;
      s[i] = 'e';
      // The sign belongs to the exponent and is dealt with here; left to the next round, it would
      // be refused as a minus in the middle of the number.
      if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
        if (s[i + 1] == '+') s.erase(i + 1, 1);
        else ++i;
      }
      // An exponent letter with no digits after it, as in "1E" or "1E-", makes the whole text
      // invalid.
      if (i + 1 >= s.size()) return {};
    } else if ((c == '+' || c == '-') && allow_fraction && digit && !expo && s.size() == i + 4 &&
               std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
               std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
      // An exponent beyond 99 is written without its letter: 0.150-119.
      expo = true;
      // A plus is simply replaced by the letter, so 0.150+119 becomes 0.150e119. A minus must
      // stay, so the letter goes in before it and i steps on to the minus, which the loop then
      // passes over.
      if (c == '+') {
        s[i] = 'e';
      } else {
        s.insert(i, 1, 'e');
        ++i;
      }
    } else if (c == '-' && i == 0) {
    } else {
      return {};
    }
  }
  // Catches texts such as "-" or "." that pass the loop without a single digit.
  if (!digit) return {};
  return s;
}

}  // namespace

Records format_records(std::string_view fmt, std::span<const FieldArg> args) {
  return Writer(fmt, args).run();
}

std::string format_a(std::string_view s, int w) {
  // Longer text loses its right end and shorter text is filled on the right: at width 5 "ABC"
  // becomes "ABC  ", at width 2 "AB".
  std::string out(s.substr(0, static_cast<size_t>(w)));
  out.resize(static_cast<size_t>(w), ' ');
  return out;
}

std::string format_i(long long v, int w, int m) {
  // Negated as unsigned, because the lowest long long has no positive counterpart and negating it
  // directly would overflow.
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  // m is the least number of digits: 7 with w = 5 and m = 3 gives "  007".
  if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<size_t>(m) - digits.size(), '0');
  if (m == 0 && v == 0) digits.assign(1, '0');
  std::string s;
  if (v < 0) s.push_back('-');
  s += digits;
  // The sign counts towards the width, so -100 in three columns becomes "***".
  if (static_cast<int>(s.size()) > w) return stars(w);
  return pad_left(s, w);
}

std::string format_f(double v, int w, int d) {
  if (!std::isfinite(v)) return stars(w);
  char buf[512];
  // Too wide for its field: fewer decimals in the same width, down to "1234."
  for (int dd = d; dd >= 0; --dd) {
    // For 12345.678 at width 8 and three decimals, the first try takes nine columns; the second
    // gives "12345.68", which fits. Each try rounds the original value again, not the previous
    // text.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, dd);
    std::string s(buf, res.ptr);
    if (dd == 0) s += '.';
    // Judged on the rounded digits: -0.0004 with three decimals is written as 0.000 without a
    // minus.
    bool neg = std::signbit(v) && !all_zero_digits(s);  // never "-0.00"
    std::string t;
    if (neg) t.push_back('-');
    t += s;
    if (static_cast<int>(t.size()) <= w) return pad_left(t, w);
    // The zero before the point is given up before a decimal is: -0.5 at width 5 with three
    // decimals becomes "-.500".
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') {
      t.clear();
      if (neg) t.push_back('-');
      t.append(s, 1);
      if (static_cast<int>(t.size()) <= w) return pad_left(t, w);
    }
  }
  return stars(w);
}

std::string format_e(double v, int w, int d, char letter) {
  if (!std::isfinite(v) || d < 1) return stars(w);
  std::string digits;
  int exponent = 0;
  if (v == 0) {
    digits.assign(static_cast<size_t>(d), '0');
  } else {
    char buf[128];
    // One digit stands before the point here but none in the output, so d - 1 decimals give d
    // digits and the exponent goes up by one: 1234 with d = 3 is 1.23e+03 and becomes 0.123E+04.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, d - 1);
    std::string s(buf, res.ptr);  // d.ddde+XX
    size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
      if (s[i] != '.') digits += s[i];
    exponent = std::atoi(s.c_str() + e + 1) + 1;
    // Rounded up, a value near the largest double is written as one beyond
    // it (0.17977+309), which no reader can take: its digits are cut
    // instead of rounded.
    const std::string written = "0." + digits + "e" + std::to_string(exponent);
    // Reading the text back shows whether rounding went past the range. The largest double with
    // five digits would be 0.17977+309, which reads as infinite; cutting its 17 digits gives
    // 0.17976+309.
    if (!std::isfinite(std::strtod(written.c_str(), nullptr))) {
      res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 16);
      s.assign(buf, res.ptr);
      e = s.find('e');
      digits.clear();
      for (size_t i = 0; i < e && digits.size() < static_cast<size_t>(d); ++i)
        if (s[i] != '.') digits += s[i];
      exponent = std::atoi(s.c_str() + e + 1) + 1;
    }
  }
  bool neg = v < 0;
  std::string ex;
  int mag = exponent < 0 ? -exponent : exponent;
  char sign = exponent < 0 ? '-' : '+';
  // Both forms of the exponent take four columns, E-05 as well as -119, so the width needed does
  // not depend on the exponent.
  if (mag <= 99) {
    ex = std::string(1, letter) + sign + (mag < 10 ? "0" : "") + std::to_string(mag);
  } else if (mag <= 999) {
    ex = std::string(1, sign) + std::to_string(mag);  // the letter gives way
  } else {
    return stars(w);
  }
  std::string t = std::string(neg ? "-" : "") + "0." + digits + ex;
  if (static_cast<int>(t.size()) <= w) return pad_left(t, w);
  // Dropping the zero before the point saves one column, the last resort before stars: -1234 with
  // w = 9 and d = 3 becomes "-.123E+04".
  t = std::string(neg ? "-" : "") + "." + digits + ex;
  if (static_cast<int>(t.size()) <= w) return pad_left(t, w);
  return stars(w);
}

namespace {

template <class Real>
bool parse_real(std::string_view text, Real& out) {
  std::string s = normalise_number(text, true);
  if (s.empty()) return false;
  Real v = 0;
  const char* end = s.data() + s.size();
  auto res = std::from_chars(s.data(), end, v);
  // Checked before the range error, because from_chars moves past the whole number even when its
  // value is out of range; anything left over makes the text invalid.
  if (res.ptr != end) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the variable's range. A value too small for it, such as
    // 0.151-119 in a 4-byte cell, is as good as zero and is read as its
    // nearest; a value too large has no value to take.
    const double d = std::strtod(s.c_str(), nullptr);
    // Tells the two range errors apart: for a float, 1E39 is not below 1 and is refused, while
    // 1E-60 goes on and is stored as 0.
    if (!(std::fabs(d) < 1)) return false;
    v = static_cast<Real>(d);
  } else if (res.ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  // Set only on success, so a refused text leaves the caller's value as it was.
  out = v;
  return true;
}

}  // namespace

bool parse_number(std::string_view text, double& out) { return parse_real(text, out); }

bool parse_number(std::string_view text, float& out) { return parse_real(text, out); }

bool parse_integer(std::string_view text, int& out) {
  // Without fractions allowed, a point or an exponent is refused, so neither "3.0" nor "1E2"
  // counts as an integer. A value beyond int fails below in from_chars.
  std::string s = normalise_number(text, false);
  if (s.empty()) return false;
  int v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

std::vector<std::string_view> free_form_tokens(std::string_view line) {
  // The tokens are views into line and hold only as long as its text does. A run of separators
  // counts as one, so "1,,2" gives two tokens and no empty one between them.
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > b) tokens.push_back(line.substr(b, i - b));
  }
  return tokens;
}

namespace {

// Input of a one-record format: the notation's items, in column order, read
// into the targets.
class Reader {
 public:
  Reader(std::string_view line, std::string_view fmt, std::span<const ReadTarget> targets)
      : line_(line), fmt_(fmt), targets_(targets) {}

  std::optional<FieldError> run() {
    walk_or_throw(fmt_, *this);
    return error_;
  }

  // The walk's visitor. Once reading has stopped (a field that fails, or a
  // field without a variable), the rest of the format is only read for its
  // faults.
  void text(std::string_view t) {
    // A text in a reading format only skips as many columns as it is long; it is not compared with
    // the line.
    if (!stopped_) col_ += t.size();
  }
  void blanks(int n) {
    if (!stopped_) col_ += static_cast<size_t>(n);
  }
  void slash() {
    if (!stopped_) bad_format(fmt_, "a reading format holds one record");
  }
  void backslash() { slash(); }
  void field(const EditDescriptor& it) {
    if (stopped_) return;
    // Running out of targets ends the reading without an error. In the other case, targets beyond
    // the last field keep their values.
    if (next_ >= targets_.size()) {
      stopped_ = true;
      return;
    }
    const ReadTarget& t = targets_[next_++];
    ++field_no_;
    const int start_col = static_cast<int>(col_) + 1;
    if (it.code == 'A') {
      auto* s = std::get_if<std::string*>(&t);
      if (!s) bad_format(fmt_, "A field read into a number");
      // An A without a width takes the rest of the line, or nothing if the line has already ended.
      const int w = it.width < 0 ? static_cast<int>(line_.size() > col_ ? line_.size() - col_ : 0) : it.width;
      **s = take(w);
      return;
    }
    std::string raw = take(it.width);
    // The trimmed copy is for parsing; raw keeps the full field for the error. The format's
    // decimals play no part: "12345" in an F10.3 field is 12345, not 12.345.
    std::string text = trimmed(raw);
    bool ok = true;
    if (auto* i = std::get_if<int*>(&t)) {
      if (it.code != 'I') bad_format(fmt_, "integer read by a real field");
      if (text.empty()) **i = 0;
      else ok = parse_integer(text, **i);
    } else if (auto* f = std::get_if<float*>(&t)) {
      if (text.empty()) **f = 0;
      else ok = parse_number(text, **f);
    } else if (auto* d = std::get_if<double*>(&t)) {
      if (text.empty()) **d = 0;
      else ok = parse_number(text, **d);
    } else {
      bad_format(fmt_, "numeric field read into a text");
    }
    // Targets before the failing field are already set by now, so a caller that wants all or
    // nothing reads into a temporary, as read_fitted_count_line does.
    if (!ok) {
      error_ = FieldError{field_no_, start_col, raw};
      stopped_ = true;
    }
  }

 private:
  std::string take(int w) {
    std::string s;
    if (col_ < line_.size()) s = std::string(line_.substr(col_, static_cast<size_t>(w)));
    // Columns past the end of a short line count as blanks, so numbers there read as 0. The
    // position moves on by the full width even then, which keeps the later fields in their
    // columns.
    s.resize(static_cast<size_t>(w), ' ');
    col_ += static_cast<size_t>(w);
    return s;
  }

  std::string_view line_;
  std::string_view fmt_;
  std::span<const ReadTarget> targets_;
  size_t col_ = 0;  // 0-based
  size_t next_ = 0;
  int field_no_ = 0;
  bool stopped_ = false;
  std::optional<FieldError> error_;
};

}  // namespace

std::optional<FieldError> read_fields(std::string_view line, std::string_view fmt,
                                      std::span<const ReadTarget> targets) {
  return Reader(line, fmt, targets).run();
}

}  // namespace qv
