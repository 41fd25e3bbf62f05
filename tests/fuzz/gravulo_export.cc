// GRAVULO's export: a sedimentation record converted by Stokes' law into a
// QV data file, without smoothing.
#include "gravulo/dialogue.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto made = qv_fuzz::run_dialogue({{"S0001.DAT", qv_fuzz::as_text(data, size)}, {"QVNAME.DAT", "QV0001.DAT\n"}},
                                          {"Y", "S0001.DAT", "1", "N", "LABEL", "0"},
                                          [](qv::Console& con) { gravulo::run(con); });
  for (const auto& [name, text] : made)
    if (name != "QVNAME.DAT") qv_fuzz::expect_numbers_in_qv_file(name, text);
  return 0;
}
