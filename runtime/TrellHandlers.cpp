// Lifecycle, description and state handlers.
#include "runtime/TrellHandlers.h"

#include <cstring>

#include "platform/vst/VstAbi.h"
#include "runtime/TMorvane.h"

// The shell holds the object as an untyped pointer, so the cast is valid only if a TMorvane
// pointer was put there, not one to a derived class converted directly. Callers test the result
// for null.
TMorvane* EffectOf(CTrell* shell) { return static_cast<TMorvane*>(Trell_GetEffect(shell)); }

void CopyToHost(char* destination, const std::string& text, std::size_t limit) {
  if (destination == nullptr) return;
  // The limit leaves out the terminating zero: with limit 8, a text of ten characters copies eight
  // and the zero goes to index 8.
  const std::size_t length = text.size() < limit ? text.size() : limit;
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

void OnCreate(CTrell* shell) {
  // The effect's Shell is not set yet: everything goes to the shell given.
  TMorvane* effect = EffectOf(shell);
  if (effect == nullptr) return;
  // Inputs and outputs get the same count. The processing handlers later read the input count back
  // from the shell on their first call, so it has to be set before any block runs.
  Trell_SetNumInputs(shell, effect->ChannelCount);
  Trell_SetNumOutputs(shell, effect->ChannelCount);
  Trell_SetUniqueID(shell, effect->UniqueID);
  Trell_CreateEditor(shell, 200, 200);
  // Makes the host save and restore state through OnGetChunk and OnSetChunk instead of storing
  // single parameter values.
  Trell_SetProgramsAreChunks(shell, true);
}

// Reached from the shell's destructor. TMorvane's destructor is virtual, so a derived effect is
// destroyed whole, and deleting null does nothing.
void OnDestroy(CTrell* shell) { delete EffectOf(shell); }

// The constructor has already run the base DoOpen body; this later call goes through the virtual
// operation, so an effect's override runs too.
void OnOpen(CTrell* shell) {
  if (TMorvane* effect = EffectOf(shell)) effect->DoOpen();
}

void OnSuspend(CTrell* shell) {
  if (TMorvane* effect = EffectOf(shell)) effect->DoSuspend();
}

// The default DoResume repeats the initialisation section each time, not just on the first resume.
void OnResume(CTrell* shell) {
  if (TMorvane* effect = EffectOf(shell)) effect->DoResume();
}

void OnClose(CTrell* shell) {
  if (TMorvane* effect = EffectOf(shell)) effect->DoClose();
}

void OnDraw(CTrell* shell, double /*width*/, double /*height*/) {
  if (TMorvane* effect = EffectOf(shell)) effect->DoDraw();
}

int OnGetVendorVersion(CTrell* shell) {
  TMorvane* effect = EffectOf(shell);
  return effect != nullptr ? effect->VendorVersion : 0;
}

namespace {
// The member pointer selects which description string to copy, so the callers differ only in field
// and limit. False means there was no effect object, and the host's buffer is left unwritten.
bool CopyDescription(CTrell* shell, std::string CMorvaneDescription::*member, char* text, std::size_t limit) {
  TMorvane* effect = EffectOf(shell);
  if (effect == nullptr) return false;
  CopyToHost(text, effect->*member, limit);
  return true;
}
}  // namespace

bool OnGetVendorString(CTrell* shell, char* text) {
  return CopyDescription(shell, &CMorvaneDescription::VendorString, text, kVstMaxVendorStrLen);
}

bool OnGetProductString(CTrell* shell, char* text) {
  return CopyDescription(shell, &CMorvaneDescription::ProductString, text, kVstMaxProductStrLen);
}

bool OnGetEffectName(CTrell* shell, char* name) {
  return CopyDescription(shell, &CMorvaneDescription::EffectName, name, kVstMaxEffectNameLen);
}

// This callback has no result to return, so a missing effect object shows only as an untouched
// buffer.
void OnGetProgramName(CTrell* shell, char* name) {
  CopyDescription(shell, &CMorvaneDescription::ProgramName, name, kVstMaxProgNameLen);
}

void OnSetProgramName(CTrell* shell, char* name) {
  TMorvane* effect = EffectOf(shell);
  // Assigning a null character pointer to a std::string is undefined, hence the test on name.
  if (effect != nullptr && name != nullptr) effect->ProgramName = name;
}

bool OnGetProgramNameIndexed(CTrell* /*shell*/, int /*category*/, int /*index*/, char* /*text*/) { return false; }

// With the default DoGetStateChunk, the address handed out points into file record 0. It holds
// until that record is next changed, for example by another save or load.
int OnGetChunk(CTrell* shell, void** data, bool isPreset) {
  TMorvane* effect = EffectOf(shell);
  return effect != nullptr ? effect->DoGetStateChunk(data, isPreset) : 0;
}

int OnSetChunk(CTrell* shell, void* data, int byteSize, bool isPreset) {
  TMorvane* effect = EffectOf(shell);
  // The default DoSetStateChunk returns the given size even when the marker does not match, so a
  // nonzero result does not prove that the state was restored.
  return effect != nullptr ? effect->DoSetStateChunk(data, byteSize, isPreset) : 0;
}

// Clearing first matters because the shell tests an entry for null before calling it; an
// uninitialised slot would be called as a function.
void InitTrellCallbacks(TrellCallbacks* callbacks) {
  if (callbacks == nullptr) return;
  *callbacks = TrellCallbacks{};
  callbacks->OnCreate = OnCreate;
  callbacks->OnDestroy = OnDestroy;
  callbacks->OnOpen = OnOpen;
  callbacks->OnSuspend = OnSuspend;
  callbacks->OnResume = OnResume;
  callbacks->OnEditorIdle = OnEditorIdle;
  callbacks->OnClose = OnClose;
  callbacks->OnDraw = OnDraw;
  callbacks->OnMouseDown = OnMouseDown;
  callbacks->OnMouseUp = OnMouseUp;
  callbacks->OnMouseMoved = OnMouseMoved;
  callbacks->OnGetVendorVersion = OnGetVendorVersion;
  callbacks->OnGetVendorString = OnGetVendorString;
  callbacks->OnGetProductString = OnGetProductString;
  callbacks->OnGetEffectName = OnGetEffectName;
  callbacks->OnGetProgramName = OnGetProgramName;
  callbacks->OnSetProgramName = OnSetProgramName;
  callbacks->OnGetProgramNameIndexed = OnGetProgramNameIndexed;
  callbacks->OnGetParameter = OnGetParameter;
  callbacks->OnSetParameter = OnSetParameter;
  callbacks->OnGetParameterName = OnGetParameterName;
  callbacks->OnGetParameterLabel = OnGetParameterLabel;
  callbacks->OnGetParameterDisplay = OnGetParameterDisplay;
  callbacks->OnProcessReplacing = OnProcessReplacing;
  callbacks->OnProcessDoubleReplacing = OnProcessDoubleReplacing;
  callbacks->OnGetChunk = OnGetChunk;
  callbacks->OnSetChunk = OnSetChunk;
}
