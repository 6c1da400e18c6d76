// The logo as the whole plug-in paints it, from each of its sources: the
// embedded resource, the file beside the plug-in file, or neither (one
// debug-log line). The program is built once per source, each copy in a
// folder of its own, since the plug-in file here is the test program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/os/OsServices.h"
#include "runtime/DebugLog.h"
#include "shell/CTrellView.h"
#include "tests/editor/InProcessPlugin.h"

#ifndef LOGO_SOURCE
#error "LOGO_SOURCE names where the logo comes from"
#endif
#define LOGO_FROM_RESOURCE 0
#define LOGO_FROM_FILE 1
#define LOGO_NOWHERE 2

namespace {

int beeps = 0;
void CountBeep(unsigned frequency, unsigned duration) {
  if (frequency == 2000 && duration == 200) ++beeps;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Logo : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    logPath = (std::filesystem::temp_directory_path() /
               ("trell-log-" + std::to_string(stamp) + "-" + std::to_string(counter++)))
                  .string();
    ASSERT_TRUE(std::ofstream(logPath).good());
    SetDebugLogPathForTesting(logPath.c_str());
    beeps = 0;
    os::SetBeepObserver(&CountBeep);
    plugin.start();
    canvas = new VSTGUI::CBitmap(200, 200);
    canvas->fill(VSTGUI::CColor{0, 0, 0, 255});  // as the frame's back buffer starts
  }
  void TearDown() override {
    canvas->forget();
    os::SetBeepObserver(nullptr);
    SetDebugLogPathForTesting(nullptr);
    std::remove(logPath.c_str());
  }
  // One paint of the editor's view, as the frame does it on an Expose.
  void paint() {
    CTrellView view(VSTGUI::CRect(0, 0, 200, 200), plugin.shell);
    VSTGUI::CDrawContext context(canvas);
    view.draw(&context);
  }
  int pixelsUnlikeTheLogo() {
    VSTGUI::CBitmap* logo = VSTGUI::CBitmap::fromFile(TRELL_LOGO_PNG);
    EXPECT_NE(logo, nullptr);
    if (logo == nullptr) return -1;
    int differing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) differing += canvas->getPixel(x, y) != logo->getPixel(x, y);
    logo->forget();
    return differing;
  }
  std::string logoBesideThePlugin() {
    const std::string self = os::ModuleFileNameOf(hInstance);
#ifdef _WIN32
    const char* const delimiters = "/\\";
#else
    const char* const delimiters = "/";  // a backslash is a file-name character there
#endif
    return self.substr(0, self.find_last_of(delimiters) + 1) + "KESTRAVON-triangle_logo_2012.PNG";
  }

  trelltest::InProcessPlugin plugin;
  VSTGUI::CBitmap* canvas = nullptr;
  std::string logPath;
};

#if LOGO_SOURCE == LOGO_FROM_RESOURCE || LOGO_SOURCE == LOGO_FROM_FILE
TEST_F(Logo, EveryPaintShowsTheLogoAndNothingIsLogged) {
  ASSERT_NE(plugin.shell, nullptr);
  paint();
  EXPECT_EQ(pixelsUnlikeTheLogo(), 0);
  const ImageRecord& logo = plugin.runtime->Images[0];
  EXPECT_EQ(logo.Width, 200.0);
  EXPECT_EQ(logo.Height, 200.0);
#if LOGO_SOURCE == LOGO_FROM_RESOURCE
  EXPECT_EQ(Trell_ImageGetNoAlpha(logo.Handle), 0);
#else
  EXPECT_EQ(Trell_ImageGetNoAlpha(logo.Handle), 1);  // the file's copy
#endif
  canvas->fill(VSTGUI::CColor{0, 0, 0, 255});
  paint();
  EXPECT_EQ(pixelsUnlikeTheLogo(), 0);
  EXPECT_EQ(ReadAll(logPath), "");
  EXPECT_EQ(beeps, 0);
}
#else
TEST_F(Logo, WithNeitherResourceNorFileOneLineIsLoggedOnce) {
  ASSERT_NE(plugin.shell, nullptr);
  for (int i = 0; i < 3; ++i) paint();
  EXPECT_EQ(ReadAll(logPath), "Unable to load: " + logoBesideThePlugin() + "\n");
  EXPECT_EQ(beeps, 1);
  // The error marker has an empty rectangle: the view keeps what it had.
  EXPECT_EQ(canvas->getPixel(100, 100), (VSTGUI::CColor{0, 0, 0, 255}));
  EXPECT_EQ(plugin.runtime->Images[0].Width, 0.0);
}
#endif

}  // namespace
