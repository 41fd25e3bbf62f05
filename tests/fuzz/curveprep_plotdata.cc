// CURVEPREP's plot data: a QV data file (or ZRX's, with its IPS table) read
// for the plot type the first byte chooses, and the plot-data file written.
#include "curveprep/dialogue.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string type = std::to_string(1 + data[0] % 8);
  const auto made = qv_fuzz::run_dialogue({{"IN.DAT", qv_fuzz::as_text(data + 1, size - 1)}, {"PLNAME.DAT", "PL0001.DAT\n"}},
                                          {type, "1", "IN.DAT", "T", "T", "n", "n"},
                                          [](qv::Console& con) { curveprep::run(con, "."); });
  for (const auto& [name, text] : made) {
    if (name != "PL0001.DAT") continue;  // the counter, and the description file of names and labels
    const auto lines = qv_fuzz::lines_of(text);
    // After the titles and the two legend lines (the labels), the rows.
    for (size_t i = 6; i < lines.size(); ++i) qv_fuzz::expect_numbers(name, lines[i]);
  }
  return 0;
}
