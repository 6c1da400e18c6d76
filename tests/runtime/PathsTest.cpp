/*
 * Checks the string and path helpers, the folder listing and the debug log. The first tests are
 * pure calls on literal strings, with both slash and backslash counting as delimiters. The listing
 * and log tests use a fixture that gives each test a temporary folder and removes it afterwards.
 * The log test also redirects the log path and installs a beep observer, both of which outlast the
 * calls that set them, so it resets them at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "runtime/DebugLog.h"
#include "runtime/Paths.h"

namespace {

// The delimiter the Add functions insert, as a string, so the expectations hold whichever
// character kAddedDelimiter is.
const std::string D(1, kAddedDelimiter);

TEST(PathsTest, Comparisons) {
  EXPECT_TRUE(StringEqualsIgnoreCase("a.TXT", "A.txt"));
  EXPECT_TRUE(StringEqualsIgnoreCase("", ""));
  EXPECT_FALSE(StringEqualsIgnoreCase("a", "ab"));
  EXPECT_TRUE(StringEquals("abc", "abc"));
  EXPECT_FALSE(StringEquals("abc", "ABC"));
  // The part looked for comes first and the text to search second; a part longer than the text
  // gives false.
  EXPECT_FALSE(EndsWith("longer than text", "text"));
  EXPECT_TRUE(EndsWith("", "text"));
  EXPECT_FALSE(EndsWith(".txt", "a.TXT"));
  EXPECT_TRUE(EndsWith(".txt", "a.txt"));
  EXPECT_TRUE(StartsWith("", "x"));
  EXPECT_FALSE(StartsWith("xyz", "xy"));
  EXPECT_TRUE(StartsWith("C:", "C:\\dir"));
}

TEST(PathsTest, DelimiterTestsAndEdits) {
  EXPECT_FALSE(HasTrailingDelimiter(""));
  EXPECT_FALSE(HasLeadingDelimiter(""));
  EXPECT_TRUE(HasTrailingDelimiter("C:\\dir/"));
  EXPECT_TRUE(HasLeadingDelimiter("\\x"));
  EXPECT_EQ(AddTrailingDelimiter(""), D);
  EXPECT_EQ(AddLeadingDelimiter(""), D);
  // An existing delimiter of either kind is enough, so no second one is added and the slash is not
  // converted.
  EXPECT_EQ(AddTrailingDelimiter("C:\\dir/"), "C:\\dir/");
  EXPECT_EQ(AddTrailingDelimiter("C:\\dir"), "C:\\dir" + D);
  EXPECT_EQ(AddLeadingDelimiter("x"), D + "x");
  EXPECT_EQ(RemoveLeadingDelimiter("/x"), "x");
  EXPECT_EQ(RemoveLeadingDelimiter("x"), "x");
  EXPECT_EQ(RemoveLeadingDelimiter("\\\\x"), "\\x");  // one only
  EXPECT_EQ(RemoveLeadingDelimiter(""), "");
}

TEST(PathsTest, PartsOfAPath) {
  struct Case {
    const char* path;
    int lastDelimiter;
    const char* directory;
    const char* fileName;
    const char* extension;
  } cases[] = {
      {"C:\\plugins\\effect.dll", 10, "C:\\plugins\\", "effect.dll", ".dll"},
      {"effect.dll", -1, "", "effect.dll", ".dll"},
      {"a/b\\c", 3, "a/b\\", "c", ""},
      {"C:\\dir\\", 6, "C:\\dir\\", "", ""},
      {"archive.tar.gz", -1, "", "archive.tar.gz", ".gz"},
      {"C:\\ver1.2\\readme", 9, "C:\\ver1.2\\", "readme", ".2\\readme"},
      {"name.", -1, "", "name.", "."},
      {"README", -1, "", "README", ""},
      {"", -1, "", "", ""},
  };
  // The directory keeps its last delimiter, so directory and file name joined give the path again.
  // The extension runs from the last dot of the whole path, wherever that is: "C:\\ver1.2\\readme"
  // has no dot in its file name and yields ".2\\readme".
  for (const Case& c : cases) {
    EXPECT_EQ(LastDelimiterPos(c.path), c.lastDelimiter) << c.path;
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.fileName) << c.path;
    EXPECT_EQ(ExtensionPart(c.path), c.extension) << c.path;
  }
}

TEST(PathsTest, ModulePathIsRelativeToTheModuleFolder) {
  const std::string directory = ModuleDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_TRUE(HasTrailingDelimiter(directory));
  EXPECT_EQ(DirectoryPart(ModuleFileName(hInstance)), directory);
  EXPECT_EQ(ModulePath("logo.png"), directory + "logo.png");
  EXPECT_EQ(ModulePath("/logo.png"), directory + "logo.png");
  // One leading delimiter is dropped before joining, so the second backslash stays in the result.
  EXPECT_EQ(ModulePath("\\\\logo.png"), directory + "\\logo.png");
  EXPECT_EQ(ModulePath("/abs/path"), directory + "abs/path");
#ifdef _WIN32
  // GetModuleFileNameA reads a null handle as the program's own module.
  EXPECT_TRUE(EndsWith("runtime_tests.exe", ModuleFileName(nullptr))) << ModuleFileName(nullptr);
#else
  EXPECT_EQ(ModuleFileName(nullptr), "");
#endif
}

class PathsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("trell_paths_" + std::to_string(stamp));
    // create_directory returns false for a folder that already exists, so a clash of time stamps
    // stops the test before it touches foreign files.
    ASSERT_TRUE(std::filesystem::create_directory(path));
    // Assigned only once the folder exists. TearDown runs even after a failed SetUp and then gets
    // an empty path, not somebody else's folder.
    folder = path.string() + "/";
  }
  void TearDown() override {
    std::error_code error;
    // The overload with an error code does not throw, so a failed removal cannot break the
    // teardown.
    std::filesystem::remove_all(folder, error);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next call looks for it.
  void Touch(const std::string& name) { std::ofstream(folder + name) << "x"; }
  std::string folder;
};

TEST_F(PathsFolderTest, ListFilesAppendsPlainFilesOnly) {
  Touch("a.txt");
  Touch("b.png");
  Touch(".hidden");
  ASSERT_TRUE(std::filesystem::create_directory(folder + "sub"));
  std::vector<std::string> names{"kept"};
  EXPECT_EQ(ListFiles(folder, names), 0);
  // Directory order is unspecified, so the new names are sorted; the entry that was there before
  // stays out of the sort to show that it is still first.
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "a.txt", "b.png"}));

  std::vector<std::string> untouched{"x"};
  // A missing folder also returns 0, so the result does not tell it from an empty one.
  EXPECT_EQ(ListFiles(folder + "missing/", untouched), 0);
  EXPECT_EQ(untouched, std::vector<std::string>{"x"});
}

int beeps = 0;
unsigned lastFrequency = 0;
unsigned lastDuration = 0;
void CountBeep(unsigned frequency, unsigned duration) {
  ++beeps;
  lastFrequency = frequency;
  lastDuration = duration;
}

TEST_F(PathsFolderTest, DebugLogAppendsLinesAndBeepsOnlyWhenWritten) {
  os::SetBeepObserver(CountBeep);
  // The counter is a global and keeps its value between tests run in one process.
  beeps = 0;
  const std::string log = folder + "fenk.log.txt";
  SetDebugLogPathForTesting(log.c_str());
  DebugLog("Unable to load: /x/logo.png");
  DebugLog("second");
  // Binary mode shows the line ends as they are on disk; a text mode read on Windows would hide
  // the carriage returns.
  std::ifstream in(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#ifdef _WIN32
  EXPECT_EQ(text, "Unable to load: /x/logo.png\r\nsecond\r\n");  // text mode
#else
  EXPECT_EQ(text, "Unable to load: /x/logo.png\nsecond\n");
#endif
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(lastFrequency, 2000u);
  EXPECT_EQ(lastDuration, 200u);

  SetDebugLogPathForTesting((folder + "missing/fenk.log.txt").c_str());
  DebugLog("lost");
  EXPECT_EQ(beeps, 2);  // unwritable: no beep

  // The override names a file in this test's folder, which TearDown is about to remove, so it must
  // not stay set for later tests.
  SetDebugLogPathForTesting(nullptr);
  os::SetBeepObserver(nullptr);
}

}  // namespace
