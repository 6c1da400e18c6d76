// String and path helpers shared by the runtime and generated effects. Both
// '\\' and '/' count as delimiters when testing and searching; the delimiter
// that is added is the platform's own.
#pragma once

#include <string>
#include <vector>

#include "platform/os/OsServices.h"

#ifdef _WIN32
constexpr char kAddedDelimiter = '\\';
#else
constexpr char kAddedDelimiter = '/';
#endif

bool StringEqualsIgnoreCase(const std::string& a, const std::string& b);
bool StringEquals(const std::string& a, const std::string& b);
bool EndsWith(const std::string& suffix, const std::string& text);
bool StartsWith(const std::string& prefix, const std::string& text);
bool IsDelimiter(char c);
bool HasTrailingDelimiter(const std::string& path);
bool HasLeadingDelimiter(const std::string& path);
std::string AddTrailingDelimiter(const std::string& path);
std::string AddLeadingDelimiter(const std::string& path);
std::string RemoveLeadingDelimiter(const std::string& path);
int LastDelimiterPos(const std::string& path);
std::string DirectoryPart(const std::string& path);
std::string FileNamePart(const std::string& path);
std::string ExtensionPart(const std::string& path);

// The file the module was loaded from; empty when unknown.
std::string ModuleFileName(os::ModuleHandle module);
// The plug-in's folder with its trailing delimiter.
std::string ModuleDirectory();
// `name` taken relative to the plug-in's folder (one leading delimiter dropped).
std::string ModulePath(const std::string& name);

// Appends the names of the plain files in `folder` (passed with its trailing
// delimiter) to `names`, skipping names that begin with a dot. Always 0.
int ListFiles(const std::string& folder, std::vector<std::string>& names);
