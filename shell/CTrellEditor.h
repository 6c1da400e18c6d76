// The plug-in's editor: one fixed-size frame in the host's window, holding a
// CTrellView, while the editor is open.
#pragma once

#include "platform/gui/AEffGUIEditor.h"

class CTrell;
class CTrellView;

class CTrellEditor : public AEffGUIEditor {
 public:
  CTrellEditor(CTrell* shell, int width, int height);
  ~CTrellEditor() override;

  // False, with no frame left, when no window can be made (no display).
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;

  CTrell* shell;
  CTrellView* view = nullptr;  // the frame's view while open; the frame owns it
  int width;
  int height;
};
