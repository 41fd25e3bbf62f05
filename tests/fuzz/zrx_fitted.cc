// ZRX's fitted file: a QV data file with FITRON's count line, extended,
// cut to the surface area and written as a new file with its IPS table.
#include "tests/fuzz/harness.h"
#include "zrx/dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto made = qv_fuzz::run_dialogue(
      {{"IN.DAT", qv_fuzz::as_text(data, size)}, {"QVNAME.DAT", "QV0001.DAT\n"}},
      {"Y", "Q", "IN.DAT", "2.0", "2.65", "W", "50", "1.5", "N", "N"}, [](qv::Console& con) { zrx::run(con); });
  for (const auto& [name, text] : made)
    if (name != "QVNAME.DAT") qv_fuzz::expect_numbers_in_qv_file(name, text);
  return 0;
}
