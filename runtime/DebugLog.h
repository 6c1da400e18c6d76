// The system's only log: one line appended per call, then a beep.
#pragma once

#include <string>

// Appends `text` and a line end to the debug log file, then beeps 2000 Hz for
// 200 ms. Silent, without a beep, when the file cannot be opened.
void DebugLog(const std::string& text);

// Points the log at another file; null restores the default.
void SetDebugLogPathForTesting(const char* path);
