// KOLVER: converts plain size-CPFT files into complete QV data files.
#include "common/program.h"
#include "kolver/dialogue.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { kolver::run(con); });
}
