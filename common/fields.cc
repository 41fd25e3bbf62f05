#include "common/fields.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace qv {
namespace {

// One parsed item of a format.
struct Item {
  enum Kind { Text, Blanks, Slash, Backslash, Data, Group } kind = Text;
  char code = 0;    // A, I, F, E, D
  int width = -1;   // -1: A without width
  int digits = -1;  // d of Fw.d / Ew.d, m of Iw.m (-1 none)
  int repeat = 1;
  std::string text;
  std::vector<Item> items;  // Group
};

[[noreturn]] void bad_format(std::string_view fmt, std::string_view why) {
  throw std::logic_error("format \"" + std::string(fmt) + "\": " + std::string(why));
}

class Parser {
 public:
  explicit Parser(std::string_view fmt) : fmt_(fmt) {}

  std::vector<Item> parse_all() {
    std::vector<Item> items = parse_list();
    if (pos_ != fmt_.size()) bad_format(fmt_, "unbalanced parenthesis");
    return items;
  }

 private:
  std::vector<Item> parse_list() {
    std::vector<Item> items;
    while (pos_ < fmt_.size()) {
      char c = fmt_[pos_];
      if (c == ',' || c == ' ') {
        ++pos_;
      } else if (c == ')') {
        return items;
      } else if (c == '"') {
        size_t end = fmt_.find('"', pos_ + 1);
        if (end == std::string_view::npos) bad_format(fmt_, "unterminated text");
        Item it;
        it.kind = Item::Text;
        it.text = std::string(fmt_.substr(pos_ + 1, end - pos_ - 1));
        items.push_back(std::move(it));
        pos_ = end + 1;
      } else if (c == '/') {
        Item it;
        it.kind = Item::Slash;
        items.push_back(it);
        ++pos_;
      } else if (c == '\\') {
        Item it;
        it.kind = Item::Backslash;
        items.push_back(it);
        ++pos_;
      } else {
        int count = -1;
        if (std::isdigit(static_cast<unsigned char>(c))) count = number();
        if (pos_ >= fmt_.size()) bad_format(fmt_, "count without a field");
        char k = static_cast<char>(std::toupper(static_cast<unsigned char>(fmt_[pos_])));
        if (k == 'X') {
          Item it;
          it.kind = Item::Blanks;
          it.repeat = count < 0 ? 1 : count;
          items.push_back(it);
          ++pos_;
        } else if (k == '(') {
          ++pos_;
          Item it;
          it.kind = Item::Group;
          it.repeat = count < 0 ? 1 : count;
          it.items = parse_list();
          if (pos_ >= fmt_.size() || fmt_[pos_] != ')') bad_format(fmt_, "missing )");
          ++pos_;
          items.push_back(std::move(it));
        } else if (k == 'A' || k == 'I' || k == 'F' || k == 'E' || k == 'D') {
          ++pos_;
          Item it;
          it.kind = Item::Data;
          it.code = k;
          it.repeat = count < 0 ? 1 : count;
          if (pos_ < fmt_.size() && std::isdigit(static_cast<unsigned char>(fmt_[pos_]))) it.width = number();
          if (pos_ < fmt_.size() && fmt_[pos_] == '.') {
            ++pos_;
            it.digits = number();
          }
          if (k != 'A' && it.width < 0) bad_format(fmt_, "numeric field without width");
          if ((k == 'F' || k == 'E' || k == 'D') && it.digits < 0) bad_format(fmt_, "real field without d");
          items.push_back(std::move(it));
        } else {
          bad_format(fmt_, std::string("unknown field '") + fmt_[pos_] + "'");
        }
      }
    }
    return items;
  }

  int number() {
    int v = 0;
    bool any = false;
    while (pos_ < fmt_.size() && std::isdigit(static_cast<unsigned char>(fmt_[pos_]))) {
      v = v * 10 + (fmt_[pos_] - '0');
      ++pos_;
      any = true;
    }
    if (!any) bad_format(fmt_, "number expected");
    return v;
  }

  std::string_view fmt_;
  size_t pos_ = 0;
};

std::string stars(int w) { return std::string(static_cast<size_t>(w), '*'); }

std::string pad_left(const std::string& s, int w) {
  if (static_cast<int>(s.size()) >= w) return s;
  return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

// Output of a format: items walked with the arguments.
class Writer {
 public:
  Writer(std::string_view fmt, std::span<const FieldArg> args) : fmt_(fmt), args_(args) {}

  Records run(const std::vector<Item>& items) {
    walk(items);
    end_record();
    if (next_ != args_.size()) bad_format(fmt_, "more arguments than fields");
    return std::move(out_);
  }

 private:
  // Returns false when output stops (a data field without an argument).
  bool walk(const std::vector<Item>& items) {
    for (const Item& it : items) {
      if (stopped_) return false;
      if (prompt_seen_) bad_format(fmt_, "\\ must end the format");
      switch (it.kind) {
        case Item::Text:
          flush_blanks();
          current_ += it.text;
          break;
        case Item::Blanks:
          pending_blanks_ += it.repeat;
          break;
        case Item::Slash:
          end_record();
          break;
        case Item::Backslash:
          prompt_seen_ = true;
          out_.prompt = true;
          break;
        case Item::Group:
          for (int r = 0; r < it.repeat; ++r)
            if (!walk(it.items)) return false;
          break;
        case Item::Data:
          for (int r = 0; r < it.repeat; ++r) {
            if (next_ >= args_.size()) {
              stopped_ = true;
              return false;
            }
            flush_blanks();
            current_ += field(it, args_[next_++]);
          }
          break;
      }
    }
    return true;
  }

  std::string field(const Item& it, const FieldArg& arg) {
    if (it.code == 'A') {
      const auto* s = std::get_if<std::string_view>(&arg);
      if (!s) bad_format(fmt_, "A field given a number");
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
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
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
      if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
        if (s[i + 1] == '+') s.erase(i + 1, 1);
        else ++i;
      }
      if (i + 1 >= s.size()) return {};
    } else if ((c == '+' || c == '-') && allow_fraction && digit && !expo && s.size() == i + 4 &&
               std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
               std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
      // An exponent beyond 99 is written without its letter: 0.150-119.
      expo = true;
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
  if (!digit) return {};
  return s;
}

}  // namespace

Records format_records(std::string_view fmt, std::span<const FieldArg> args) {
  std::vector<Item> items = Parser(fmt).parse_all();
  return Writer(fmt, args).run(items);
}

std::string format_a(std::string_view s, int w) {
  std::string out(s.substr(0, static_cast<size_t>(w)));
  out.resize(static_cast<size_t>(w), ' ');
  return out;
}

std::string format_i(long long v, int w, int m) {
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<size_t>(m) - digits.size(), '0');
  if (m == 0 && v == 0) digits.assign(1, '0');
  std::string s;
  if (v < 0) s.push_back('-');
  s += digits;
  if (static_cast<int>(s.size()) > w) return stars(w);
  return pad_left(s, w);
}

std::string format_f(double v, int w, int d) {
  if (!std::isfinite(v)) return stars(w);
  char buf[512];
  // Too wide for its field: fewer decimals in the same width, down to "1234."
  for (int dd = d; dd >= 0; --dd) {
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, dd);
    std::string s(buf, res.ptr);
    if (dd == 0) s += '.';
    bool neg = std::signbit(v) && !all_zero_digits(s);  // never "-0.00"
    std::string t;
    if (neg) t.push_back('-');
    t += s;
    if (static_cast<int>(t.size()) <= w) return pad_left(t, w);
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
  if (mag <= 99) {
    ex = std::string(1, letter) + sign + (mag < 10 ? "0" : "") + std::to_string(mag);
  } else if (mag <= 999) {
    ex = std::string(1, sign) + std::to_string(mag);  // the letter gives way
  } else {
    return stars(w);
  }
  std::string t = std::string(neg ? "-" : "") + "0." + digits + ex;
  if (static_cast<int>(t.size()) <= w) return pad_left(t, w);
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
  if (res.ptr != end) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the variable's range. A value too small for it, such as
    // 0.151-119 in a 4-byte cell, is as good as zero and is read as its
    // nearest; a value too large has no value to take.
    const double d = std::strtod(s.c_str(), nullptr);
    if (!(std::fabs(d) < 1)) return false;
    v = static_cast<Real>(d);
  } else if (res.ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

bool parse_number(std::string_view text, double& out) { return parse_real(text, out); }

bool parse_number(std::string_view text, float& out) { return parse_real(text, out); }

bool parse_integer(std::string_view text, int& out) {
  std::string s = normalise_number(text, false);
  if (s.empty()) return false;
  int v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

std::vector<std::string_view> free_form_tokens(std::string_view line) {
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

std::optional<FieldError> read_fields(std::string_view line, std::string_view fmt,
                                      std::span<const ReadTarget> targets) {
  std::vector<Item> items = Parser(fmt).parse_all();
  size_t col = 0;  // 0-based
  size_t next = 0;
  int field_no = 0;
  std::optional<FieldError> error;
  auto take = [&](int w) {
    std::string s;
    if (col < line.size()) s = std::string(line.substr(col, static_cast<size_t>(w)));
    s.resize(static_cast<size_t>(w), ' ');
    col += static_cast<size_t>(w);
    return s;
  };
  std::function<bool(const std::vector<Item>&)> walk = [&](const std::vector<Item>& list) -> bool {
    for (const Item& it : list) {
      switch (it.kind) {
        case Item::Blanks:
          col += static_cast<size_t>(it.repeat);
          break;
        case Item::Text:
          col += it.text.size();
          break;
        case Item::Slash:
        case Item::Backslash:
          bad_format(fmt, "a reading format holds one record");
        case Item::Group:
          for (int r = 0; r < it.repeat; ++r)
            if (!walk(it.items)) return false;
          break;
        case Item::Data:
          for (int r = 0; r < it.repeat; ++r) {
            if (next >= targets.size()) return false;
            const ReadTarget& t = targets[next++];
            ++field_no;
            int start_col = static_cast<int>(col) + 1;
            if (it.code == 'A') {
              auto* s = std::get_if<std::string*>(&t);
              if (!s) bad_format(fmt, "A field read into a number");
              int w = it.width < 0 ? static_cast<int>(line.size() > col ? line.size() - col : 0) : it.width;
              **s = take(w);
              continue;
            }
            std::string raw = take(it.width);
            std::string text = trimmed(raw);
            bool ok = true;
            if (auto* i = std::get_if<int*>(&t)) {
              if (it.code != 'I') bad_format(fmt, "integer read by a real field");
              if (text.empty()) **i = 0;
              else ok = parse_integer(text, **i);
            } else if (auto* f = std::get_if<float*>(&t)) {
              if (text.empty()) **f = 0;
              else ok = parse_number(text, **f);
            } else if (auto* d = std::get_if<double*>(&t)) {
              if (text.empty()) **d = 0;
              else ok = parse_number(text, **d);
            } else {
              bad_format(fmt, "numeric field read into a text");
            }
            if (!ok) {
              error = FieldError{field_no, start_col, raw};
              return false;
            }
          }
          break;
      }
    }
    return true;
  };
  walk(items);
  return error;
}

}  // namespace qv
