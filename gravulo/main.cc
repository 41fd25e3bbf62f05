// GRAVULO: sedimentation-analyser exports to QV data files.
#include "common/program.h"
#include "gravulo/dialogue.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { gravulo::run(con); });
}
