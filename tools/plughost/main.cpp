// The test host's command line; everything it does lives in the library.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/plughost/Commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return plughost::RunCommandLine(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
