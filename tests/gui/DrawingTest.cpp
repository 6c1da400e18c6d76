// The drawing functions against the pixels they leave on an in-memory canvas.
#include <cmath>
#include <functional>
#include <vector>

#include "tests/gui/PaintFixture.h"

using VSTGUI::CColor;
using trelltest::kClear;

namespace {

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kGreen{0, 255, 0, 255};
// Also the frame colour a paint starts with, so outlines drawn without Trell_SetFrameColor come
// out white.
constexpr CColor kWhite{255, 255, 255, 255};

class Drawing : public trelltest::PaintFixture {
 protected:
  // Copies the canvas row by row, so two drawings can be compared pixel for pixel. The flush comes
  // first because drawing may still be pending in the context.
  std::vector<CColor> snapshot() {
    context->flush();
    std::vector<CColor> pixels;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) pixels.push_back(canvas->getPixel(x, y));
    return pixels;
  }
  // Pending drawing is flushed before the fill; otherwise it could land on the cleared canvas
  // afterwards.
  void clearCanvas() {
    context->flush();
    canvas->fill(kClear);
  }
};

TEST_F(Drawing, ColourComponentsKeepTheirLowestByte) {
  // Components wrap modulo 256 and are not clamped: 256 becomes 0, 300 becomes 44 and -1 becomes
  // 255.
  ASSERT_EQ(Trell_SetFillColor(shell.get(), 256, 300, -1, 255), 1);
  ASSERT_EQ(Trell_DrawRect(shell.get(), 0, 0, 10, 10, VSTGUI::kDrawFilled), 1);
  EXPECT_EQ(at(5, 5), (CColor{0, 44, 255, 255}));
}

TEST_F(Drawing, ColoursBelowOpaqueBlendOverWhatIsThere) {
  Trell_SetFillColor(shell.get(), 255, 255, 255, 255);
  Trell_DrawRect(shell.get(), 0, 0, 10, 10, VSTGUI::kDrawFilled);
  // Black at alpha 128 over white leaves 255 * (1 - 128 / 255) = 127. The tolerance of 2 allows
  // for rounding in the blend.
  Trell_SetFillColor(shell.get(), 0, 0, 0, 128);
  Trell_DrawRect(shell.get(), 0, 0, 10, 10, VSTGUI::kDrawFilled);
  const CColor mixed = at(5, 5);
  EXPECT_EQ(mixed.alpha, 255);
  EXPECT_NEAR(mixed.red, 127, 2);
}

TEST_F(Drawing, RectangleFillsTheAreaAndOutlinesItsInnermostPixels) {
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  Trell_SetFrameColor(shell.get(), 0, 255, 0, 255);
  // The edges are given reversed, from (10, 10) back to (0, 0). Right and bottom are exclusive
  // once sorted, so the drawing covers pixels 0 to 9 both ways and the outline lies inside that
  // area.
  ASSERT_EQ(Trell_DrawRect(shell.get(), 10, 10, 0, 0, VSTGUI::kDrawFilledAndStroked), 1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(at(i, 0), kGreen) << i;
    EXPECT_EQ(at(i, 9), kGreen) << i;
    EXPECT_EQ(at(0, i), kGreen) << i;
    EXPECT_EQ(at(9, i), kGreen) << i;
  }
  EXPECT_EQ(at(1, 1), kRed);
  EXPECT_EQ(at(8, 8), kRed);
  EXPECT_FALSE(anyDrawn(10, 0, kSide, kSide));
  EXPECT_FALSE(anyDrawn(0, 10, kSide, kSide));

  // Edges given the right way round draw the very same pixels.
  const std::vector<CColor> reversed = snapshot();
  clearCanvas();
  Trell_DrawRect(shell.get(), 0, 0, 10, 10, VSTGUI::kDrawFilledAndStroked);
  EXPECT_EQ(snapshot(), reversed);
}

TEST_F(Drawing, StrokedRectangleLeavesTheInsideAlone) {
  // The exclusive right and bottom edges put the outline on columns 2 to 11 and rows 3 to 7. A
  // paint starts with an opaque black fill, so a clear pixel at (5, 5) shows that nothing was
  // filled.
  Trell_DrawRect(shell.get(), 2, 3, 12, 8, VSTGUI::kDrawStroked);
  EXPECT_EQ(at(2, 3), kWhite);
  EXPECT_EQ(at(11, 7), kWhite);
  EXPECT_EQ(at(5, 5), kClear);
  EXPECT_EQ(at(12, 3), kClear);
}

TEST_F(Drawing, StylesOutsideZeroToTwoDrawNothing) {
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  // An unknown style still answers 1: the result tells that a paint was under way, not that pixels
  // changed.
  for (int style : {3, -1, 100}) {
    EXPECT_EQ(Trell_DrawRect(shell.get(), 0, 0, 30, 30, style), 1);
    EXPECT_EQ(Trell_DrawEllipse(shell.get(), 0, 0, 30, 30, style), 1);
    EXPECT_EQ(Trell_DrawArc(shell.get(), 0, 0, 30, 30, 0, 270, style), 1);
  }
  EXPECT_FALSE(anyDrawn());
}

TEST_F(Drawing, EllipseStaysInsideItsWholePixelBox) {
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  // The edges are reversed here too, and carry fractions that must not let the ellipse spill into
  // column or row 30.
  Trell_DrawEllipse(shell.get(), 30.7, 30.2, 0.4, 0.9, VSTGUI::kDrawFilledAndStroked);
  // Box from (0, 0), width and height truncated(30.3) - 1 = 29: pixels 0..29.
  EXPECT_EQ(at(15, 15), kRed);
  // The outline keeps the starting white and touches the box at the middle of its top and left
  // sides.
  EXPECT_EQ(at(15, 0), kWhite);
  EXPECT_EQ(at(0, 15), kWhite);
  EXPECT_FALSE(anyDrawn(30, 0, kSide, kSide));
  EXPECT_FALSE(anyDrawn(0, 30, kSide, kSide));
  EXPECT_EQ(at(1, 1), kClear);  // the corners stay outside
}

// One sweep in degrees, clockwise from 3 o'clock, with the expected state of one sample point on
// each side of the circle.
struct ArcCase {
  double start, end;
  bool lowerRight, upperLeft;  // whether those sample points are filled
};

// The fill is bounded by the arc and its chord, not by lines to the centre. From 0 to 90 the chord
// runs from (40, 20) to (20, 40), where x + y = 60. The point (32, 32) sums to 64 and lies beyond
// it; (10, 10) sums to 20 and does not. From 90 to 0 the chord is the same but the other side is
// filled. From 400 to 410 the segment is a sliver at the rim, about 19.9 from the centre, while
// (32, 32) is only 17 away.
TEST_F(Drawing, ArcFillsTheSegmentOfItsClockwiseSweep) {
  // Circle of radius 20 round (20, 20); (32, 32) lies between the arc and the
  // chord of the quarter from 3 to 6 o'clock, (10, 10) well off it.
  const ArcCase cases[] = {
      {0, 90, true, false},   // the quarter from 3 o'clock clockwise to 6
      {90, 0, false, true},   // sweep of 270 the long way round
      {45, 45, false, false}, // equal angles: a sweep of 0
      {400, 410, false, false},
      // A full turn or more fills the whole ellipse, however far off the angles.
      {0, 1e9, true, true},
      {1e20, 5, true, true},
      {-3e38, 3e38, true, true},
  };
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  for (const ArcCase& c : cases) {
    // Each case needs an empty canvas, or the red of the previous one would count as filled.
    clearCanvas();
    EXPECT_EQ(Trell_DrawArc(shell.get(), 0, 0, 40, 40, c.start, c.end, VSTGUI::kDrawFilled), 1);
    EXPECT_EQ(at(32, 32) == kRed, c.lowerRight) << c.start << " to " << c.end;
    EXPECT_EQ(at(10, 10) == kRed, c.upperLeft) << c.start << " to " << c.end;
  }
}

// One turn is added to an end below the start, and only one: 10 + 360 = 370 is still less than
// 400, so the size of the difference gives the sweep.
TEST_F(Drawing, StartAboveEndWrapsOnceRoundTheCircle) {
  // 400 to 10 sweeps |370 - 400| = 30 degrees: 40 to 70, below the centre.
  Trell_DrawArc(shell.get(), 0, 0, 40, 40, 400, 10, VSTGUI::kDrawStroked);
  // From 40 to 70 degrees on a radius of 20 the arc runs from about (35, 33) to (27, 39), inside
  // this lower right area.
  EXPECT_TRUE(anyDrawn(20, 30, 40, 40));
  EXPECT_FALSE(anyDrawn(0, 0, 40, 25));
}

TEST_F(Drawing, ShapesAreSmoothedOnlyInAntialiasMode) {
  // Covers an outlined ellipse, an outlined arc and a slanted line, shapes whose edges cut through
  // pixels and so show whether smoothing is on.
  auto drawShapes = [this] {
    Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
    Trell_DrawEllipse(shell.get(), 1, 1, 25, 17, VSTGUI::kDrawFilledAndStroked);
    Trell_DrawArc(shell.get(), 5, 20, 38, 39, 10, 250, VSTGUI::kDrawFilledAndStroked);
    Trell_MoveTo(shell.get(), 0, 39);
    Trell_LineTo(shell.get(), 39, 3);
  };
  // The colours used are opaque and the empty canvas has alpha 0, so an alpha in between can only
  // come from a partly covered pixel.
  auto partlyCovered = [this] {
    int count = 0;
    for (const CColor& c : snapshot()) count += c.alpha != 0 && c.alpha != 255;
    return count;
  };
  drawShapes();
  // Without this check a drawing that left no pixels at all would also count zero partly covered
  // ones.
  EXPECT_TRUE(anyDrawn());
  EXPECT_EQ(partlyCovered(), 0);
#ifndef _WIN32
  // (GDI+ under Wine, where the Windows tests run, draws shapes unsmoothed.)
  clearCanvas();
  Trell_SetDrawMode(shell.get(), VSTGUI::kAntialias);
  drawShapes();
  EXPECT_GT(partlyCovered(), 0);
#endif
}

TEST_F(Drawing, PointUsesItsColourAndLeavesThePenOnePixelRight) {
  Trell_SetFrameColor(shell.get(), 0, 255, 0, 255);
  ASSERT_EQ(Trell_DrawPoint(shell.get(), 5, 5, 255, 0, 0, 255), 1);
  // The line starts where the point left the pen, at (6, 5), and excludes its end pixel, so it
  // covers columns 6 to 19. It is green because the point's own colour does not replace the frame
  // colour.
  ASSERT_EQ(Trell_LineTo(shell.get(), 20, 5), 1);
  EXPECT_EQ(at(5, 5), kRed);
  for (int x = 6; x < 20; ++x) EXPECT_EQ(at(x, 5), kGreen) << x;
  EXPECT_EQ(at(20, 5), kClear);
  EXPECT_FALSE(anyDrawn(0, 6, kSide, kSide));
  EXPECT_FALSE(anyDrawn(0, 0, kSide, 5));
}

TEST_F(Drawing, LinesTruncateTheirEndsButThePenKeepsFractions) {
  Trell_MoveTo(shell.get(), 2.9, 3.7);
  // Both ends are truncated, giving (2, 3) to (2, 10), and the end pixel is left out.
  Trell_LineTo(shell.get(), 2.2, 10.5);  // pixels (2, 3) to (2, 9)
  EXPECT_EQ(at(2, 3), kWhite);
  EXPECT_EQ(at(2, 9), kWhite);
  EXPECT_EQ(at(2, 10), kClear);
  EXPECT_EQ(at(3, 5), kClear);
  // The pen stays at the untruncated end, so a following line starts from the exact position and
  // rounding does not add up.
  EXPECT_DOUBLE_EQ(context->getPenPosition().x, 2.2);
  EXPECT_DOUBLE_EQ(context->getPenPosition().y, 10.5);
}

TEST_F(Drawing, GetPointReportsOpaqueBlack) {
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  Trell_DrawRect(shell.get(), 0, 0, 10, 10, VSTGUI::kDrawFilled);
  // The outputs start at 9 and the pixel is red, so a result of opaque black is neither an
  // untouched value nor the colour on the canvas.
  int r = 9, g = 9, b = 9, a = 9;
  EXPECT_EQ(Trell_GetPoint(shell.get(), 5, 5, &r, &g, &b, &a), 1);
  EXPECT_EQ((CColor{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}), (CColor{0, 0, 0, 255}));
}

TEST_F(Drawing, StartsWithTwelvePixelArialAndKeepsNothingAcrossPaints) {
  EXPECT_EQ(Trell_GetFontSize(shell.get()), 12);
  EXPECT_EQ(context->getFontName(), "Arial");
  // These settings differ from the starting ones on purpose: the checks after newPaint() would
  // otherwise pass even if state were carried over.
  Trell_SetFont(shell.get(), "Verdana", 20, 1);
  Trell_SetDrawMode(shell.get(), VSTGUI::kAntialias);
  newPaint();
  EXPECT_EQ(Trell_GetFontSize(shell.get()), 12);
  EXPECT_EQ(context->getDrawMode(), VSTGUI::kCopyMode);
  EXPECT_EQ(context->getFrameColor(), kWhite);
  EXPECT_EQ(context->getFillColor(), (CColor{0, 0, 0, 255}));
}

TEST_F(Drawing, FontCacheHasOneEntryPerNameIgnoringAsciiCase) {
  EXPECT_EQ(Trell_SetFont(shell.get(), "Courier New", 13, 0), 1);
  // A match ignoring case reuses the entry and keeps the spelling it was created with. Size and
  // style are not part of the key, so 9 and 2 add no entry.
  EXPECT_EQ(Trell_SetFont(shell.get(), "courier new", 9, 2), 1);
  ASSERT_EQ(shell->fontCache.size(), 1u);
  EXPECT_STREQ(shell->fontCache[0]->getName(), "Courier New");
  EXPECT_EQ(Trell_SetFont(shell.get(), "Verdana", 11, 0), 1);
  ASSERT_EQ(shell->fontCache.size(), 2u);
  // The entries keep size 0 and style 0; the context holds what was asked.
  EXPECT_EQ(shell->fontCache[0]->getSize(), 0.0);
  EXPECT_EQ(shell->fontCache[0]->getStyle(), 0);
  EXPECT_EQ(context->getFontName(), "Verdana");
  // Verdana was selected last, so this finds an older entry by searching the cache and selects it
  // under its first spelling.
  EXPECT_EQ(Trell_SetFont(shell.get(), "COURIER NEW", 11, 0), 1);
  EXPECT_EQ(shell->fontCache.size(), 2u);
  EXPECT_EQ(context->getFontName(), "Courier New");
}

TEST_F(Drawing, FontOfSizeZeroDrawsAndMeasuresNothing) {
  // Size 0 is accepted and kept; text calls still answer 1 but leave no pixels and measure 0.
  Trell_SetFont(shell.get(), trelltest::kTextFace, 0, 0);
  EXPECT_EQ(Trell_GetFontSize(shell.get()), 0);
  EXPECT_EQ(Trell_GetStringWidth(shell.get(), "Hello"), 0.0);
  EXPECT_EQ(Trell_DrawString(shell.get(), "Hello", 0, 0, 40, 40, false, VSTGUI::kLeftText), 1);
  EXPECT_EQ(Trell_DrawStringAt(shell.get(), "Hello", 0, 20, true), 1);
  EXPECT_FALSE(anyDrawn());
  // Negative sizes are raised to 0.
  Trell_SetFont(shell.get(), trelltest::kTextFace, -5, 0);
  EXPECT_EQ(Trell_GetFontSize(shell.get()), 0);
}

// The font engine refuses such sizes; whatever the text calls make of it,
// the rest of the paint still draws.
TEST_F(Drawing, TextInAFontTooBigToBeMadeLeavesThePaintDrawing) {
  Trell_SetFont(shell.get(), trelltest::kTextFace, 1000000, 0);
  EXPECT_EQ(Trell_GetFontSize(shell.get()), 1000000);
  // The exact width is left open, but it must be a finite number that a caller can use in its
  // layout arithmetic.
  const double width = Trell_GetStringWidth(shell.get(), "Hi");
  EXPECT_TRUE(std::isfinite(width) && width >= 0.0) << width;
  EXPECT_EQ(Trell_DrawStringAt(shell.get(), "Hi", 0, 20, true), 1);
  EXPECT_EQ(Trell_DrawString(shell.get(), "Hi", 0, 0, 40, 40, false, VSTGUI::kCenterText), 1);
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  Trell_DrawRect(shell.get(), 0, 0, 10, 10, VSTGUI::kDrawFilled);
  EXPECT_EQ(at(5, 5), kRed);
  // A usable size after the refused one must measure text again, so the failure does not stick to
  // the font's name.
  Trell_SetFont(shell.get(), trelltest::kTextFace, 12, 0);
  EXPECT_GT(Trell_GetStringWidth(shell.get(), "Hi"), 0.0);
}

// Bytes that are no UTF-8 (a Latin-1 letter, a cut sequence, an overlong
// form, a surrogate, a noncharacter) show as U+FFFD each, and the paint draws on.
TEST_F(Drawing, TextThatIsNotUtf8ShowsReplacementCharacters) {
  Trell_SetFont(shell.get(), trelltest::kTextFace, 12, 0);
  // EF BF BD is U+FFFD encoded in UTF-8, so these strings show the replacement character without
  // any decoding error.
  const char* const oneReplaced = "caf\xEF\xBF\xBD";
  const char* const twoReplaced = "caf\xEF\xBF\xBD\xEF\xBF\xBD";
  // The replacement character must have a width of its own. If it had none, bytes that were
  // silently dropped would measure the same as replaced ones and the cases below would prove
  // nothing.
  ASSERT_GT(Trell_GetStringWidth(shell.get(), oneReplaced), Trell_GetStringWidth(shell.get(), "caf"));
  // Each rejected byte gives its own replacement: C0 AF gives two, ED A0 80 and EF BF BE give
  // three each, and a lone C3 at the end gives one.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"caf\xE9", oneReplaced},
      {"caf\xC3", oneReplaced},
      {"caf\xC0\xAF", twoReplaced},
      {"caf\xED\xA0\x80", "caf\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xEF\xBF\xBE", "caf\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xC3\xA9", "cafe"},  // valid text is kept: é is as wide as e
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Trell_GetStringWidth(shell.get(), c.text), Trell_GetStringWidth(shell.get(), c.shown), 0.01)
        << c.text;
    EXPECT_EQ(Trell_DrawStringAt(shell.get(), c.text, 0, 20, true), 1);
  }
  EXPECT_TRUE(anyDrawn(0, 5, 30, 21));
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  Trell_DrawRect(shell.get(), 0, 0, 10, 10, VSTGUI::kDrawFilled);
  EXPECT_EQ(at(5, 5), kRed);
}

#ifdef _WIN32
// GDI+ takes no stand-in for a family it does not know.
TEST_F(Drawing, AFamilyTheSystemLacksDrawsNoTextAndMeasuresNothing) {
  // The failure must stay with this one font: selecting a known face below makes text measurable
  // again in the same paint.
  Trell_SetFont(shell.get(), "No Such Face 7f3a", 12, 0);
  EXPECT_EQ(Trell_GetStringWidth(shell.get(), "Hello"), 0.0);
  EXPECT_EQ(Trell_DrawStringAt(shell.get(), "Hello", 0, 20, true), 1);
  EXPECT_EQ(Trell_DrawString(shell.get(), "Hello", 0, 0, 40, 40, false, VSTGUI::kLeftText), 1);
  EXPECT_FALSE(anyDrawn());
  Trell_SetFont(shell.get(), trelltest::kTextFace, 12, 0);
  EXPECT_GT(Trell_GetStringWidth(shell.get(), "Hello"), 0.0);
}
#endif

TEST_F(Drawing, StyleMinusOneMeansNormal) {
  // The context ends up with style 0, not -1, so code reading the style back sees an ordinary
  // face.
  Trell_SetFont(shell.get(), "Courier New", 11, -1);
  EXPECT_EQ(Trell_GetFontSize(shell.get()), 11);
  EXPECT_EQ(context->getFontStyle(), VSTGUI::kNormalFace);
}

TEST_F(Drawing, NullTextDrawsNothingAndMeasuresMinusOne) {
  // Null text measures -1, which sets it apart from the 0 of a font without size. The drawing
  // calls skip it and still answer 1.
  EXPECT_EQ(Trell_GetStringWidth(shell.get(), nullptr), -1.0);
  EXPECT_EQ(Trell_DrawString(shell.get(), nullptr, 0, 0, 40, 40, true, 1), 1);
  EXPECT_EQ(Trell_DrawStringAt(shell.get(), nullptr, 0, 20, true), 1);
  EXPECT_EQ(Trell_DrawStringAligned(shell.get(), nullptr, 0, 0, 40, 40, 1, false), 1);
  EXPECT_FALSE(anyDrawn());
}

TEST_F(Drawing, UnknownAlignmentCentresLikeCentre) {
  Trell_SetFont(shell.get(), trelltest::kTextFace, 12, 0);
  // If the face measured nothing, both snapshots would be empty and would match without showing
  // any alignment.
  ASSERT_GT(Trell_GetStringWidth(shell.get(), "Hi"), 0.0);
  Trell_DrawString(shell.get(), "Hi", 0, 0, 40, 40, false, VSTGUI::kCenterText);
  const std::vector<CColor> centred = snapshot();
  clearCanvas();
  // 7 is none of the named alignments and must give the same pixels as kCenterText.
  Trell_DrawString(shell.get(), "Hi", 0, 0, 40, 40, false, 7);
  EXPECT_EQ(snapshot(), centred);
  EXPECT_TRUE(anyDrawn(10, 10, 30, 30));
  EXPECT_FALSE(anyDrawn(0, 0, 8, kSide));  // centred text keeps off the edges
  clearCanvas();
  Trell_DrawString(shell.get(), "Hi", 0, 0, 40, 40, false, VSTGUI::kRightText);
  // Right alignment has to differ, which shows that the snapshot comparison can tell alignments
  // apart.
  EXPECT_NE(snapshot(), centred);
  EXPECT_TRUE(anyDrawn(30, 0, 40, 40));
}

TEST_F(Drawing, AlignedTextIsClippedToItsRectangleAndTheClipComesBack) {
  // At size 30 four wide letters far exceed the rectangle, which is 10 by 20 pixels, so only
  // clipping can keep the surroundings empty.
  Trell_SetFont(shell.get(), trelltest::kTextFace, 30, 0);
  Trell_DrawStringAligned(shell.get(), "WWWW", 10, 10, 20, 30, VSTGUI::kLeftText, true);
  EXPECT_TRUE(anyDrawn(10, 10, 20, 30));
  EXPECT_FALSE(anyDrawn(20, 0, kSide, kSide));
  EXPECT_FALSE(anyDrawn(0, 0, 10, kSide));
  // The clip in force before the call is back, reaching the right edge of the canvas; a leftover
  // clip at 20 would cut the text drawn next.
  EXPECT_EQ(context->getClipRect().right, kSide);
  Trell_DrawStringAt(shell.get(), "WWWW", 0, 38, false);  // not clipped to any rectangle
  EXPECT_TRUE(anyDrawn(25, 0, kSide, kSide));
}

TEST_F(Drawing, TextAtAPointSitsOnTheLineAboveIt) {
  Trell_SetFont(shell.get(), trelltest::kTextFace, 12, 0);
  // The y given is the bottom of the text's line, not its top, so at y = 20 the text occupies rows
  // above 20.
  Trell_DrawStringAt(shell.get(), "Hg", 2, 20, true);
  EXPECT_TRUE(anyDrawn(0, 5, kSide, 21));
  // The line box ends at y + 1; hinting may round a descender one row on.
  EXPECT_FALSE(anyDrawn(0, 22, kSide, kSide));
  // A point lower moves the text down with it.
  newPaint();
  // The new paint has gone back to Arial at 12, so the second text uses the starting font. The
  // size is the same, and the checks look only at rows.
  context->flush();
  canvas->fill(kClear);
  Trell_DrawStringAt(shell.get(), "Hg", 2, 30, true);
  // Moving y from 20 to 30 moves the text ten rows, out of the rows near the top that the first
  // one used.
  EXPECT_FALSE(anyDrawn(0, 0, kSide, 14));
  EXPECT_TRUE(anyDrawn(0, 15, kSide, 31));
}

TEST_F(Drawing, NonFiniteCoordinatesDrawNothingAndBreakNothing) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  // Red makes a stray shape visible, and the same fill colour serves the rectangle at the end.
  Trell_SetFillColor(shell.get(), 255, 0, 0, 255);
  EXPECT_EQ(Trell_DrawEllipse(shell.get(), nan, 0, 10, 10, 2), 1);
  EXPECT_EQ(Trell_DrawArc(shell.get(), 0, 0, inf, 10, 0, 90, 2), 1);
  // Beyond the range of single precision, boxes and angles alike.
  EXPECT_EQ(Trell_DrawArc(shell.get(), 0, 0, 1e300, 10, 0, 90, 2), 1);
  EXPECT_EQ(Trell_DrawArc(shell.get(), 0, 0, 30, 30, 1e300, -1e300, 2), 1);
  // The line that follows has finite ends of its own but starts at this NaN position, so it must
  // draw nothing.
  EXPECT_EQ(Trell_MoveTo(shell.get(), nan, nan), 1);
  EXPECT_EQ(Trell_LineTo(shell.get(), 10, 10), 1);
  EXPECT_EQ(Trell_DrawStringAt(shell.get(), "x", inf, 10, true), 1);
  EXPECT_FALSE(anyDrawn());
  // The context still draws afterwards; an infinite rectangle covers everything.
  EXPECT_EQ(Trell_DrawRect(shell.get(), -inf, -inf, inf, inf, VSTGUI::kDrawFilled), 1);
  // Opposite corners are checked because the infinite edges must be cut to the canvas, not
  // rejected like the other shapes' coordinates.
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(39, 39), kRed);
}

TEST_F(Drawing, EveryFunctionAnswersZeroOutsideAPaint) {
  // Clearing the draw context puts the shell in the state it has between paints.
  shell->drawContext = nullptr;
  CTrell* s = shell.get();
  // The common result type double takes both the int answers and the measured widths. Null text is
  // listed too: outside a paint it measures 0 and not -1, so the missing paint takes precedence
  // over the missing text.
  const std::vector<std::function<double(CTrell*)>> calls = {
      [](CTrell* t) { return Trell_SetDrawMode(t, 3); },
      [](CTrell* t) { return Trell_SetFontColor(t, 1, 2, 3, 4); },
      [](CTrell* t) { return Trell_SetFillColor(t, 1, 2, 3, 4); },
      [](CTrell* t) { return Trell_SetFrameColor(t, 1, 2, 3, 4); },
      [](CTrell* t) { return Trell_GetStringWidth(t, "x"); },
      [](CTrell* t) { return Trell_GetStringWidth(t, nullptr); },
      [](CTrell* t) { return Trell_GetFontSize(t); },
      [](CTrell* t) { return Trell_MoveTo(t, 1, 1); },
      [](CTrell* t) { return Trell_LineTo(t, 5, 5); },
      [](CTrell* t) { return Trell_DrawArc(t, 0, 0, 9, 9, 0, 90, 1); },
      [](CTrell* t) { return Trell_DrawRect(t, 0, 0, 9, 9, 1); },
      [](CTrell* t) { return Trell_DrawEllipse(t, 0, 0, 9, 9, 1); },
      [](CTrell* t) { return Trell_DrawString(t, "x", 0, 0, 9, 9, false, 1); },
      [](CTrell* t) { return Trell_DrawStringAt(t, "x", 0, 9, true); },
      [](CTrell* t) { return Trell_DrawStringAligned(t, "x", 0, 0, 9, 9, 1, true); },
      [](CTrell* t) { return Trell_DrawPoint(t, 1, 1, 1, 2, 3, 4); },
      [](CTrell* t) { return Trell_SetFont(t, "Arial", 10, 0); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i](s), 0.0) << "call " << i;
    // A null shell must be caught before its draw context is looked at.
    EXPECT_EQ(calls[i](nullptr), 0.0) << "call " << i << " without a shell";
  }
  int r = 7, g = 7, b = 7, a = 7;
  EXPECT_EQ(Trell_GetPoint(s, 1, 1, &r, &g, &b, &a), 0);
  EXPECT_EQ(Trell_GetPoint(nullptr, 1, 1, &r, &g, &b, &a), 0);
  // Four values of 7 add up to 28: a failed Trell_GetPoint leaves its outputs as they were.
  EXPECT_EQ(r + g + b + a, 28);
  // The Trell_SetFont call in the list must not have added a cache entry, since it had no paint to
  // work in.
  EXPECT_TRUE(shell->fontCache.empty());
  EXPECT_FALSE(anyDrawn());
}

}  // namespace
