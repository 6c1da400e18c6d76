// The effect's numbered strings and its file names by index.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runtime/CMorvaneDescription.h"

class CMorvaneStrings : public CMorvaneDescription {
 public:
  // The entry `key` of Strings, inserted empty when absent; refreshes StringCount.
  std::string& GetString(int key);
  // The file name of `index` when there is one, otherwise GetString(index).
  std::string& ResolveName(int index);
  void SetFileName(int index, const std::string& name);
  // Empties Strings (FileNames keeps its entries).
  void ClearStrings();

  std::map<int32_t, std::string> Strings;
  std::map<int32_t, std::string> FileNames;
  double StringCount = 0.0;

 protected:
  ~CMorvaneStrings() = default;
};
