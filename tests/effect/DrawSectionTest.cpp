/*
 * Paints the effect against a scripted shell that records drawing calls as text, then checks those
 * texts, their order and the view variables. The rig has already opened the effect, so the font
 * name is registered before DoDraw needs it. The fake images are shared state and are reset before
 * each test.
 */
#include <gtest/gtest.h>

#include "runtime/DebugLog.h"
#include "tests/effect/EffectRig.h"

namespace {

struct DrawSectionTest : ::testing::Test {
  EffectRig rig;
  TMorvaneEffect& e = *rig.effect;
  void SetUp() override { ResetFakeImages(); }
};

TEST_F(DrawSectionTest, NormalPaintSizesSelectsTheFontAndDrawsTheLogo) {
  e.PenX = 5.0;
  e.DoDraw();
  EXPECT_EQ(e.ViewWidth, 200.0);
  EXPECT_EQ(e.ViewHeight, 200.0);
  EXPECT_EQ(rig.shell.calls, (std::vector<std::string>{"SetFont Courier New 11 0", "ImageDraw 0 0 200 200 0 0"}));
  // The record keeps the fractional size, although the shell was asked for 11.
  EXPECT_EQ(e.Fonts.at(0).Size, 11.049999999999999);
  EXPECT_EQ(e.PenX, 0.0);
  EXPECT_EQ(e.PenY, 0.0);
  rig.shell.calls.clear();
  e.DoDraw();  // later paints reuse the image
  EXPECT_EQ(FakeImages().created, 1);
}

TEST_F(DrawSectionTest, ClearColourFillsTheBackgroundFirst) {
  // Red sits in the lowest byte and any fraction is dropped: 513 is 2 * 256 + 1, so red 1, green
  // 2, blue 0.
  struct Case {
    double colour;
    const char* fill;
  } cases[] = {{513.0, "SetFillColor 1 2 0 255"},
               {-1.0, "SetFillColor 255 255 255 255"},
               {0.5, "SetFillColor 0 0 0 255"},
               {0x123456 + 0.9, "SetFillColor 86 52 18 255"}};
  for (const Case& c : cases) {
    rig.shell.calls.clear();
    e.ClearColor = c.colour;
    e.DoDraw();
    ASSERT_GE(rig.shell.calls.size(), 4u);
    EXPECT_EQ(rig.shell.calls[0], c.fill) << c.colour;
    EXPECT_EQ(rig.shell.calls[1], "SetDrawMode 0");
    EXPECT_EQ(rig.shell.calls[2], "DrawRect 0 0 200 200 1");
    EXPECT_EQ(rig.shell.calls[3], "SetFont Courier New 11 0");
  }
}

TEST_F(DrawSectionTest, NoEditorKeepsTheViewSize) {
  e.ViewWidth = 17.0;
  rig.shell.hasEditor = false;
  e.DoDraw();
  EXPECT_EQ(e.ViewWidth, 17.0);
}

TEST_F(DrawSectionTest, MissingLogoStillSelectsTheFontAndDrawsAnEmptyMarker) {
  FakeImages().resourceLoads = false;
  FakeImages().fileLoads = false;
  // A log path in a missing folder keeps this paint from leaving a log file behind.
  SetDebugLogPathForTesting("/nonexistent-folder/fenk.log.txt");
  e.DoDraw();
  SetDebugLogPathForTesting(nullptr);
  EXPECT_TRUE(rig.shell.Called("SetFont Courier New 11 0"));
  EXPECT_TRUE(rig.shell.Called("DrawRect 0 0 0 0 1"));
  EXPECT_TRUE(rig.shell.Called("DrawString ERROR 0 0 0 0 0 1"));
}

}  // namespace
