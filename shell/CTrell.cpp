/*
 * Turns the host's virtual plug-in calls into calls through a table of callbacks, passing itself
 * as the shell from which a handler finds the effect object. An empty entry is allowed: the
 * request then does nothing or gives 0 or false. The effect object is held untyped and released
 * through OnDestroy, while canDo answers without the table.
 */
#include "shell/CTrell.h"

#include <cstring>

#include "platform/NumericNarrowing.h"

// Only stores what it is given; no callback runs from here, OnCreate included.
CTrell::CTrell(void* effectIn, const TrellCallbacks& callbacksIn, audioMasterCallback host,
               VstInt32 programCount, VstInt32 parameterCount)
    : AudioEffectX(host, programCount, parameterCount), effect(effectIn), callbacks(callbacksIn) {}

CTrell::~CTrell() {
  // The loop variable is a reference to the slot, so setting it to null clears the cache entry
  // itself. Fonts are reference counted, and forget gives up this shell's hold rather than
  // deleting outright.
  for (VSTGUI::CFontDesc*& font : fontCache) {
    if (font != nullptr) font->forget();
    font = nullptr;
  }
  // Runs while this object's members still exist, because the handler receives the shell and the
  // effect's destructor may still use it.
  if (callbacks.OnDestroy != nullptr) callbacks.OnDestroy(this);
  // Swapping with an empty temporary frees the storage at once, where clear would keep the
  // capacity. It follows OnDestroy so that the containers outlive the effect.
  std::vector<VstMidiEvent>().swap(midiRing);
  std::vector<VSTGUI::CFontDesc*>().swap(fontCache);
  // ~AudioEffect deletes the editor after this.
}

void CTrell::open() {
  if (auto handler = callbacks.OnOpen) handler(this);
}

void CTrell::close() {
  if (auto handler = callbacks.OnClose) handler(this);
}

void CTrell::suspend() {
  if (auto handler = callbacks.OnSuspend) handler(this);
}

void CTrell::resume() {
  // The base class resumes first, so its part is done before the effect's initialisation and
  // slider sections run.
  AudioEffectX::resume();
  if (auto handler = callbacks.OnResume) handler(this);
}

void CTrell::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (auto handler = callbacks.OnProcessReplacing) handler(this, inputs, outputs, sampleFrames);
}

void CTrell::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
  if (auto handler = callbacks.OnProcessDoubleReplacing) handler(this, inputs, outputs, sampleFrames);
}

void CTrell::setParameter(VstInt32 index, float value) {
  // The value is the host's normalised one; the runtime's handler maps it to the slider. With Min
  // -60, Max 0 and Step 1, a value of 0.5 becomes -30.
  if (auto handler = callbacks.OnSetParameter) handler(this, index, static_cast<double>(value));
}

float CTrell::getParameter(VstInt32 index) {
  auto handler = callbacks.OnGetParameter;
  // Handlers work in double, but the host interface takes float, so the result is narrowed here.
  return handler != nullptr ? ToSinglePrecision(handler(this, index)) : 0.0f;
}

void CTrell::setProgramName(char* name) {
  if (auto handler = callbacks.OnSetProgramName) handler(this, name);
}

void CTrell::getProgramName(char* name) {
  if (auto handler = callbacks.OnGetProgramName) handler(this, name);
}

void CTrell::getParameterLabel(VstInt32 index, char* label) {
  if (auto handler = callbacks.OnGetParameterLabel) handler(this, index, label);
}

void CTrell::getParameterDisplay(VstInt32 index, char* text) {
  if (auto handler = callbacks.OnGetParameterDisplay) handler(this, index, text);
}

void CTrell::getParameterName(VstInt32 index, char* text) {
  if (auto handler = callbacks.OnGetParameterName) handler(this, index, text);
}

VstInt32 CTrell::getChunk(void** data, bool isPreset) {
  auto handler = callbacks.OnGetChunk;
  // A size of 0 tells the host that there is no state to store, and data is then left as it was.
  return handler != nullptr ? handler(this, data, isPreset) : 0;
}

VstInt32 CTrell::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  auto handler = callbacks.OnSetChunk;
  return handler != nullptr ? handler(this, data, byteSize, isPreset) : 0;
}

bool CTrell::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
  auto handler = callbacks.OnGetProgramNameIndexed;
  return handler != nullptr && handler(this, category, index, text);
}

bool CTrell::getEffectName(char* name) {
  auto handler = callbacks.OnGetEffectName;
  // The && stops at a null handler, so the buffer is written only by a handler that exists.
  return handler != nullptr && handler(this, name);
}

bool CTrell::getVendorString(char* text) {
  auto handler = callbacks.OnGetVendorString;
  return handler != nullptr && handler(this, text);
}

bool CTrell::getProductString(char* text) {
  auto handler = callbacks.OnGetProductString;
  return handler != nullptr && handler(this, text);
}

VstInt32 CTrell::getVendorVersion() {
  auto handler = callbacks.OnGetVendorVersion;
  return handler != nullptr ? handler(this) : 0;
}

VstInt32 CTrell::canDo(char* text) {
  static const char kReceiveMidi[] = "receiveVstMidiEvent";
  // Compared up to and including the terminating zero, so longer texts differ.
  if (text != nullptr && std::strcmp(text, kReceiveMidi) == 0) return 1;
  // In the VST convention -1 is a definite no, while 0 would mean "don't know". Null text gets the
  // same answer.
  return -1;
}
