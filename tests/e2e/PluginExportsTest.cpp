// The Linux plug-in file exports its entry points and nothing else (the
// Windows DLL's export table is read from its file by CheckWindowsDll.cmake).
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  const std::string command = std::string(NM_PROGRAM) + " -D --defined-only '" + library + "' 2>/dev/null";
  std::set<std::string> names;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(PluginExports, ExactlyTheThreeEntryPointsAreExported) {
  const std::set<std::string> exported = DefinedDynamicSymbols(TRELL_PLUGIN_PATH);
  ASSERT_FALSE(exported.empty()) << "nm found no symbols in " << TRELL_PLUGIN_PATH;
  EXPECT_EQ(exported, (std::set<std::string>{"MAIN", "VSTPluginMain", "main"}));
}

}  // namespace
