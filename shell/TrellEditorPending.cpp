// Placeholder answers for the editor, drawing and image functions until the
// editor kit is in place: every function answers as it does with no editor,
// no paint in progress and no image. Removed when the real ones land.
#include "shell/TrellApi.h"

// These definitions have the same signatures as those in TrellEditor.cpp and TrellDrawing.cpp, so
// a build must link one set or the other; with both, the linker finds duplicates.
int Trell_CreateEditor(CTrell*, int, int) { return 0; }
// Writes neither output, so the caller must test the answer before using its variables.
int Trell_GetEditorSize(CTrell*, int*, int*) { return 0; }
int Trell_InvalidateEditor(CTrell*) { return 0; }

int Trell_SetDrawMode(CTrell*, int) { return 0; }
int Trell_SetFontColor(CTrell*, int, int, int, int) { return 0; }
int Trell_SetFillColor(CTrell*, int, int, int, int) { return 0; }
int Trell_SetFrameColor(CTrell*, int, int, int, int) { return 0; }
// Matches the real function outside a paint, where even null text gives 0.0 and not -1.0.
double Trell_GetStringWidth(CTrell*, const char*) { return 0.0; }
int Trell_GetFontSize(CTrell*) { return 0; }
int Trell_MoveTo(CTrell*, double, double) { return 0; }
int Trell_LineTo(CTrell*, double, double) { return 0; }
int Trell_DrawArc(CTrell*, double, double, double, double, double, double, int) { return 0; }
int Trell_DrawRect(CTrell*, double, double, double, double, int) { return 0; }
int Trell_DrawEllipse(CTrell*, double, double, double, double, int) { return 0; }
int Trell_DrawString(CTrell*, const char*, double, double, double, double, bool, int) { return 0; }
int Trell_DrawStringAt(CTrell*, const char*, double, double, bool) { return 0; }
int Trell_DrawStringAligned(CTrell*, const char*, double, double, double, double, int, bool) { return 0; }
int Trell_DrawPoint(CTrell*, double, double, int, int, int, int) { return 0; }
// The four channels stay unwritten, as they do in the real function outside a paint.
int Trell_GetPoint(CTrell*, double, double, int*, int*, int*, int*) { return 0; }
int Trell_SetFont(CTrell*, const char*, int, int) { return 0; }

// The null handle can be passed on to the image functions below, which ignore their arguments.
TrellImage* Trell_ImageCreate() { return nullptr; }
// Trell_ImageCreate hands out nothing here, so there is nothing to release.
int Trell_ImageFree(TrellImage*) { return 0; }
int Trell_ImageLoadFile(TrellImage*, const char*) { return 0; }
int Trell_ImageLoadResource(TrellImage*, int) { return 0; }
int Trell_ImageLoadResourceName(TrellImage*, const char*) { return 0; }
// A caller that scales by the width or height must check for 0.0 before dividing.
double Trell_ImageGetWidth(TrellImage*) { return 0.0; }
double Trell_ImageGetHeight(TrellImage*) { return 0.0; }
// Leaves the four outputs unwritten.
int Trell_ImageGetTransparentColor(TrellImage*, int*, int*, int*, int*) { return 0; }
int Trell_ImageSetTransparentColor(TrellImage*, int, int, int, int) { return 0; }
int Trell_ImageGetNoAlpha(TrellImage*) { return 0; }
int Trell_ImageSetNoAlpha(TrellImage*, int) { return 0; }
int Trell_ImageDraw(TrellImage*, CTrell*, double, double, double, double, double, double) { return 0; }
int Trell_ImageDrawAlphaBlend(TrellImage*, CTrell*, double, double, double, double, double, double, int) {
  return 0;
}
int Trell_ImageDrawTransparent(TrellImage*, CTrell*, double, double, double, double, double, double) {
  return 0;
}
