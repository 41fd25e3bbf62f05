#include "fitron/datafile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/fields.h"
#include "common/qvfile.h"

namespace fitron {
namespace fs = std::filesystem;

DataFile parse_data_file(const std::string& file_name, const std::vector<std::string>& lines) {
  if (lines.empty()) throw qv::FileFormatError(file_name, 1, "the file is empty");
  DataFile file;
  const std::string label = lines[0].substr(0, 12);
  const std::string rest = lines[0].size() > 12 ? lines[0].substr(12) : std::string();
  file.header = qv::record("A12,A54", label, rest);
  for (std::size_t i = 1; i < lines.size(); ++i) file.lines.push_back(qv::format_a(lines[i], 76));

  if (file.lines.empty()) throw qv::FileFormatError(file_name, 2, "no count line after the header line");
  const std::optional<int> count = qv::parse_count(file.lines[0]);
  if (!count) throw qv::FileFormatError(file_name, 2, "the count line doesn't start with the number of rows");
  if (*count < 1 || *count > qv::kMaxPoints)
    throw qv::FileFormatError(file_name, 2,
                              "a count of " + std::to_string(*count) + " rows; 1 to 100 rows can be fitted");
  file.rows.count = *count;
  for (int r = 1; r <= *count; ++r) {
    const int line_no = r + 2;
    if (static_cast<std::size_t>(r) >= file.lines.size())
      throw qv::FileFormatError(file_name, line_no,
                                "the file ends after " + std::to_string(r - 1) + " rows; the count line says " +
                                    std::to_string(*count));
    const auto tokens = qv::free_form_tokens(file.lines[static_cast<std::size_t>(r)]);
    float size = 0, cpft = 0;
    if (tokens.size() < 2 || !qv::parse_number(tokens[0], size) || !qv::parse_number(tokens[1], cpft))
      throw qv::FileFormatError(file_name, line_no, "a row needs a size and a CPFT as its first two numbers");
    file.rows.size_um[r] = size;
    file.rows.cpft[r] = cpft;
  }
  return file;
}

std::string fitted_count_line(int count, const ZvPoint& p, float sum_of_squares) {
  return qv::record("I5,\"       LEAST SQS DL=\",F10.3,\" Ds=\",F5.3,\" n=\",F6.4,\" SUM SQS=\",D15.8", count,
                    p.dl_um, p.ds_um, p.n, sum_of_squares);
}

std::vector<std::string> rewritten_lines(const DataFile& file, const ZvPoint& p, float sum_of_squares) {
  std::vector<std::string> out;
  out.reserve(file.lines.size() + 1);
  out.push_back(file.header);
  out.push_back(fitted_count_line(file.rows.count, p, sum_of_squares));
  for (std::size_t i = 1; i < file.lines.size(); ++i) out.push_back(file.lines[i]);
  return out;
}

namespace {

[[noreturn]] void cannot_write(const fs::path& target, const std::string& why) {
  throw qv::FatalError("The file " + target.filename().string() + " can't be rewritten: " + why +
                       "; it is left as it was.");
}

// Creates a new file beside target under a name not in use yet.
std::FILE* create_beside(const fs::path& target, fs::path& created) {
  for (int k = 1; k <= 1000; ++k) {
    fs::path candidate = target;
    candidate += ".fit" + std::to_string(k) + ".tmp";
    // "x": created as a new file, or not at all.
    if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
      created = candidate;
      return f;
    }
    if (errno != EEXIST) cannot_write(target, "a new file can't be created beside it (" + std::string(std::strerror(errno)) + ")");
  }
  cannot_write(target, "no free name for the new file beside it");
}

}  // namespace

void replace_file_lines(const fs::path& path, const std::vector<std::string>& lines, const LineHook& after_line) {
  std::error_code ec;
  // The file a link names is the one rewritten; the link stays.
  const fs::path target = fs::canonical(path, ec);
  if (ec) cannot_write(path, ec.message());

  fs::path temp;
  std::FILE* out = create_beside(target, temp);
  try {
    std::size_t written = 0;
    for (const std::string& line : lines) {
      if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fputc('\n', out) == EOF)
        cannot_write(target, std::strerror(errno));
      ++written;
      if (after_line) after_line(written);
    }
    if (std::fflush(out) != 0) cannot_write(target, std::strerror(errno));
  } catch (...) {
    std::fclose(out);
    fs::remove(temp, ec);
    throw;
  }
  if (std::fclose(out) != 0) {
    const std::string why = std::strerror(errno);
    fs::remove(temp, ec);
    cannot_write(target, why);
  }
  const fs::file_status status = fs::status(target, ec);
  if (!ec) fs::permissions(temp, status.permissions(), ec);
  fs::rename(temp, target, ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(temp, ec);
    cannot_write(target, why);
  }
}

}  // namespace fitron
