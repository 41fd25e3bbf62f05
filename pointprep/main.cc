/*
 * Runs POINTPREP's dialogue on the standard console, with run_program's result as exit status.
 */
#include "pointprep/dialogue.h"
#include "common/program.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { pointprep::run(con); });
}
