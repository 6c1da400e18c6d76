// The command-line interface of the test host: info, process, state and editor.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plughost {

// The exit status of every command.
enum ExitStatus : int {
  kDone = 0,
  kFailed = 1,    // the reason is one line on err
  kBadUsage = 2,  // so is what was wrong with the command line
};

// Runs one command line (arguments after the program name) and returns its
// exit status. A progress bar is drawn on err only when showProgress is set
// (the CLI sets it for a terminal).
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool showProgress = false);

const char* UsageText();

}  // namespace plughost
