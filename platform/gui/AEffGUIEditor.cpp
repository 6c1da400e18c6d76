#include "platform/gui/AEffGUIEditor.h"

#include "platform/os/OsServices.h"
#include "platform/vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner), ticksAtCreation(os::MillisecondClock()) {
  if (owner != nullptr) owner->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** rectOut) {
  if (rectOut == nullptr) return false;
  *rectOut = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) { return AEffEditor::open(ptr); }

void AEffGUIEditor::close() { AEffEditor::close(); }

void AEffGUIEditor::idle() {
  if (inIdle || frame == nullptr) return;
  inIdle = true;
  frame->idle();
  inIdle = false;
}
