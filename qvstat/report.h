// How qvstat writes the figures: the block of one file (at most 80
// columns), the logbook line, the CSV rows. Text only; the figures come from
// figures.h and nothing here prints.
#pragma once

#include <string>
#include <vector>

#include "common/qvtable.h"
#include "qvstat/figures.h"

namespace qvstat {

// One file as read, with its figures.
struct Summary {
  std::string name;  // as given on the command line or found in the folder
  qv::QvTable table;
  Figures figures;
};

// A size in um with enough digits: three decimals from 0.1 um up (as the
// table writes sizes), four significant digits below, in exponent form
// below 0.001 um (0.3500E-03).
std::string size_text(double size_um);

// A characteristic size of the table as shown: "4.110 um", or "below 0.964
// um" / "above 104.555 um" (the bound as the file writes it) for one outside
// the table's sizes; unit_um false: without the unit, as in CSV.
std::string characteristic_text(const qv::QvTable& t, const CharacteristicSize& x, bool unit_um = true);

// The block of one file.
std::vector<std::string> summary_block(const Summary& s);

// The lines said once after the blocks: how the figures are computed.
std::vector<std::string> method_note();

// The logbook: a heading line and one line per file.
std::string logbook_heading();
std::string logbook_line(const Summary& s);
// A file whose header and count line read but whose table doesn't.
std::string logbook_unreadable_line(const std::string& name, const qv::QvTable& header_only, int line);

// CSV (RFC 4180: fields with a comma, a quote or a line end quoted, quotes
// doubled; "." decimal point; records end in CR LF).
std::string csv_field(const std::string& text);
std::string csv_record(const std::vector<std::string>& fields);
std::string figures_csv_heading();
std::string figures_csv_row(const Summary& s);
std::string table_csv_heading();
// The rows of the file as written, finest first; an empty field stays empty.
std::vector<std::string> table_csv_rows(const qv::QvTable& t);

// A field's number as written, made readable by a spreadsheet: the exponent
// letter D becomes E, a leading point gets its 0 (".123E+05" -> "0.123E+05").
std::string spreadsheet_number(const std::string& written);

}  // namespace qvstat
