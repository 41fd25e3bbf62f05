// TRAVEN's loader: a QV data file (or a hand-made one, for which TRAVEN
// asks a shape factor: the first byte says whether to answer one) loaded
// twice and tabulated as a 50/50 blend stored in a new file.
#include "tests/fuzz/harness.h"
#include "traven/dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool hand_made = data[0] % 2 == 1;
  std::vector<std::string> answers{"Y", "M", "2"};
  for (int k = 0; k < 2; ++k) {
    answers.insert(answers.end(), {"E", "IN.DAT"});
    if (hand_made) answers.push_back("1");
  }
  answers.insert(answers.end(), {"Y", "Y", "BLEND", "50", "N"});
  const auto made =
      qv_fuzz::run_dialogue({{"IN.DAT", qv_fuzz::as_text(data + 1, size - 1)}, {"QVNAME.DAT", "QV0001.DAT\n"}},
                            answers, [](qv::Console& con) { traven::run(con); });
  for (const auto& [name, text] : made)
    if (name != "QVNAME.DAT") qv_fuzz::expect_numbers_in_qv_file(name, text);
  return 0;
}
