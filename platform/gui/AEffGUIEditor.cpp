/*
 * Holds OLE initialised on the creating thread for the editor's lifetime and drives the frame's
 * periodic work from the host's idle calls, while open and close go straight to the base class.
 */
#include "platform/gui/AEffGUIEditor.h"

#ifdef _WIN32
#include <ole2.h>
#endif

#include "platform/os/OsServices.h"
#include "platform/vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner), ticksAtCreation(os::MillisecondClock()) {
  if (owner != nullptr) owner->setEditor(this);
#ifdef _WIN32
  // S_FALSE (already initialised on this thread) also needs its uninitialise.
  oleInitialized = SUCCEEDED(OleInitialize(nullptr));
#endif
}

AEffGUIEditor::~AEffGUIEditor() {
#ifdef _WIN32
  if (oleInitialized) OleUninitialize();
#endif
}

bool AEffGUIEditor::getRect(ERect** rectOut) {
  if (rectOut == nullptr) return false;
  *rectOut = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) { return AEffEditor::open(ptr); }

void AEffGUIEditor::close() { AEffEditor::close(); }

void AEffGUIEditor::idle() {
  if (inIdle || frame == nullptr) return;
  // Should the frame's work lead back here, the nested call returns at the guard above.
  inIdle = true;
  frame->idle();
  inIdle = false;
}
