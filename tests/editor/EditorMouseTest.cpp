// Mouse input that a user gives in the opened editor, sent with the XTest
// extension, as the whole plug-in's runtime holds it afterwards.
#include <gtest/gtest.h>

#include "tests/editor/InProcessPlugin.h"
#include "tests/editor/XSession.h"

namespace {

class EditorMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!trelltest::HaveDisplay()) GTEST_SKIP() << "no X display";
    ASSERT_NE(plugin.shell, nullptr);
    plugin.start();
    session = std::make_unique<trelltest::XSession>(200, 200);
    ASSERT_TRUE(session->ok()) << session->problem();
    ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, session->parent()), 1);
  }
  void TearDown() override {
    if (plugin.shell != nullptr) plugin.dispatch(effEditClose);
  }
  bool idleUntil(const std::function<bool()>& done) {
    return trelltest::IdleUntil([this] { plugin.dispatch(effEditIdle); }, done);
  }

  trelltest::InProcessPlugin plugin;
  std::unique_ptr<trelltest::XSession> session;
};

TEST_F(EditorMouse, PressMoveAndReleaseReachTheRuntime) {
  TMorvaneEffect* runtime = plugin.runtime;
  runtime->RedrawRate = 12.0;
  session->moveTo(40, 70);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseX == 40.0; }));
  EXPECT_EQ(runtime->RedrawRate, 30.0);  // any mouse event raises it to 30

  session->shift(true);
  session->button(1, true);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseButtons != 0.0; }));
  EXPECT_EQ(runtime->MouseButtons, 9.0);  // left 1 + shift 8
  EXPECT_EQ(runtime->MouseX, 40.0);
  EXPECT_EQ(runtime->MouseY, 70.0);

  session->shift(false);
  session->moveTo(120, 30);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseX == 120.0; }));
  EXPECT_EQ(runtime->MouseY, 30.0);
  EXPECT_EQ(runtime->MouseButtons, 9.0);  // still the press's flags

  session->button(1, false);
  ASSERT_TRUE(idleUntil([runtime] { return runtime->MouseButtons == 0.0; }));
  EXPECT_EQ(runtime->MouseX, 120.0);
}

TEST_F(EditorMouse, IdleRequestsRepaintsAtTheEffectsRate) {
  TMorvaneEffect* runtime = plugin.runtime;
  ASSERT_EQ(runtime->RedrawRate, 30.0);  // set by the initialisation section
  const int32_t before = runtime->LastRedrawTime;
  ASSERT_TRUE(idleUntil([runtime, before] { return runtime->LastRedrawTime != before; }));
  // The effect's view size comes from its first paint.
  ASSERT_TRUE(idleUntil([runtime] { return runtime->ViewWidth == 200.0; }));
  EXPECT_EQ(runtime->ViewHeight, 200.0);
}

}  // namespace
