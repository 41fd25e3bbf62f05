/*
 * Hands the arguments after the program name to qvplot's run, in the current folder.
 */
#include <iostream>

#include "qvplot/qvplot.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return qvplot::run(args, ".", std::cout, std::cerr);
}
