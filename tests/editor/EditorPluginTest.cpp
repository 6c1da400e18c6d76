// The whole plug-in made inside the test program, its editor open in a host
// window of the test's own as a DAW shows it (on the X server, skipped
// without one, or a Windows host window): mouse input as the runtime holds it
// afterwards and repaints at the effect's rate; on Windows also the logo on
// the screen, reopening, and two instances side by side (on Linux the
// end-to-end test sees the logo through the test host, and two host windows
// would wait on each other's hold on the display).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/editor/HostSession.h"
#include "tests/editor/ImagePixels.h"
#include "tests/editor/InProcessPlugin.h"

namespace {

// One instance with its host window.
struct Instance {
  Instance() : host(200, 200) { plugin.start(); }
#ifdef _WIN32
  // With the host window at x on the screen, beside another's.
  explicit Instance(int x) : host(200, 200, x, 40) { plugin.start(); }
#endif
  ~Instance() {
    if (plugin.shell != nullptr) plugin.dispatch(effEditClose);
  }
  bool open() { return plugin.dispatch(effEditOpen, 0, 0, host.parent()) == 1; }
  void idle() { plugin.dispatch(effEditIdle); }
  // Idles until the window shows the logo; false when it never does.
  bool showsTheLogo() {
    std::vector<uint32_t> pixels;
    return trelltest::IdleUntil([this] { idle(); }, [&] {
      return host.capture(&pixels) && trelltest::PixelsUnlikeImage(pixels, TRELL_LOGO_PNG) == 0;
    });
  }

  trelltest::InProcessPlugin plugin;
  trelltest::HostSession host;
};

class EditorPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!trelltest::HaveDisplay()) GTEST_SKIP() << "no X display";
    first = std::make_unique<Instance>();
    ASSERT_NE(first->plugin.shell, nullptr);
    ASSERT_TRUE(first->host.ok()) << first->host.problem();
    ASSERT_TRUE(first->open());
  }
  bool idleUntil(const std::function<bool()>& done) {
    return trelltest::IdleUntil([this] { first->idle(); }, done);
  }

  std::unique_ptr<Instance> first;
};

TEST_F(EditorPlugin, PressMoveAndReleaseReachTheRuntime) {
  TMorvaneEffect* runtime = first->plugin.runtime;
  trelltest::HostSession& host = first->host;
  runtime->RedrawRate = 12.0;
  host.moveTo(40, 70);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseX == 40.0; }));
  EXPECT_EQ(runtime->RedrawRate, 30.0);  // any mouse event raises it to 30

  host.shift(true);
  host.button(1, true);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseButtons != 0.0; }));
  EXPECT_EQ(runtime->MouseButtons, 9.0);  // left 1 + shift 8
  EXPECT_EQ(runtime->MouseX, 40.0);
  EXPECT_EQ(runtime->MouseY, 70.0);

  host.shift(false);
  host.moveTo(120, 30);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseX == 120.0; }));
  EXPECT_EQ(runtime->MouseY, 30.0);
  EXPECT_EQ(runtime->MouseButtons, 9.0);  // still the press's flags

  host.button(1, false);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseButtons == 0.0; }));
  EXPECT_EQ(runtime->MouseX, 120.0);
}

TEST_F(EditorPlugin, IdleRequestsRepaintsAtTheEffectsRate) {
  TMorvaneEffect* runtime = first->plugin.runtime;
  ASSERT_EQ(runtime->RedrawRate, 30.0);  // set by the initialisation section
  const int32_t before = runtime->LastRedrawTime;
  ASSERT_TRUE(idleUntil([runtime, before] { return runtime->LastRedrawTime != before; }));
  // The effect's view size comes from its first paint.
  ASSERT_TRUE(idleUntil([runtime] { return runtime->ViewWidth == 200.0; }));
  EXPECT_EQ(runtime->ViewHeight, 200.0);
}

#ifdef _WIN32
TEST_F(EditorPlugin, TheWindowShowsTheLogoEveryTimeItIsOpened) {
  EXPECT_TRUE(first->showsTheLogo());
  first->plugin.dispatch(effEditClose);
  EXPECT_EQ(first->host.childCount(), 0);
  ASSERT_TRUE(first->open());
  EXPECT_TRUE(first->showsTheLogo());
}

TEST_F(EditorPlugin, TwoInstancesWithOpenEditorsEachKeepTheirOwn) {
  Instance second(260);
  ASSERT_NE(second.plugin.shell, nullptr);
  ASSERT_TRUE(second.open());
  EXPECT_TRUE(first->showsTheLogo());
  EXPECT_TRUE(second.showsTheLogo());

  TMorvaneEffect* firstRuntime = first->plugin.runtime;
  TMorvaneEffect* secondRuntime = second.plugin.runtime;
  second.host.moveTo(33, 44);
  second.host.button(1, true);
  ASSERT_TRUE(idleUntil([secondRuntime] { return secondRuntime->MouseButtons == 1.0; }));
  EXPECT_EQ(secondRuntime->MouseX, 33.0);
  EXPECT_EQ(firstRuntime->MouseButtons, 0.0);
  second.host.button(1, false);
  ASSERT_TRUE(idleUntil([secondRuntime] { return secondRuntime->MouseButtons == 0.0; }));

  // The first goes; the second paints and hears the mouse as before.
  first->plugin.dispatch(effEditClose);
  second.host.moveTo(150, 160);
  ASSERT_TRUE(trelltest::IdleUntil([&] { second.idle(); }, [secondRuntime] { return secondRuntime->MouseX == 150.0; }));
  ASSERT_EQ(Trell_InvalidateEditor(second.plugin.shell), 1);
  EXPECT_TRUE(second.showsTheLogo());
  ASSERT_TRUE(first->open());
  EXPECT_TRUE(first->showsTheLogo());
}
#endif

}  // namespace
