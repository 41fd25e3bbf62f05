#include "curveprep/dialogue.h"

int main() {
  auto& con = qv::standard_console();
  return qv::run_program(con, [&] { curveprep::run(con); });
}
