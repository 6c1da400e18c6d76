// A shell with no runtime behind it and a paint in progress over an
// in-memory canvas, as CTrellView::draw sets it up for OnDraw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "shell/CTrell.h"

namespace VSTGUI {
void PrintTo(const CColor& color, std::ostream* os);
}

namespace trelltest {

constexpr VSTGUI::CColor kClear{0, 0, 0, 0};

// The face the text tests draw with: one each back end finds by that name.
// On Linux fontconfig answers "Courier New" with a face it has; GDI+ takes
// only families the system knows, and the Windows test prefix maps "Arial"
// onto a metric twin (as every Windows has Arial).
#ifdef _WIN32
constexpr const char* kTextFace = "Arial";
#else
constexpr const char* kTextFace = "Courier New";
#endif

std::unique_ptr<CTrell> MakeShell();

class PaintFixture : public ::testing::Test {
 protected:
  static constexpr int kSide = 40;

  void SetUp() override;
  void TearDown() override;

  // The canvas pixel once everything drawn so far has landed.
  VSTGUI::CColor at(int x, int y);
  // Whether any pixel inside [left, right) x [top, bottom) differs from clear.
  bool anyDrawn(int left, int top, int right, int bottom);
  bool anyDrawn() { return anyDrawn(0, 0, kSide, kSide); }
  // Ends the paint (drawContext back to null) and starts a fresh one.
  void newPaint();

  std::unique_ptr<CTrell> shell;
  VSTGUI::CBitmap* canvas = nullptr;
  std::unique_ptr<VSTGUI::CDrawContext> context;
};

}  // namespace trelltest
