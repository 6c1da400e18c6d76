// The editor glue between the VST 2.4 editor interface and the kit: keeps the
// editor's rectangle for the host and runs the frame's idle work.
#pragma once

#include <cstdint>

#include "platform/gui/CFrame.h"
#include "platform/vst/AEffEditor.h"

class AudioEffect;

class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface {
 public:
  // Registers itself as the effect's editor.
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  bool getRect(ERect** rectOut) override;
  bool open(void* ptr) override;
  void close() override;
  // The frame's idle work; skipped when reached again from inside it.
  void idle() override;

  // The millisecond clock's reading when the editor was made.
  int32_t getTicksAtCreation() const { return ticksAtCreation; }

 protected:
  ERect rect{};

 private:
  bool inIdle = false;
  int32_t ticksAtCreation;
#ifdef _WIN32
  bool oleInitialized = false;  // whether the destructor owes OleUninitialize
#endif
};
