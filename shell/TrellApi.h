// The flat interface between the plug-in shell and the effect runtime: the
// table of handlers the shell calls (TrellCallbacks) and the functions the
// runtime calls on the shell. Every function takes the shell (or an image
// handle) first and answers 0, 0.0 or null when it is missing.
#pragma once

class CTrell;        // the shell; opaque to the runtime
struct TrellImage;   // an image handle; opaque to the runtime

// The runtime's handlers, in fixed slot order. A null entry means the request
// is not handled: the shell does nothing and answers 0 (0.0, false).
struct TrellCallbacks {
  // Called last in Trell_Create, once the MIDI ring is sized. VSTPluginMain assigns effect->Shell
  // only after Trell_Create returns, so the shell argument is what a handler can rely on here.
  void (*OnCreate)(CTrell* shell);                                   // 0
  void (*OnDestroy)(CTrell* shell);                                  // 1
  void (*OnOpen)(CTrell* shell);                                     // 2
  void (*OnSuspend)(CTrell* shell);                                  // 3
  void (*OnResume)(CTrell* shell);                                   // 4
  // Reached only while the editor is open, before the base class does its own idle work.
  void (*OnEditorIdle)(CTrell* shell);                               // 5
  void (*OnClose)(CTrell* shell);                                    // 6
  // The size is that of the view's extent. The drawing functions work only until this handler
  // returns.
  void (*OnDraw)(CTrell* shell, double width, double height);        // 7
  void (*OnMouseDown)(CTrell* shell, double x, double y, int buttons);   // 8
  void (*OnMouseUp)(CTrell* shell, double x, double y, int buttons);     // 9
  void (*OnMouseMoved)(CTrell* shell, double x, double y, int buttons);  // 10
  // The modifier comes before the virtual key, and ForwardKey passes them by position. Both are
  // ints, so a swapped pair would still compile.
  void (*OnKeyDown)(CTrell* shell, int character, int modifier, int virtualKey);  // 11
  void (*OnKeyUp)(CTrell* shell, int character, int modifier, int virtualKey);    // 12
  int (*OnGetVendorVersion)(CTrell* shell);                          // 13
  bool (*OnGetVendorString)(CTrell* shell, char* text);              // 14
  bool (*OnGetProductString)(CTrell* shell, char* text);             // 15
  bool (*OnGetEffectName)(CTrell* shell, char* name);                // 16
  void (*OnGetProgramName)(CTrell* shell, char* name);               // 17
  void (*OnSetProgramName)(CTrell* shell, char* name);               // 18
  bool (*OnGetProgramNameIndexed)(CTrell* shell, int category, int index, char* text);  // 19
  double (*OnGetParameter)(CTrell* shell, int index);                // 20
  void (*OnSetParameter)(CTrell* shell, int index, double value);    // 21
  void (*OnGetParameterName)(CTrell* shell, int index, char* text);  // 22
  void (*OnGetParameterLabel)(CTrell* shell, int index, char* label);    // 23
  void (*OnGetParameterDisplay)(CTrell* shell, int index, char* text);   // 24
  // VSTPluginMain replaces this slot and the next with handlers compiled for its effect. It must
  // do so after InitTrellCallbacks and before Trell_Create, which copies the table.
  void (*OnProcessReplacing)(CTrell* shell, float** inputs, float** outputs, int sampleFrames);     // 25
  void (*OnProcessDoubleReplacing)(CTrell* shell, double** inputs, double** outputs, int sampleFrames);  // 26
  int (*OnGetChunk)(CTrell* shell, void** data, bool isPreset);      // 27
  int (*OnSetChunk)(CTrell* shell, void* data, int byteSize, bool isPreset);  // 28
};
// Catches a slot added or removed without a matching change of the count. The entries are all
// function pointers, so with 8-byte pointers the table takes 232 bytes. Two swapped slots would
// not be caught.
static_assert(sizeof(TrellCallbacks) == 29 * sizeof(void (*)()), "TrellCallbacks holds 29 entries");

struct AEffect;

// Identity and configuration.
AEffect* Trell_GetAEffect(CTrell* shell);
// Gives back the untyped pointer that was passed to Trell_Create. Cast it to the type it had
// there: VSTPluginMain passes a TMorvane*, not a TMorvaneEffect*.
void* Trell_GetEffect(CTrell* shell);
int Trell_GetNumInputs(CTrell* shell);
int Trell_GetNumOutputs(CTrell* shell);
// This setter and those down to Trell_SetInitialDelay answer 1 whenever there is a shell. The 1
// does not tell whether the host has taken up the change.
int Trell_SetNumInputs(CTrell* shell, int count);
int Trell_SetNumOutputs(CTrell* shell, int count);
int Trell_SetUniqueID(CTrell* shell, int identifier);
int Trell_SetProgramsAreChunks(CTrell* shell, bool state);
int Trell_SetIsSynth(CTrell* shell, bool state);
int Trell_SetInitialDelay(CTrell* shell, int samples);
double Trell_GetSampleRate(CTrell* shell);
int Trell_GetBlockSize(CTrell* shell);
// Answers 1 only if the shell's own updateDisplay reports success.
int Trell_UpdateDisplay(CTrell* shell);
// The value is narrowed to single precision on its way to the host.
int Trell_SetParameterAutomated(CTrell* shell, int index, double value);
int Trell_GetHostLanguage(CTrell* shell);
int Trell_GetHostProductString(CTrell* shell, char* text);
int Trell_GetHostVendorString(CTrell* shell, char* text);
int Trell_GetHostVendorVersion(CTrell* shell);
int Trell_GetMasterVersion(CTrell* shell);
int Trell_GetCurrentUniqueId(CTrell* shell);
int Trell_MasterIdle(CTrell* shell);

// Transport and tempo, read from the host's time information.
double Trell_GetTempo(CTrell* shell);
// Answers 0 both when the transport is not recording and when the host gives no time information.
int Trell_IsRecording(CTrell* shell);
int Trell_IsPlaying(CTrell* shell);
// 0.0 can be a real position or the lack of time information; the two cannot be told apart here.
double Trell_GetPpqPos(CTrell* shell);
double Trell_GetBarStartPos(CTrell* shell);
// Answers 0 without writing anything when the host gives no time information. Pass null for a
// value that is not wanted.
int Trell_GetTimeSignature(CTrell* shell, double* tempo, double* numerator, double* denominator);

// MIDI.
int Trell_ReceiveMidi(CTrell* shell, int* deltaFrames, int* byte0, int* byte1, int* byte2);
bool Trell_SendMidi(CTrell* shell, int deltaFrames, int byte0, int byte1, int byte2);
bool Trell_SendSysEx(CTrell* shell, int deltaFrames, char* dump, int length);

// Editor.
int Trell_CreateEditor(CTrell* shell, int width, int height);
// The size is known as soon as the editor is created, even while its window is closed.
int Trell_GetEditorSize(CTrell* shell, int* width, int* height);
// Answers 0 while the window is closed, even if an editor exists.
int Trell_InvalidateEditor(CTrell* shell);

// Drawing, usable only while the editor view is being painted.
int Trell_SetDrawMode(CTrell* shell, int mode);
int Trell_SetFontColor(CTrell* shell, int red, int green, int blue, int alpha);
int Trell_SetFillColor(CTrell* shell, int red, int green, int blue, int alpha);
int Trell_SetFrameColor(CTrell* shell, int red, int green, int blue, int alpha);
// Answers -1.0 for null text during a paint, but 0.0 for any text when no paint is in progress.
double Trell_GetStringWidth(CTrell* shell, const char* text);
int Trell_GetFontSize(CTrell* shell);
int Trell_MoveTo(CTrell* shell, double x, double y);
int Trell_LineTo(CTrell* shell, double x, double y);
// The four edges span the rectangle that the arc is fitted to; the angles are narrowed to single
// precision.
int Trell_DrawArc(CTrell* shell, double left, double top, double right, double bottom, double startAngle,
                  double endAngle, int style);
int Trell_DrawRect(CTrell* shell, double left, double top, double right, double bottom, int style);
int Trell_DrawEllipse(CTrell* shell, double left, double top, double right, double bottom, int style);
int Trell_DrawString(CTrell* shell, const char* text, double left, double top, double right, double bottom,
                     bool opaque, int align);
int Trell_DrawStringAt(CTrell* shell, const char* text, double x, double y, bool antialias);
int Trell_DrawStringAligned(CTrell* shell, const char* text, double left, double top, double right,
                            double bottom, int align, bool antialias);
int Trell_DrawPoint(CTrell* shell, double x, double y, int red, int green, int blue, int alpha);
// Each output may be null. Nothing is written when the answer is 0.
int Trell_GetPoint(CTrell* shell, double x, double y, int* red, int* green, int* blue, int* alpha);
// Fonts are remembered per shell by name, ignoring ASCII case. Size and style apply to this call
// and may differ each time.
int Trell_SetFont(CTrell* shell, const char* name, int size, int style);

// Image handles.
TrellImage* Trell_ImageCreate();
int Trell_ImageFree(TrellImage* image);
int Trell_ImageLoadFile(TrellImage* image, const char* path);
int Trell_ImageLoadResource(TrellImage* image, int id);
int Trell_ImageLoadResourceName(TrellImage* image, const char* name);
double Trell_ImageGetWidth(TrellImage* image);
double Trell_ImageGetHeight(TrellImage* image);
int Trell_ImageGetTransparentColor(TrellImage* image, int* red, int* green, int* blue, int* alpha);
int Trell_ImageSetTransparentColor(TrellImage* image, int red, int green, int blue, int alpha);
int Trell_ImageGetNoAlpha(TrellImage* image);
int Trell_ImageSetNoAlpha(TrellImage* image, int flag);
// In the image drawing functions the image comes first and the shell second; the shell is what
// holds the draw context of the current paint.
int Trell_ImageDraw(TrellImage* image, CTrell* shell, double left, double top, double right, double bottom,
                    double offsetX, double offsetY);
int Trell_ImageDrawAlphaBlend(TrellImage* image, CTrell* shell, double left, double top, double right,
                              double bottom, double offsetX, double offsetY, int alpha);
int Trell_ImageDrawTransparent(TrellImage* image, CTrell* shell, double left, double top, double right,
                               double bottom, double offsetX, double offsetY);
