/*
 * Answers questions about text and paths by value: the string helpers work on the characters
 * alone, so a path need not exist. Splitting happens at the last delimiter, which stays with the
 * folder, so DirectoryPart followed by FileNamePart gives the original path back. ModulePath joins
 * the loaded module's folder to a name, and ListFiles reads a folder's entries.
 */
#include "runtime/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>

bool StringEqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for negative values, which plain char can give for
    // bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool StringEquals(const std::string& a, const std::string& b) { return a == b; }

bool EndsWith(const std::string& suffix, const std::string& text) {
  // The size test comes first because the subtraction would wrap for a suffix longer than the
  // text. An empty suffix matches every text.
  return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StartsWith(const std::string& prefix, const std::string& text) {
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

bool HasTrailingDelimiter(const std::string& path) { return !path.empty() && IsDelimiter(path.back()); }

bool HasLeadingDelimiter(const std::string& path) { return !path.empty() && IsDelimiter(path.front()); }

std::string AddTrailingDelimiter(const std::string& path) {
  return HasTrailingDelimiter(path) ? path : path + kAddedDelimiter;
}

std::string AddLeadingDelimiter(const std::string& path) {
  return HasLeadingDelimiter(path) ? path : kAddedDelimiter + path;
}

std::string RemoveLeadingDelimiter(const std::string& path) {
  return HasLeadingDelimiter(path) ? path.substr(1) : path;
}

int LastDelimiterPos(const std::string& path) {
  const std::size_t found = path.find_last_of("\\/");
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

std::string DirectoryPart(const std::string& path) {
  const std::size_t found = path.find_last_of("\\/");
  // "fx/a.txt" is found at 2 and gives "fx/"; without a delimiter the folder is empty.
  return found == std::string::npos ? std::string() : path.substr(0, found + 1);
}

std::string FileNamePart(const std::string& path) {
  const std::size_t found = path.find_last_of("\\/");
  return found == std::string::npos ? path : path.substr(found + 1);
}

std::string ExtensionPart(const std::string& path) {
  const std::size_t found = path.find_last_of('.');
  return found == std::string::npos ? std::string() : path.substr(found);
}

std::string ModuleFileName(os::ModuleHandle module) { return os::ModuleFileNameOf(module); }

std::string ModuleDirectory() { return DirectoryPart(ModuleFileName(hInstance)); }

// The folder already ends in a delimiter, so dropping the name's own avoids a doubled one.
std::string ModulePath(const std::string& name) { return ModuleDirectory() + RemoveLeadingDelimiter(name); }

int ListFiles(const std::string& folder, std::vector<std::string>& names) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return 0;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    const std::string full = folder + entry->d_name;
    struct stat info;
    // stat follows links, so a link to a folder is skipped like a folder, and a dangling link
    // fails here.
    if (stat(full.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(directory);
  return 0;
}
