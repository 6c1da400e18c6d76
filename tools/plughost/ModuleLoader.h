// Opening a plug-in file as the system's loader does (dlopen on Linux,
// LoadLibrary on Windows) and finding the entry points the file itself
// exports.
#pragma once

#include <string>

namespace plughost {

// The loaded module, or null with the loader's reason in *error.
void* OpenModule(const std::string& path, std::string* error);
// A symbol the module itself exports; null when it has none of that name
// (symbols of the libraries it depends on do not count).
void* FindOwnSymbol(void* module, const char* name);
void CloseModule(void* module);

}  // namespace plughost
