// The editor functions of the flat API.
#include "shell/CTrell.h"
#include "shell/CTrellEditor.h"
#include "shell/CTrellView.h"

namespace {
// Gives null for a missing shell, for a shell without an editor and for an editor of another
// class, so callers need one test.
CTrellEditor* EditorOf(CTrell* shell) {
  return shell != nullptr ? dynamic_cast<CTrellEditor*>(shell->getEditor()) : nullptr;
}
}  // namespace

int Trell_CreateEditor(CTrell* shell, int width, int height) {
  // A shell gets one editor: a second call answers 0 and leaves the first, with its size, in
  // place.
  if (shell == nullptr || shell->getEditor() != nullptr) return 0;
  auto* editor = new CTrellEditor(shell, width, height);
  shell->setEditor(editor);
  return 1;
}

int Trell_GetEditorSize(CTrell* shell, int* width, int* height) {
  CTrellEditor* editor = EditorOf(shell);
  if (editor == nullptr) return 0;
  if (width != nullptr) *width = editor->width;
  if (height != nullptr) *height = editor->height;
  return 1;
}

int Trell_InvalidateEditor(CTrell* shell) {
  CTrellEditor* editor = EditorOf(shell);
  // The view is null while the window is closed.
  if (editor == nullptr || editor->view == nullptr) return 0;
  editor->view->invalidRect(editor->view->rect);
  return 1;
}
