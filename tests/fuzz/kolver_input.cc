// KOLVER's input: a size-CPFT file of another application, converted into a
// QV data file.
#include "kolver/dialogue.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto made = qv_fuzz::run_dialogue({{"IN.DAT", qv_fuzz::as_text(data, size)}, {"QVNAME.DAT", "QV0001.DAT\n"}},
                                          {"y", "IN.DAT", "1.0", "LABEL", "n"},
                                          [](qv::Console& con) { kolver::run(con); });
  for (const auto& [name, text] : made)
    if (name != "QVNAME.DAT") qv_fuzz::expect_numbers_in_qv_file(name, text);
  return 0;
}
