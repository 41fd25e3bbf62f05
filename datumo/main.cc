/*
 * Runs the DATUMO dialogue on the standard console, returning run_program's exit status.
 */
#include "common/program.h"
#include "datumo/dialogue.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { datumo::run(con); });
}
