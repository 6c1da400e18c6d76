/*
 * Sets up a paint over an in-memory canvas and reads its pixels back, flushing the context first
 * so that pending drawing counts. SetUp makes the shell and canvas before newPaint opens a context
 * on them; TearDown takes them apart with the shell's drawContext pointer cleared first.
 */
#include "tests/gui/PaintFixture.h"

namespace trelltest {

namespace {
VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}
}  // namespace

std::unique_ptr<CTrell> MakeShell() {
  TrellCallbacks callbacks{};
  return std::make_unique<CTrell>(nullptr, callbacks, &Host, 1, 0);
}

void PaintFixture::SetUp() {
  shell = MakeShell();
  canvas = new VSTGUI::CBitmap(kSide, kSide);
  newPaint();
}

void PaintFixture::TearDown() {
  shell->drawContext = nullptr;
  // The context draws on the canvas, so it goes before the canvas reference is given up.
  context.reset();
  canvas->forget();
}

void PaintFixture::newPaint() {
  shell->drawContext = nullptr;
  context.reset();
  context = std::make_unique<VSTGUI::CDrawContext>(canvas);
  shell->drawContext = context.get();
}

VSTGUI::CColor PaintFixture::at(int x, int y) {
  context->flush();
  return canvas->getPixel(x, y);
}

bool PaintFixture::anyDrawn(int left, int top, int right, int bottom) {
  context->flush();
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (canvas->getPixel(x, y) != kClear) return true;
    }
  }
  return false;
}

}  // namespace trelltest

namespace VSTGUI {
// Readable colours in failure messages.
void PrintTo(const CColor& c, std::ostream* os) {
  *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
}  // namespace VSTGUI
