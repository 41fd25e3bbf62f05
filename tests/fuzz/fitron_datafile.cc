// FITRON's data file: read, fitted and rewritten in place. Only the count
// line is FITRON's own; the other lines go back as they came.
#include <cstdio>
#include <cstdlib>

#include "fitron/dialogue.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = qv_fuzz::as_text(data, size);
  const auto made = qv_fuzz::run_dialogue({{"IN.DAT", input}}, {"Y", "IN.DAT", "N", "N"},
                                          [](qv::Console& con) { fitron::run(con); });
  for (const auto& [name, text] : made) {
    if (name != "IN.DAT") {
      std::fprintf(stderr, "FITRON left %s beside the file it rewrote\n", name.c_str());
      std::abort();
    }
    const auto lines = qv_fuzz::lines_of(text);
    if (lines.size() > 1) qv_fuzz::expect_numbers(name, lines[1]);
  }
  return 0;
}
