// qvstat: the figures of a powder's data sheet from QV data files, the
// folder's logbook, and CSV for a spreadsheet.
#include <iostream>
#include <string>
#include <vector>

#include "qvstat/command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return qvstat::run(args, std::cout, std::cerr);
}
