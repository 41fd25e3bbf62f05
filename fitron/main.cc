/*
 * Runs the dialogue through qv::run_program, whose return value becomes the exit status.
 */
#include "common/program.h"
#include "fitron/dialogue.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { fitron::run(con); });
}
