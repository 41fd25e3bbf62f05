// ZRX's output QV data file and the printout that mirrors it: the rows (shape
// factor applied when written), the column heading after them, the results
// block, the closing "This data, labeled" line and the IPS table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/checked.h"
#include "common/countline.h"
#include "common/fields.h"
#include "zrx/compute.h"

namespace zrx {

// The fitted values on the input file's count line (QV-file mode), in 4
// bytes as ZRX reads them, written back unchanged; all 0 in DL mode. The
// output's count line carries the output's own row count.
struct FitLine : qv::FittedValues<float> {
  std::string ds_text{};  // columns 40-44 as read; blank or empty: written from ds_um
};

// What one distribution's printout and file show.
struct Output {
  Mode mode = Mode::QvFile;
  std::string label;      // 12 characters
  std::string file_name;  // the name NEXTNAME handed out
  float shape_factor = 1;
  float ssa_m2_per_g = 0;
  float rho_g_per_cc = 0;
  float dl_um = 0;
  float n = 0;
  FitLine fit;
  Result result;
  std::vector<IpsRow> ips;
};

// The rows in file order, finest first: a short row, then full rows. The file
// copy floors a cumulative surface area below 1.0E-5 (spheres) at 1.0E-5;
// the screen copy does not.
struct RowLines {
  std::vector<std::string> file;
  std::vector<std::string> screen;
};
RowLines table_rows(const Result& r, float shape_factor);

// The count line: FITRON's long form carrying the input's values when it had
// a fit, the count alone otherwise.
std::string output_count_line(int count, const FitLine& fit);

// The column heading: on the screen before the rows, in the file after them.
qv::Records screen_table_heading();
qv::Records file_table_heading();

// The results block, in its QV-file or DL-mode form.
qv::Records results_block(const Output& o);

// " This data, labeled ..., is stored in ..." with its empty lines.
qv::Records stored_line(const Output& o);

// The IPS table: heading (its first line holds "IPS      Specific"), one
// empty line, the rows.
qv::Records ips_table_records(const std::vector<IpsRow>& rows);

// The output's header line: label, the table's surface area times SF, ZRX, SF.
std::string output_header_line(const Output& o);

// Whether every value can be written. Refused, with a message naming it,
// when a value of the results block, the IPS table, a row, the header line or
// the count line (the input's fit copied) would be too wide for its field
// even with fewer decimals; the file is then not written.
qv::Checked<void> check_writable(const Output& o);

// The whole output file.
std::vector<std::string> output_file_lines(const Output& o);

// What the screen shows of the output before its file is written: the
// table under its heading, the results, the stored line and the IPS table.
qv::Records output_screen(const Output& o);

}  // namespace zrx
