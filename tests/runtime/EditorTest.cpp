/*
 * Checks idle redraws, mouse input, fonts and image drawing of an effect object that talks to a
 * fake shell. The fixture installs a clock the tests can set and resets the process-wide image
 * script, which would otherwise carry over from an earlier test. A test calls a handler or an
 * effect method, then reads the effect's fields and the text lines the shell recorded. Answers for
 * image loading must be set before the first GetImage or DrawImage for an index, because a loaded
 * image is kept.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gui/GuiEnums.h"
#include "platform/os/OsServices.h"
#include "runtime/DebugLog.h"
#include "runtime/Paths.h"
#include "runtime/TrellHandlers.h"
#include "tests/runtime/TestEffect.h"

namespace {

int32_t fakeMilliseconds = 0;
int32_t FakeClock() { return fakeMilliseconds; }

struct EditorTest : ::testing::Test {
  TestRig rig;
  TestEffect& e = *rig.effect;
  void SetUp() override {
    fakeMilliseconds = 0;
    os::SetClockSource(FakeClock);
    ResetFakeImages();
  }
  void TearDown() override { os::SetClockSource(nullptr); }
  // Sets the clock, runs one idle call and returns how many redraws that call alone requested, as
  // the difference in the shell's running count.
  int IdleAt(int32_t now) {
    fakeMilliseconds = now;
    const int before = rig.shell.invalidateCount;
    OnEditorIdle(&rig.shell);
    return rig.shell.invalidateCount - before;
  }
};

// The elapsed time must exceed 1000 / rate milliseconds: at 30 per second the limit is 33.3, so 33
// ms is too early and 34 is enough, while at 0.5 exactly 2000 ms still waits. A rate of zero or
// below requests nothing. The last case crosses the wrap of the 32-bit clock, where the elapsed
// time is 41 ms.
TEST_F(EditorTest, IdleRequestsARedrawOnlyAfterTheRedrawInterval) {
  struct Case {
    double rate;
    int32_t last, now;
    int requests;
  } cases[] = {{30.0, 1000, 1033, 0}, {30.0, 1000, 1034, 1}, {0.5, 0, 2000, 0}, {0.5, 0, 2001, 1},
               {1.0, 0, 1001, 1},     {1.0, 0, 1000, 0},     {2000.0, 5, 6, 1}, {2000.0, 5, 5, 0},
               {0.0, 0, 100000, 0},   {-5.0, 0, 100000, 0},  {30.0, INT32_MAX, INT32_MIN + 40, 1}};
  for (const Case& c : cases) {
    e.RedrawRate = c.rate;
    e.LastRedrawTime = c.last;
    EXPECT_EQ(IdleAt(c.now), c.requests) << c.rate << " " << c.last << " " << c.now;
    // The stored time moves only with a request; otherwise the idle calls in between would keep
    // postponing the redraw.
    EXPECT_EQ(e.LastRedrawTime, c.requests ? c.now : c.last);
  }
}

// The flags add up: left is 1 and shift is 8, giving 9, and right with middle gives 66. Double
// click, the fourth and fifth buttons, the Apple key and unknown bits add nothing.
TEST_F(EditorTest, MouseDownMapsButtonBits) {
  using namespace VSTGUI;
  struct Case {
    int buttons;
    double flags;
  } cases[] = {{kLButton | kShift, 9},
               {kLButton | kDoubleClick, 1},
               {kRButton | kMButton, 66},
               {kLButton | kControl | kShift | kAlt, 29},
               {kButton4, 0},
               {kButton5 | kApple | (1 << 20), 0}};
  for (const Case& c : cases) {
    OnMouseDown(&rig.shell, 3.0, -4.0, c.buttons);
    EXPECT_EQ(e.MouseButtons, c.flags) << c.buttons;
  }
  EXPECT_EQ(e.MouseX, 3.0);
  EXPECT_EQ(e.MouseY, -4.0);
}

// A release clears all buttons whatever its argument says, and a move ignores its button argument,
// so the left button passed with the last move does not set the flag again. Positions outside the
// editor are stored unclamped.
TEST_F(EditorTest, ReleaseClearsButtonsAndMoveKeepsThem) {
  OnMouseDown(&rig.shell, 1.0, 1.0, VSTGUI::kLButton);
  OnMouseMoved(&rig.shell, -20.0, 300.0, 0);
  EXPECT_EQ(e.MouseButtons, 1.0);
  EXPECT_EQ(e.MouseX, -20.0);
  OnMouseUp(&rig.shell, 5.0, 6.0, VSTGUI::kLButton | VSTGUI::kRButton);
  EXPECT_EQ(e.MouseButtons, 0.0);
  OnMouseMoved(&rig.shell, 7.0, 8.0, VSTGUI::kLButton);
  EXPECT_EQ(e.MouseButtons, 0.0);
  EXPECT_EQ(e.MouseY, 8.0);
}

// Thirty is a floor and not a fixed value: 12 is raised to 30, but 45 stays.
TEST_F(EditorTest, MouseEventsRaiseTheRedrawRateToThirty) {
  struct Case {
    double before, after;
  } cases[] = {{0.0, 30.0}, {12.0, 30.0}, {30.0, 30.0}, {45.0, 45.0}};
  for (const Case& c : cases) {
    for (auto handler : {OnMouseDown, OnMouseUp, OnMouseMoved}) {
      e.RedrawRate = c.before;
      handler(&rig.shell, 0.0, 0.0, 0);
      EXPECT_EQ(e.RedrawRate, c.after) << c.before;
    }
  }
}

// The record keeps the size times 0.85 as a double, while the shell gets it cut toward zero: 13
// gives 11.05 and then 11, and -10 gives -8.5 and then -8. When the shell answers 0, verdana is
// tried once with the same size and style, and a second refusal ends the attempts. An infinite
// size becomes 0.
TEST_F(EditorTest, SetFontStoresScaledSizeAndFallsBackToVerdana) {
  e.SetFont(0, "Courier New", 13.0, 0);
  const FontRecord& font = e.Fonts.at(0);
  EXPECT_EQ(font.Face, "Courier New");
  EXPECT_EQ(font.Size, 11.049999999999999);
  EXPECT_EQ(e.TextHeight, 12.999999999999998);
  EXPECT_EQ(rig.shell.calls, std::vector<std::string>{"SetFont Courier New 11 0"});

  rig.shell.calls.clear();
  rig.shell.setFontAnswer = 0;
  e.SetFont(1, "Nope", -10.0, 2);
  EXPECT_EQ(e.Fonts.at(1).Size, -8.5);
  EXPECT_EQ(rig.shell.calls, (std::vector<std::string>{"SetFont Nope -8 2", "SetFont verdana -8 2"}));

  rig.shell.calls.clear();
  e.SetFont(2, "Inf", INFINITY, 0);
  EXPECT_EQ(e.Fonts.at(2).Size, 0.0);
  EXPECT_EQ(e.TextHeight, 0.0);
  EXPECT_EQ(rig.shell.calls.front(), "SetFont Inf 0 0");
}

TEST_F(EditorTest, ImageComesFromTheResourceFirst) {
  e.SetFileName(0, "logo.png");
  const ImageRecord& image = e.GetImage(0);
  EXPECT_NE(image.Handle, nullptr);
  EXPECT_EQ(image.Width, 200.0);
  EXPECT_EQ(FakeImages().calls, std::vector<std::string>{"LoadResource 0"});
  e.PenX = 0.0;
  e.PenY = 0.0;
  e.DrawImage(0);
  EXPECT_EQ(rig.shell.calls, std::vector<std::string>{"ImageDraw 0 0 200 200 0 0"});
  EXPECT_EQ(FakeImages().created, 1);  // never reloaded
}

// The failed resource load and the file load use separate handles, so the first one has to be
// freed.
TEST_F(EditorTest, ImageFallsBackToTheFileBesideThePlugin) {
  FakeImages().resourceLoads = false;
  e.SetFileName(3, "logo.png");
  const ImageRecord& image = e.GetImage(3);
  EXPECT_EQ(image.Height, 200.0);
  EXPECT_EQ(FakeImages().calls, (std::vector<std::string>{"LoadResource 3", "LoadFile " + ModulePath("logo.png")}));
  EXPECT_EQ(FakeImages().freed, 1);  // the handle of the failed resource load
}

int beeps = 0;
void CountBeep(unsigned, unsigned) { ++beeps; }

// Three paints of an image that can't be loaded give one log line and one beep, but a marker each
// time. With no size known, the marker's rectangle shrinks to the pen position, 10 20 10 20.
TEST_F(EditorTest, FailedImageIsLoggedOnceAndDrawsTheErrorMarker) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("trell_editor_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string log = (folder / "fenk.log.txt").string();
  SetDebugLogPathForTesting(log.c_str());
  os::SetBeepObserver(CountBeep);
  beeps = 0;
  FakeImages().resourceLoads = false;
  FakeImages().fileLoads = false;
  e.SetFileName(0, "KESTRAVON-triangle_logo_2012.PNG");
  e.PenX = 10.0;
  e.PenY = 20.0;
  for (int paint = 0; paint < 3; ++paint) e.DrawImage(0);
  std::ifstream in(log);  // text mode: one line, whatever the platform's line end
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Unable to load: " + ModulePath("KESTRAVON-triangle_logo_2012.PNG") + "\n");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(rig.shell.CountOf("DrawString ERROR 10 20 10 20 0 1"), 3);
  EXPECT_TRUE(rig.shell.Called("SetFillColor 255 0 0 255"));
  EXPECT_TRUE(rig.shell.Called("DrawRect 10 20 10 20 1"));
  EXPECT_TRUE(rig.shell.Called("SetFontColor 255 255 0 255"));
  SetDebugLogPathForTesting(nullptr);
  os::SetBeepObserver(nullptr);
  // Windows refuses to delete a file that is still open, so the stream is closed before the folder
  // goes.
  in.close();
  std::filesystem::remove_all(folder);
}

TEST_F(EditorTest, ImageWithoutFileNameIsNeverLoaded) {
  const ImageRecord& image = e.GetImage(5);
  EXPECT_EQ(image.Handle, nullptr);
  EXPECT_EQ(FakeImages().created, 0);
  e.DrawImage(5);
  EXPECT_TRUE(rig.shell.Called("DrawString ERROR 0 0 0 0 0 1"));
}

// Here the image did load, so its size is known and the marker covers 200 by 200, unlike the empty
// rectangle after a failed load.
TEST_F(EditorTest, FailedDrawShowsTheMarkerInTheImageRectangle) {
  e.SetFileName(0, "logo.png");
  rig.shell.imageDrawAnswer = 0;  // e.g. no paint in progress
  e.DrawImage(0);
  EXPECT_TRUE(rig.shell.Called("DrawRect 0 0 200 200 1"));
}

}  // namespace
