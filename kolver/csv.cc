#include "kolver/csv.h"

#include <algorithm>
#include <cctype>

#include "common/fields.h"

namespace kolver {

namespace {

qv::Refusal error(int line, std::string what) { return qv::Refusal{std::move(what), line}; }

char separator_of(const std::vector<std::string>& lines) {
  bool tab = false;
  for (const std::string& l : lines) {
    if (l.find(';') != std::string::npos) return ';';
    tab = tab || l.find('\t') != std::string::npos;
  }
  return tab ? '\t' : ',';
}

std::string trim(std::string_view s, char separator) {
  const char* blanks = separator == '\t' ? " " : " \t";
  const auto b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
}

// The fields of a row; a quoted field may hold the separator, "" a quote.
std::vector<std::string> fields_of(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      fields.push_back(trim(field, separator));
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(trim(field, separator));
  return fields;
}

bool starts_like_a_number(const std::string& s) {
  return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.' || s[0] == '+' || s[0] == '-');
}

// Whether a field is a number as a CSV file holds one, or why not.
qv::Checked<void> check_number(const std::string& field, const char* what) {
  if (field.empty()) return qv::Refusal{std::string("the ") + what + " is missing"};
  double v = 0;
  if (field.find(',') != std::string::npos) {
    return qv::Refusal{std::string("the ") + what + " \"" + field +
                       "\" has a decimal comma; only a decimal point is read (1.5, not 1,5)"};
  }
  if (field.find_first_of(" \t") != std::string::npos || !qv::parse_number(field, v)) {
    return qv::Refusal{std::string("the ") + what + " \"" + field + "\" is not a number"};
  }
  return qv::passed();
}

struct CsvRow {
  double size = 0;
  std::string size_text, cpft_text;
  int line = 0;
};

}  // namespace

bool is_csv_name(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (name.size() < 4) return false;
  std::string end(name.substr(name.size() - 4));
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".csv";
}

qv::Checked<SizeCpftFile> read_csv_points(const std::vector<std::string>& lines) {
  const char separator = separator_of(lines);
  std::vector<CsvRow> rows;
  bool first = true;
  // With commas between the fields, a decimal comma splits a value in two:
  // no row may have more fields than the first (empty ones at the end not
  // counted).
  std::size_t first_fields = 0;
  int first_line = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line_no = static_cast<int>(i) + 1;
    const std::vector<std::string> fields = fields_of(lines[i], separator);
    std::size_t used = fields.size();  // without the empty fields at the end
    while (used > 0 && fields[used - 1].empty()) --used;
    if (used == 0) continue;
    if (first) {
      first_fields = used;
      first_line = line_no;
    } else if (separator == ',' && used > first_fields) {
      return error(line_no, "the row has " + std::to_string(used) + " fields where line " + std::to_string(first_line) +
                                " has " + std::to_string(first_fields) +
                                "; a decimal comma (1,5) would split a value in two: only a decimal point is read");
    }
    // A heading row: a first row that doesn't start with a number.
    if (first && !starts_like_a_number(fields[0])) {
      first = false;
      continue;
    }
    first = false;
    if (fields.size() < 2) {
      return error(line_no, "the row has one field; a size and a CPFT are expected, separated by \"" +
                                std::string(separator == '\t' ? "tab" : std::string(1, separator)) + "\"");
    }
    for (const auto& [field, what] : {std::pair{&fields[0], "size"}, std::pair{&fields[1], "CPFT"}}) {
      if (const qv::Checked<void> number = check_number(*field, what); !number) {
        return error(line_no, number.refusal().message);
      }
    }
    CsvRow row;
    qv::parse_number(fields[0], row.size);
    row.size_text = fields[0];
    row.cpft_text = fields[1];
    row.line = line_no;
    rows.push_back(std::move(row));
    if (rows.size() > static_cast<std::size_t>(qv::kMaxPoints)) {
      return error(line_no, "this is the 101st row of sizes; a distribution holds at most 100");
    }
  }
  if (rows.size() < 2) {
    return error(static_cast<int>(lines.size()) + 1,
                 "the file holds " + std::to_string(rows.size()) +
                     " rows of a size and a CPFT; a distribution needs two or more");
  }
  // Smallest size first, as the plain file lists them.
  std::stable_sort(rows.begin(), rows.end(), [](const CsvRow& a, const CsvRow& b) { return a.size < b.size; });
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k].size == rows[k - 1].size) {
      return error(rows[k].line, "the size " + rows[k].size_text + " is also on line " +
                                     std::to_string(rows[k - 1].line) + "; each size may come once");
    }
  }

  // The plain file of the same points: a blank label line, the count, one
  // row a line; its refusals and its rows' lines go back to the CSV lines.
  std::vector<std::string> plain = {"", qv::format_i(static_cast<long long>(rows.size()), 5)};
  for (const CsvRow& r : rows) plain.push_back(r.size_text + " " + r.cpft_text);
  const auto csv_line = [&](int plain_line) {
    const int k = plain_line - 3;
    return k >= 0 && k < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(k)].line : plain_line;
  };
  qv::Checked<SizeCpftFile> read = read_size_cpft(plain);
  if (!read) return error(csv_line(read.refusal().line), read.refusal().message);
  SizeCpftFile& in = *read;
  for (int i = 1; i <= in.count; ++i)
    in.line[static_cast<std::size_t>(i)] = csv_line(in.line[static_cast<std::size_t>(i)]);
  return read;
}

}  // namespace kolver
