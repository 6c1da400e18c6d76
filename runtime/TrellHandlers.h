// The runtime's handlers of TrellCallbacks: each turns one host request that
// the shell forwards into calls of the effect object's virtual operations.
#pragma once

#include <cstddef>
#include <string>

#include "shell/TrellApi.h"

class TMorvane;

// The effect object the shell holds.
TMorvane* EffectOf(CTrell* shell);

void OnCreate(CTrell* shell);
void OnDestroy(CTrell* shell);
void OnOpen(CTrell* shell);
void OnSuspend(CTrell* shell);
void OnResume(CTrell* shell);
void OnEditorIdle(CTrell* shell);
void OnClose(CTrell* shell);
void OnDraw(CTrell* shell, double width, double height);
void OnMouseDown(CTrell* shell, double x, double y, int buttons);
void OnMouseUp(CTrell* shell, double x, double y, int buttons);
void OnMouseMoved(CTrell* shell, double x, double y, int buttons);
int OnGetVendorVersion(CTrell* shell);
bool OnGetVendorString(CTrell* shell, char* text);
bool OnGetProductString(CTrell* shell, char* text);
bool OnGetEffectName(CTrell* shell, char* name);
void OnGetProgramName(CTrell* shell, char* name);
void OnSetProgramName(CTrell* shell, char* name);
bool OnGetProgramNameIndexed(CTrell* shell, int category, int index, char* text);
double OnGetParameter(CTrell* shell, int index);
void OnSetParameter(CTrell* shell, int index, double value);
void OnGetParameterName(CTrell* shell, int index, char* text);
void OnGetParameterLabel(CTrell* shell, int index, char* label);
void OnGetParameterDisplay(CTrell* shell, int index, char* text);
void OnProcessReplacing(CTrell* shell, float** inputs, float** outputs, int sampleFrames);
void OnProcessDoubleReplacing(CTrell* shell, double** inputs, double** outputs, int sampleFrames);
int OnGetChunk(CTrell* shell, void** data, bool isPreset);
int OnSetChunk(CTrell* shell, void* data, int byteSize, bool isPreset);

// Clears all 29 entries and sets the 27 handlers above (the key slots stay empty).
void InitTrellCallbacks(TrellCallbacks* callbacks);

// Copies at most `limit` characters of `text` into a host buffer and ends it
// with a terminating zero (limit + 1 bytes at most). Nothing for a null buffer.
void CopyToHost(char* destination, const std::string& text, std::size_t limit);

// The process-wide channel counts of the two processing handlers are read
// once per process; tests start over with this.
void ResetProcessingChannelCountsForTesting();
