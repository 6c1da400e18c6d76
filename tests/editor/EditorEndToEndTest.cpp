// The built plug-in file's editor through the test host, as a DAW shows it:
// a real window (on the X server, or a Windows host window of the test's
// own) whose pixels must be the logo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/editor/ImagePixels.h"
#include "tools/plughost/PlugHost.h"
#ifdef _WIN32
#include "tests/editor/Win32Session.h"
#else
#include <unistd.h>

#include "tests/editor/XSession.h"
#include "tools/plughost/Commands.h"
#include "tools/plughost/EditorSnapshot.h"
// After gtest: X.h defines None, which gtest uses as a name.
#include <X11/Xlib.h>
#endif

namespace {

// How many pixels differ from the logo artwork.
int PixelsUnlikeTheLogo(const std::vector<uint32_t>& pixels) {
  return trelltest::PixelsUnlikeImage(pixels, TRELL_LOGO_PNG);
}

// Gives each test its own loaded plug-in, brought up in a host's order: open, then sample rate and
// block size, then resume. The editor is therefore tested while the effect is switched on.
class EditorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = plughost::Plugin::Load(TRELL_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    plugin->open();
    plugin->setSampleRate(44100.0f);
    plugin->setBlockSize(512);
    plugin->resume();
  }
  void TearDown() override {
    // TearDown also runs after a failed load in SetUp, when there is nothing to suspend or close.
    if (plugin != nullptr) {
      plugin->suspend();
      plugin->close();
    }
  }
  std::unique_ptr<plughost::Plugin> plugin;
};

TEST_F(EditorEndToEnd, TheHostSeesA200By200Editor) {
  // The VST flags for an editor (0x1), replacing (0x10), program chunks (0x20) and double
  // replacing (0x1000). The exact comparison also catches a flag too many.
  EXPECT_EQ(plugin->effect()->flags, 0x1031);
  ERect rect{};
  // Asked before the editor is opened, as a host needs the size to make the parent window.
  ASSERT_TRUE(plugin->editorRect(&rect));
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.bottom, 200);
  EXPECT_EQ(rect.right, 200);
}

#ifdef _WIN32
TEST_F(EditorEndToEnd, TheWindowShowsTheLogoEveryTimeItIsOpened) {
  trelltest::HostWindow host(200, 200);
  ASSERT_TRUE(host.ok());
  for (int opening = 0; opening < 2; ++opening) {
    ASSERT_TRUE(plugin->editorOpen(host.parent()));
    ASSERT_EQ(host.childCount(), 1);
    std::vector<uint32_t> pixels;
    // Painting happens during idle calls, so the picture is polled. The comparison runs only after
    // a successful capture, and the last picture taken supplies the count in the message.
    EXPECT_TRUE(trelltest::IdleUntil([this] { plugin->editorIdle(); },
                                     [&] { return host.capture(&pixels) && PixelsUnlikeTheLogo(pixels) == 0; }))
        << "opening " << opening << ": " << PixelsUnlikeTheLogo(pixels) << " pixels differ";
    plugin->editorClose();
    // The child window must be gone here, or the next opening would find two.
    EXPECT_EQ(host.childCount(), 0);
  }
}

TEST_F(EditorEndToEnd, ParentsThatAreNoWindowsAreRefused) {
  EXPECT_FALSE(plugin->editorOpen(nullptr));
  EXPECT_FALSE(plugin->editorOpen(reinterpret_cast<void*>(0x400001)));
  // After a refused open, idle and close must still be harmless, since a host may call them
  // anyway.
  plugin->editorIdle();
  plugin->editorClose();
}
#else
TEST_F(EditorEndToEnd, TheWindowShowsTheLogoEveryTimeItIsOpened) {
  if (!trelltest::HaveDisplay()) GTEST_SKIP() << "no X display";
  trelltest::XDisplayLock lock;
  // The second round shows that closing left nothing behind that spoils a new opening.
  for (int opening = 0; opening < 2; ++opening) {
    plughost::EditorPicture picture;
    std::string error;
    ASSERT_TRUE(plughost::SnapshotEditor(*plugin, &picture, &error)) << error;
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 200);
    EXPECT_EQ(PixelsUnlikeTheLogo(picture.pixels), 0) << "opening " << opening;
  }
}

TEST_F(EditorEndToEnd, WithoutADisplayTheEditorRefusesToOpen) {
  const char* display = std::getenv("DISPLAY");
  // A copy, because setenv may invalidate the string getenv returned.
  const std::string saved = display != nullptr ? display : "";
  setenv("DISPLAY", ":9876", 1);
  // Not an ASSERT: returning here would leave the false DISPLAY in place for later tests in this
  // process.
  EXPECT_FALSE(plugin->editorOpen(reinterpret_cast<void*>(0x400001)));
  plugin->editorIdle();
  plugin->editorClose();
  if (display != nullptr) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    // DISPLAY was not set before, and an empty value would not be the same as none.
    unsetenv("DISPLAY");
  }
}

TEST(EditorCommand, SnapshotWritesTheWindowAsPng) {
  if (!trelltest::HaveDisplay()) GTEST_SKIP() << "no X display";
  trelltest::XDisplayLock lock;
  // An array and not a pointer to a literal, because mkdtemp writes into it.
  char pattern[] = "/tmp/trell-snapshot-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string png = std::string(pattern) + "/editor.png";
  std::ostringstream out, err;
  ASSERT_EQ(plughost::RunCommandLine({"editor", TRELL_PLUGIN_PATH, "--snapshot", png}, out, err), 0)
      << err.str();
  EXPECT_EQ(out.str(), "wrote " + png + " (200 x 200)\n");
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(trelltest::ReadImagePixels(png.c_str(), &pixels));
  EXPECT_EQ(PixelsUnlikeTheLogo(pixels), 0);
  // The picture goes first, since rmdir refuses a folder that still has entries.
  std::remove(png.c_str());
  rmdir(pattern);
}

TEST(EditorWindowCapture, AWindowThatIsNotViewableGivesNoPictureAndTheHostGoesOn) {
  if (!trelltest::HaveDisplay()) GTEST_SKIP() << "no X display";
  trelltest::XDisplayLock lock;
  std::string error;
  plughost::EditorWindow window(50, 40, &error);
  ASSERT_TRUE(window.ok()) << error;
  std::vector<uint32_t> pixels;
  // A capture that works while the window is mapped shows that the later refusal comes from the
  // unmapping.
  ASSERT_TRUE(window.capture(&pixels));
  EXPECT_TRUE(window.showsOnlyBackground(pixels));
  // X answers a request for an unmapped window's pixels with an error, and Xlib's default handler
  // ends the process on one. The capture must return false instead.
  XUnmapWindow(static_cast<Display*>(window.display()), window.windowId());
  EXPECT_FALSE(window.capture(&pixels));
}

// Exit code 2 stands for a command line that makes no sense: no snapshot option, an option without
// its file name, or two plug-ins. The last call is well formed but its plug-in cannot be loaded,
// which gives 1.
TEST(EditorCommand, UsageMistakesAnswerTwo) {
  EXPECT_NE(std::string(plughost::UsageText()).find("plughost editor PLUGIN --snapshot OUT.png"), std::string::npos);
  std::ostringstream out, err;
  EXPECT_EQ(plughost::RunCommandLine({"editor", TRELL_PLUGIN_PATH}, out, err), 2);
  EXPECT_EQ(plughost::RunCommandLine({"editor", "--snapshot"}, out, err), 2);
  EXPECT_EQ(plughost::RunCommandLine({"editor", "a.so", "b.so", "--snapshot", "x.png"}, out, err), 2);
  EXPECT_EQ(plughost::RunCommandLine({"editor", "/no/such/plugin.so", "--snapshot", "x.png"}, out, err), 1);
}

#endif

}  // namespace
