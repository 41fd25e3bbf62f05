// NEXTNAME: whatever the counter file holds, the name handed out is a plain
// name in the folder and the counter is left holding one line.
#include <cstdio>
#include <cstdlib>

#include "common/qvfile.h"
#include "tests/fuzz/harness.h"
#include "common/dialogue_pieces.h"
#include "common/nextname.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string handed;
  bool given = false;
  const auto made = qv_fuzz::run_dialogue({{"QVNAME.DAT", qv_fuzz::as_text(data, size)}}, {},
                                          [&](qv::Console& con) {
                                            handed = qv::NEXTNAME(con);
                                            given = true;
                                          });
  if (!given) {
    if (!made.empty()) {
      std::fprintf(stderr, "a refused counter file was changed\n");
      std::abort();
    }
    return 0;
  }
  for (char c : handed) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      std::fprintf(stderr, "NEXTNAME handed out \"%s\"\n", handed.c_str());
      std::abort();
    }
  }
  if (handed == "." || handed == ".." || made.size() != 1 || qv_fuzz::lines_of(made.begin()->second).size() != 1) {
    std::fprintf(stderr, "NEXTNAME handed out \"%s\" and left %zu files\n", handed.c_str(), made.size());
    std::abort();
  }
  return 0;
}
