/*
 * Implements the shell's functions for tests: setters and drawing calls become text lines in the
 * shell's list, and getters answer from fields the test has set. Recorded calls are formatted by
 * Join and stored by Record, which also supplies the answer and copes with a null shell. The image
 * functions share one process-wide script that holds their answers, counters and calls, since
 * creating and loading an image involves no shell. Functions whose results the tests don't script
 * return a constant.
 */
#include "tests/runtime/FakeTrell.h"

#include <cstdio>

namespace {
// Writes the name followed by each value after a space. Seventeen significant digits tell any two
// doubles apart, yet whole numbers stay short: 200 prints as 200, while 0.1 prints as
// 0.10000000000000001. With an empty name the result starts with a space, ready to be appended to
// other text.
std::string Join(const char* name, std::initializer_list<double> values) {
  std::string line = name;
  for (const double v : values) {
    char text[64];
    std::snprintf(text, sizeof text, " %.17g", v);
    line += text;
  }
  return line;
}

// A null shell answers 0 and records nothing; otherwise the line is stored and the given answer
// returned, 1 by default.
int Record(CTrell* shell, const std::string& line, int answer = 1) {
  if (shell == nullptr) return 0;
  shell->calls.push_back(line);
  return answer;
}

// The request is counted even when the shell is set to have no time information, so a test can
// tell how often it was asked for.
bool TimeInfo(CTrell* shell) {
  if (shell == nullptr) return false;
  ++shell->timeInfoRequests;
  return shell->hasTimeInfo;
}
}  // namespace

// Matches the whole line, arguments included; CountOf matches only its beginning.
bool CTrell::Called(const std::string& line) const {
  for (const auto& call : calls)
    if (call == line) return true;
  return false;
}

// A short prefix may catch more than one function: "SetFont" also counts lines that start with
// "SetFontColor".
int CTrell::CountOf(const std::string& prefix) const {
  int count = 0;
  for (const auto& call : calls)
    if (call.compare(0, prefix.size(), prefix) == 0) ++count;
  return count;
}

// The script is built on the first call and lives until the process ends. Callers get a reference,
// so whatever a test changes stays in force until ResetFakeImages.
FakeImageScript& FakeImages() {
  static FakeImageScript script;
  return script;
}

// Restores the default answers and clears counters and calls, but frees no images. One that is
// still alive would later raise freed without a matching created.
void ResetFakeImages() { FakeImages() = FakeImageScript{}; }

AEffect* Trell_GetAEffect(CTrell*) { return nullptr; }
// A void pointer carries no type, so the caller must cast it back to the same type that was given
// to the CTrell constructor.
void* Trell_GetEffect(CTrell* shell) { return shell != nullptr ? shell->effect : nullptr; }
int Trell_GetNumInputs(CTrell* shell) { return shell != nullptr ? shell->numInputs : 0; }
// Outputs are answered from numInputs too, so one field scripts both directions. The two setters
// below only record; they don't change what the getters return.
int Trell_GetNumOutputs(CTrell* shell) { return shell != nullptr ? shell->numInputs : 0; }
int Trell_SetNumInputs(CTrell* shell, int count) { return Record(shell, Join("SetNumInputs", {double(count)})); }
int Trell_SetNumOutputs(CTrell* shell, int count) { return Record(shell, Join("SetNumOutputs", {double(count)})); }
int Trell_SetUniqueID(CTrell* shell, int id) { return Record(shell, Join("SetUniqueID", {double(id)})); }
// A bool is recorded as 1 or 0, as in "SetProgramsAreChunks 1".
int Trell_SetProgramsAreChunks(CTrell* shell, bool state) {
  return Record(shell, Join("SetProgramsAreChunks", {double(state)}));
}
int Trell_SetIsSynth(CTrell* shell, bool state) { return Record(shell, Join("SetIsSynth", {double(state)})); }
int Trell_SetInitialDelay(CTrell* shell, int samples) {
  return Record(shell, Join("SetInitialDelay", {double(samples)}));
}
double Trell_GetSampleRate(CTrell* shell) { return shell != nullptr ? shell->sampleRate : 0.0; }
int Trell_GetBlockSize(CTrell* shell) { return shell != nullptr ? shell->blockSize : 0; }
int Trell_UpdateDisplay(CTrell* shell) { return Record(shell, "UpdateDisplay"); }
int Trell_SetParameterAutomated(CTrell* shell, int index, double value) {
  return Record(shell, Join("SetParameterAutomated", {double(index), value}));
}
int Trell_GetHostLanguage(CTrell*) { return 0; }
// Answers 0 and leaves the caller's buffer untouched, as does the vendor string below.
int Trell_GetHostProductString(CTrell*, char*) { return 0; }
int Trell_GetHostVendorString(CTrell*, char*) { return 0; }
int Trell_GetHostVendorVersion(CTrell*) { return 0; }
int Trell_GetMasterVersion(CTrell*) { return 2400; }
int Trell_GetCurrentUniqueId(CTrell*) { return 0; }
int Trell_MasterIdle(CTrell*) { return 0; }

// Each of these getters asks for the time information anew, so reading tempo and position counts
// as two requests. Without it they answer 0.
double Trell_GetTempo(CTrell* shell) { return TimeInfo(shell) ? shell->tempo : 0.0; }
int Trell_IsRecording(CTrell* shell) { return TimeInfo(shell) ? shell->recording : 0; }
int Trell_IsPlaying(CTrell* shell) { return TimeInfo(shell) ? shell->playing : 0; }
double Trell_GetPpqPos(CTrell* shell) { return TimeInfo(shell) ? shell->ppqPos : 0.0; }
// The position is 0 either way; the call still counts as a request.
double Trell_GetBarStartPos(CTrell* shell) { return TimeInfo(shell) ? 0.0 : 0.0; }
// Delivers three values for a single request. Null pointers are skipped, and without time
// information the outputs keep their contents and the answer is 0.
int Trell_GetTimeSignature(CTrell* shell, double* tempo, double* numerator, double* denominator) {
  if (!TimeInfo(shell)) return 0;
  if (tempo != nullptr) *tempo = shell->tempo;
  if (numerator != nullptr) *numerator = shell->timeSigNumerator;
  if (denominator != nullptr) *denominator = shell->timeSigDenominator;
  return 1;
}

int Trell_ReceiveMidi(CTrell*, int*, int*, int*, int*) { return 0; }
bool Trell_SendMidi(CTrell*, int, int, int, int) { return false; }
bool Trell_SendSysEx(CTrell*, int, char*, int) { return false; }

int Trell_CreateEditor(CTrell* shell, int width, int height) {
  return Record(shell, Join("CreateEditor", {double(width), double(height)}));
}
// Without a shell or an editor the outputs are left alone. Otherwise both pointers are written
// through and must not be null.
int Trell_GetEditorSize(CTrell* shell, int* width, int* height) {
  if (shell == nullptr || !shell->hasEditor) return 0;
  *width = shell->editorWidth;
  *height = shell->editorHeight;
  return 1;
}
// Kept both as a number and as a line: the number lets a test take the difference around one call,
// the line shows its place among the others.
int Trell_InvalidateEditor(CTrell* shell) {
  if (shell == nullptr) return 0;
  ++shell->invalidateCount;
  return Record(shell, "InvalidateEditor");
}

int Trell_SetDrawMode(CTrell* shell, int mode) { return Record(shell, Join("SetDrawMode", {double(mode)})); }
int Trell_SetFontColor(CTrell* shell, int r, int g, int b, int a) {
  return Record(shell, Join("SetFontColor", {double(r), double(g), double(b), double(a)}));
}
int Trell_SetFillColor(CTrell* shell, int r, int g, int b, int a) {
  return Record(shell, Join("SetFillColor", {double(r), double(g), double(b), double(a)}));
}
int Trell_SetFrameColor(CTrell* shell, int r, int g, int b, int a) {
  return Record(shell, Join("SetFrameColor", {double(r), double(g), double(b), double(a)}));
}
double Trell_GetStringWidth(CTrell*, const char*) { return 0.0; }
int Trell_GetFontSize(CTrell*) { return 0; }
int Trell_MoveTo(CTrell* shell, double x, double y) { return Record(shell, Join("MoveTo", {x, y})); }
int Trell_LineTo(CTrell* shell, double x, double y) { return Record(shell, Join("LineTo", {x, y})); }
int Trell_DrawArc(CTrell* shell, double l, double t, double r, double b, double s, double e, int style) {
  return Record(shell, Join("DrawArc", {l, t, r, b, s, e, double(style)}));
}
int Trell_DrawRect(CTrell* shell, double l, double t, double r, double b, int style) {
  return Record(shell, Join("DrawRect", {l, t, r, b, double(style)}));
}
int Trell_DrawEllipse(CTrell* shell, double l, double t, double r, double b, int style) {
  return Record(shell, Join("DrawEllipse", {l, t, r, b, double(style)}));
}
// The line holds the text, the rectangle, the opaque flag and the alignment in that order, so
// "DrawString ERROR 10 20 10 20 0 1" is not opaque and has alignment 1.
int Trell_DrawString(CTrell* shell, const char* text, double l, double t, double r, double b, bool opaque,
                     int align) {
  return Record(shell, std::string("DrawString ") + text + Join("", {l, t, r, b, double(opaque), double(align)}));
}
int Trell_DrawStringAt(CTrell* shell, const char* text, double x, double y, bool) {
  return Record(shell, std::string("DrawStringAt ") + text + Join("", {x, y}));
}
// Only the text is recorded; the rectangle and the flags can't be checked through this line.
int Trell_DrawStringAligned(CTrell* shell, const char* text, double, double, double, double, int, bool) {
  return Record(shell, std::string("DrawStringAligned ") + text);
}
int Trell_DrawPoint(CTrell* shell, double x, double y, int, int, int, int) {
  return Record(shell, Join("DrawPoint", {x, y}));
}
int Trell_GetPoint(CTrell*, double, double, int*, int*, int*, int*) { return 0; }
int Trell_SetFont(CTrell* shell, const char* name, int size, int style) {
  // Needed although Record tests for null as well, because setFontAnswer is read from the shell
  // before Record is entered.
  if (shell == nullptr) return 0;
  return Record(shell, std::string("SetFont ") + name + Join("", {double(size), double(style)}), shell->setFontAnswer);
}

TrellImage* Trell_ImageCreate() {
  ++FakeImages().created;
  return new TrellImage;
}
// Null is not counted, so created equals freed exactly when each image made since the last reset
// has been released.
int Trell_ImageFree(TrellImage* image) {
  if (image == nullptr) return 0;
  ++FakeImages().freed;
  delete image;
  return 1;
}
namespace {
// The size is copied from the script when the load succeeds, so later changes to the script don't
// affect a loaded image. A failed load leaves the image as it was.
int LoadFake(TrellImage* image, bool succeeds) {
  if (image == nullptr || !succeeds) return 0;
  image->loaded = true;
  image->width = FakeImages().width;
  image->height = FakeImages().height;
  return 1;
}
}  // namespace
// The attempt is recorded before the outcome is known, so failed loads appear in the list too.
int Trell_ImageLoadFile(TrellImage* image, const char* path) {
  FakeImages().calls.push_back(std::string("LoadFile ") + path);
  return LoadFake(image, FakeImages().fileLoads);
}
int Trell_ImageLoadResource(TrellImage* image, int id) {
  FakeImages().calls.push_back(Join("LoadResource", {double(id)}));
  return LoadFake(image, FakeImages().resourceLoads);
}
// Follows the resource answer, but leaves no line in the list.
int Trell_ImageLoadResourceName(TrellImage* image, const char*) { return LoadFake(image, FakeImages().resourceLoads); }
double Trell_ImageGetWidth(TrellImage* image) { return image != nullptr && image->loaded ? image->width : 0.0; }
double Trell_ImageGetHeight(TrellImage* image) { return image != nullptr && image->loaded ? image->height : 0.0; }
int Trell_ImageGetTransparentColor(TrellImage*, int*, int*, int*, int*) { return 0; }
int Trell_ImageSetTransparentColor(TrellImage*, int, int, int, int) { return 0; }
int Trell_ImageGetNoAlpha(TrellImage*) { return 0; }
int Trell_ImageSetNoAlpha(TrellImage*, int) { return 0; }
// The call is recorded even when it answers 0. An image that is not loaded answers 0 whatever
// imageDrawAnswer says.
int Trell_ImageDraw(TrellImage* image, CTrell* shell, double l, double t, double r, double b, double ox, double oy) {
  if (shell == nullptr) return 0;
  const int answer = (image != nullptr && image->loaded) ? shell->imageDrawAnswer : 0;
  return Record(shell, Join("ImageDraw", {l, t, r, b, ox, oy}), answer);
}
int Trell_ImageDrawAlphaBlend(TrellImage*, CTrell*, double, double, double, double, double, double, int) { return 0; }
int Trell_ImageDrawTransparent(TrellImage*, CTrell*, double, double, double, double, double, double) { return 0; }
