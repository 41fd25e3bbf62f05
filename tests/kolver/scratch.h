// A scratch folder for one KOLVER test, holding the counter file QVNAME.DAT
// at QV0001.DAT (KOLVER works in the current directory).
#pragma once

#include <string>

#include "tests/support/scratch_dir.h"

namespace kolver_test {

class ScratchDir : public qv_test::ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) : qv_test::ScratchDir("kolver_" + name) {
    write("QVNAME.DAT", "QV0001.DAT\n");
  }
};

}  // namespace kolver_test
