// The command-line interface of the test host: info, process and state.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plughost {

// Runs one command line (arguments after the program name). Returns the exit
// status: 0 done, 1 failed (one line on err), 2 bad usage. A progress bar is
// drawn on err only when showProgress is set (the CLI sets it for a terminal).
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool showProgress = false);

const char* UsageText();

}  // namespace plughost
