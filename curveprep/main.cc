/*
 * Starts CURVEPREP's dialogue on the standard console, through qv::run_program.
 */
#include "curveprep/dialogue.h"
#include "common/program.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { curveprep::run(con); });
}
