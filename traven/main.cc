// TRAVEN: blends up to ten particle size distributions.
#include "common/program.h"
#include "traven/dialogue.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { traven::run(con); });
}
