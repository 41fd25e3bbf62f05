#include "common/program.h"

#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>

#include "common/fatal.h"

namespace qv {

int run_program(Console& con, const std::function<void()>& dialogue) {
  // A write beyond a file-size limit fails with an error the program reports
  // (status 2), instead of the signal ending it midway.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    dialogue();
    con.finish();
    return 0;
  } catch (const EndOfInput&) {
    con.finish();
    std::cerr << " Input ended before the program was finished: no more answers to read.\n";
    return 3;
  } catch (const FatalError& e) {
    con.finish();
    std::cerr << ' ' << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    con.finish();
    std::cerr << " Internal error: " << e.what() << '\n';
    return 4;
  }
}

Console& standard_console() {
  // The banner pause is for a user at the keyboard; a file of answers on
  // standard input runs without it.
  static const bool terminal = isatty(0) != 0;
  // Typed answers end their prompt's line only on the screen they are echoed
  // to: with the screen captured in a file the console ends it itself.
  static const bool echoed_into_output = terminal && isatty(1) != 0;
  static Console con(
      std::cin, std::cout,
      [](int seconds) {
        if (terminal) WAITSEC(seconds);
      },
      echoed_into_output);
  return con;
}

}  // namespace qv
