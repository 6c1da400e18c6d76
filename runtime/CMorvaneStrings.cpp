/*
 * Looks up numbered strings and file names, with ResolveName preferring the file name.
 */
#include "runtime/CMorvaneStrings.h"

std::string& CMorvaneStrings::GetString(int key) {
  std::string& entry = Strings[key];
  // Counted after the lookup above, which may have just inserted the key.
  StringCount = static_cast<double>(Strings.size());
  return entry;
}

std::string& CMorvaneStrings::ResolveName(int index) {
  const auto found = FileNames.find(index);
  if (found != FileNames.end()) return found->second;
  return GetString(index);
}

void CMorvaneStrings::SetFileName(int index, const std::string& name) { FileNames[index] = name; }

void CMorvaneStrings::ClearStrings() {
  Strings.clear();
  StringCount = 0.0;
}
