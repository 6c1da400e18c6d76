// The editor a plug-in offers its host: a window inside the host's window that
// the host opens, closes and idles through the dispatcher.
#pragma once

#include "platform/vst/VstAbi.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* owner = nullptr) : effect(owner) {}
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;
  virtual ~AEffEditor() = default;

  // effEditGetRect: stores a pointer to the editor's own rectangle.
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  // effEditOpen: ptr is the host's parent window (an X11 window id on Linux).
  virtual bool open(void* ptr) {
    systemWindow = ptr;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual bool onKeyDown(VstKeyCode&) { return false; }
  virtual bool onKeyUp(VstKeyCode&) { return false; }
  virtual bool onWheel(float) { return false; }
  virtual bool setKnobMode(VstInt32) { return false; }

  AudioEffect* getEffect() { return effect; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
};
