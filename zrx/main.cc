/*
 * Runs the ZRX dialogue on the standard console through qv::run_program.
 */
#include "common/program.h"
#include "zrx/dialogue.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { zrx::run(con); });
}
