// The plug-in file exports its entry points and nothing else.
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

#if defined(TRELL_PLUGIN_PATH) && !defined(_WIN32)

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

TEST(PluginExports, OnlyTheEntryPointsAreExported) {
  const std::set<std::string> allowed = {"VSTPluginMain", "main", "MAIN"};
  const std::set<std::string> exported = DefinedDynamicSymbols(TRELL_PLUGIN_PATH);
  ASSERT_FALSE(exported.empty()) << "nm found no symbols in " << TRELL_PLUGIN_PATH;
  for (const std::string& name : exported) EXPECT_EQ(allowed.count(name), 1u) << "also exported: " << name;
}

#endif

}  // namespace
