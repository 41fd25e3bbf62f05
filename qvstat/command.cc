/*
 * Carries out the qvstat command line in one of three forms: text, CSV figures, or one file's
 * whole table. Arguments are parsed completely before any file is opened, so a bad command line
 * prints no figures. Each file then goes through read_table, which parses it and checks its row
 * order, and summarise adds the figures; report functions format the result. A refused file is
 * reported to err and raises the exit status, but the loop goes on to the next one. With no file
 * named, the list comes from scanning the folder.
 */
#include "qvstat/command.h"

#include <algorithm>
#include <system_error>

#include "common/qvfile.h"
#include "common/qvtable.h"

namespace qvstat {

namespace fs = std::filesystem;

namespace {

const char* const kHelp[] = {
    "Usage: qvstat [OPTION]... [FILE]...",
    "The figures of a powder's data sheet from QV data files: x10, x16, x50, x84",
    "and x90 by volume, the span, D[3,2] and D[4,3], the modal class, the share",
    "below the finest size, FITRON's fit and the calculated porosity, with the",
    "shape factor, SSA and ZRX of the header line.",
    "",
    "With no FILE, lists every QV data file of the current folder, one line each",
    "(name, label, SF, SSA, x50, span, the fit's DL and n), sorted by name.",
    "",
    "  --csv      the figures as CSV, one row per file, with a heading row",
    "             (with no FILE: every QV data file of the current folder)",
    "  --table    the whole distribution table of one FILE as CSV",
    "  --help     this text",
    "  --version  the version",
    "",
    "Exit status: 0 every file was read, 1 a file was refused (the others are",
    "still summarised), 2 the command line was wrong.",
};

enum class Output { Blocks, Csv, Table };

// Reads and checks one table, turning each failure it detects into a Refusal that starts with the
// shown name. The figures depend on the row order checked here, so callers get a table only after
// that check.
qv::Checked<qv::QvTable> read_table(const fs::path& path, const std::string& shown) {
  std::error_code ec;
  // With an error code a failed lookup yields a status to test instead of an exception.
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) return qv::Refusal{shown + ": no such file"};
  if (fs::is_directory(st)) return qv::Refusal{shown + ": a directory, not a QV data file"};
  const auto lines = qv::read_text_lines(path);
  if (!lines) return qv::Refusal{shown + ": can't be opened for reading"};
  try {
    qv::QvTable t = qv::read_qv_table(shown, *lines);
    if (const qv::Checked<void> order = check_table_order(t); !order) {
      const qv::Refusal& why = order.refusal();
      // Thrown to the handler just below, so that an order fault is worded with file and line
      // exactly as a parsing fault is.
      throw qv::FileFormatError(shown, why.line, why.message);
    }
    return t;
  } catch (const qv::FileFormatError& e) {
    return qv::Refusal{e.what(), e.line};
  }
}

fs::path in_dir(const fs::path& dir, const std::string& name) {
  const fs::path p(name);
  return p.is_absolute() ? p : dir / p;
}

}  // namespace

qv::Checked<Summary> summarise(const fs::path& path, const std::string& shown_name) {
  qv::Checked<qv::QvTable> read = read_table(path, shown_name);
  if (!read) return read.refusal();
  Summary s;
  s.name = shown_name;
  s.table = std::move(*read);
  s.figures = compute_figures(s.table);
  return s;
}

bool looks_like_qv_file(const std::vector<std::string>& lines) {
  if (lines.size() < 2) return false;
  // Control characters other than tab mark a binary file. The cast keeps bytes above 0x7f from
  // turning negative, so accented letters in a label pass.
  for (int i = 0; i < 2; ++i)
    for (char c : lines[static_cast<std::size_t>(i)])
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
  if (!qv::parse_header(lines[0])) return false;
  const auto count = qv::parse_count_line(lines[1]);
  return count && count->plain && count->count >= 1 && count->count <= qv::kMaxPoints;
}

std::vector<std::string> qv_files_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that can't be opened gives an empty list, and a failed step ends the walk with the
  // names found so far. Each entry has its own error code, so one unreadable entry is skipped
  // without stopping the rest.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    // The first two lines are all the logbook looks at; a large file that
    // isn't a QV data file (an export, say) is still read whole, which is
    // cheap for the sizes a laboratory folder holds.
    const auto lines = qv::read_text_lines(it->path());
    if (lines && looks_like_qv_file(*lines)) names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified. This sort compares bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const fs::path& dir) {
  Output mode = Output::Blocks;
  bool mode_given = false;
  std::vector<std::string> files;
  bool options_end = false;
  for (const std::string& a : args) {
    // An empty argument and a lone "-" count as file names, as does everything after "--".
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
    } else if (a == "--help" || a == "-h") {
      for (const char* line : kHelp) out << line << '\n';
      return kAllRead;
    } else if (a == "--version") {
      out << "qvstat 2.0\n";
      return kAllRead;
    } else if (a == "--csv" || a == "--table") {
      const Output wanted = a == "--csv" ? Output::Csv : Output::Table;
      // Repeating the same option is harmless; only the two different ones clash.
      if (mode_given && mode != wanted) {
        err << "qvstat: --csv and --table can't be used together\nTry 'qvstat --help' for more information.\n";
        return kBadUsage;
      }
      mode = wanted;
      mode_given = true;
    } else {
      err << "qvstat: unknown option '" << a << "'\nTry 'qvstat --help' for more information.\n";
      return kBadUsage;
    }
  }

  if (mode == Output::Table) {
    if (files.size() != 1) {
      err << "qvstat: --table takes exactly one file\nTry 'qvstat --help' for more information.\n";
      return kBadUsage;
    }
    const qv::Checked<qv::QvTable> read = read_table(in_dir(dir, files.front()), files.front());
    if (!read) {
      err << "qvstat: " << read.refusal().message << '\n';
      return kRefused;
    }
    out << table_csv_heading();
    for (const std::string& row : table_csv_rows(*read)) out << row;
    return kAllRead;
  }

  // Noted before files is filled from the folder, because afterwards a listed file and a named one
  // look alike.
  const bool logbook = files.empty();
  if (logbook) files = qv_files_in(dir);

  int status = kAllRead;
  bool first = true;
  // Headings go out before any file is read, so they appear even when no file qualifies.
  if (mode == Output::Csv) out << figures_csv_heading();
  if (mode == Output::Blocks && logbook) out << logbook_heading() << '\n';
  for (const std::string& name : files) {
    const qv::Checked<Summary> summary = summarise(in_dir(dir, name), name);
    if (!summary) {
      const qv::Refusal& refusal = summary.refusal();
      err << "qvstat: " << refusal.message << '\n';
      status = kRefused;
      // The logbook keeps a line for a refused file; the other forms report it on err only.
      if (mode == Output::Blocks && logbook) {
        // The header and count line read (that is how the file was listed);
        // the line says where its table fails.
        const auto lines = qv::read_text_lines(in_dir(dir, name));
        qv::QvTable header_only;
        try {
          if (lines && !lines->empty()) header_only = qv::read_qv_header(name, (*lines)[0]);
        } catch (const qv::FileFormatError&) {
          // Listed because its header read; changed since: the line stays bare.
        }
        out << logbook_unreadable_line(name, header_only, refusal.line) << '\n';
      }
      continue;
    }
    const Summary& s = *summary;
    if (mode == Output::Csv) {
      out << figures_csv_row(s);
    } else if (logbook) {
      out << logbook_line(s) << '\n';
    } else {
      // first turns false only after a block is printed, so a refused opening file causes no
      // leading blank line.
      if (!first) out << '\n';
      for (const std::string& line : summary_block(s)) out << line << '\n';
      first = false;
    }
  }
  // The method note follows only when at least one block was printed; the logbook never clears
  // first and so goes without it.
  if (mode == Output::Blocks && !first) {
    out << '\n';
    for (const std::string& line : method_note()) out << line << '\n';
  }
  return status;
}

}  // namespace qvstat
