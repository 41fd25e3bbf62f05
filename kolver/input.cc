#include "kolver/input.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/fields.h"

namespace kolver {

namespace {

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

qv::Refusal error(int line, std::string what) { return qv::Refusal{std::move(what), line}; }

}  // namespace

std::string as_typed(float value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

qv::Checked<SizeCpftFile> read_size_cpft(const std::vector<std::string>& lines) {
  SizeCpftFile in;
  if (lines.empty()) return error(1, "the file is empty; line 1 must hold the label");
  if (const auto bad = qv::read_record(lines[0], "A12,15X,F8.5,7X,E12.5,6X,F5.2", in.header.label, in.header.ssa,
                                       in.header.zrx, in.header.shape_factor)) {
    static const char* const kField[] = {"", "the label", "the SSA field (columns 28-35)",
                                         "the ZRX field (columns 43-54)", "the SF field (columns 61-65)"};
    const char* field = bad->field >= 1 && bad->field <= 4 ? kField[bad->field] : "a field";
    std::string_view text = bad->text;
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
    return error(1, std::string(field) + " holds \"" + std::string(text) + "\", which is neither a number nor blank");
  }

  if (lines.size() < 2 || is_blank(lines[1])) return error(2, "no count: line 2 must hold the number of rows");
  auto count = qv::parse_count(lines[1]);
  if (!count) return error(2, "no count: line 2 must start with the number of rows (an integer)");
  if (*count > qv::kMaxPoints) {
    return error(2, "the count " + std::to_string(*count) + " is more than 100 rows");
  }
  if (*count < 2) {
    return error(2, "the count " + std::to_string(*count) + " is below 2; a distribution needs two rows or more");
  }
  in.count = *count;

  // Rows in file order, smallest size first; row r goes to index count+1-r.
  std::size_t next = 2;
  float previous_size = 0, previous_cpft = 0;
  for (int r = 1; r <= in.count; ++r) {
    while (next < lines.size() && is_blank(lines[next])) ++next;
    if (next >= lines.size()) {
      return error(static_cast<int>(lines.size()) + 1,
                   "the file ends after " + std::to_string(r - 1) + " of the " + std::to_string(in.count) +
                       " rows its count gives");
    }
    const int line_no = static_cast<int>(next) + 1;
    const auto tokens = qv::free_form_tokens(lines[next]);
    ++next;
    float size = 0, cpft = 0;
    if (tokens.size() < 2 || !qv::parse_number(tokens[0], size) || !qv::parse_number(tokens[1], cpft)) {
      return error(line_no, "the row is not a size and a CPFT (two numbers)");
    }
    if (!(size > 0)) return error(line_no, "the size " + as_typed(size) + " is not above 0");
    if (!(cpft >= 0 && cpft <= 100)) return error(line_no, "the CPFT " + as_typed(cpft) + " is not 0 to 100");
    if (r > 1 && !(size > previous_size)) {
      return error(line_no, "the sizes do not rise: " + as_typed(size) + " follows " + as_typed(previous_size));
    }
    if (r > 1 && cpft < previous_cpft) {
      return error(line_no, "the CPFTs fall: " + as_typed(cpft) + " follows " + as_typed(previous_cpft));
    }
    if (r == 1 && cpft == 100) {
      return error(line_no, "the smallest size already has a CPFT of 100; there is no distribution");
    }
    if (r == in.count && cpft != 100) {
      return error(line_no, "the last row's CPFT is " + as_typed(cpft) + ", not 100");
    }
    const int index = in.count + 1 - r;
    in.size[index] = size;
    in.cpft[index] = cpft;
    in.line[index] = line_no;
    previous_size = size;
    previous_cpft = cpft;
  }
  return in;
}

}  // namespace kolver
