/*
 * Opens a plug-in's editor inside a new EditorWindow, then alternates the plug-in's idle call with
 * a capture until some pixel differs from the background. The picture is filled in only on
 * success; a failure returns false and leaves the reason in error.
 */
#include "tools/plughost/EditorSnapshot.h"

#include <chrono>
#include <thread>

#include "tools/plughost/EditorWindow.h"

namespace plughost {

bool SnapshotEditor(Plugin& plugin, EditorPicture* picture, std::string* error) {
  AEffect* effect = plugin.effect();
  if (effect == nullptr || (effect->flags & effFlagsHasEditor) == 0) {
    *error = "the plug-in has no editor";
    return false;
  }
  ERect rect{};
  if (!plugin.editorRect(&rect)) {
    *error = "the plug-in does not tell its editor's size";
    return false;
  }
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  EditorWindow window(width, height, error);
  if (!window.ok()) return false;
  if (!plugin.editorOpen(window.parentPointer())) {
    *error = "the plug-in refused to open its editor";
    return false;
  }
  bool painted = false;
  std::vector<uint32_t> pixels;
  // The count runs from 0 to 5000 in steps of 40, so there are at most 126 tries.
  for (int waited = 0; waited <= kPaintTimeoutMs && !painted; waited += kIdleIntervalMs) {
    plugin.editorIdle();
    window.drainEvents();
    painted = window.capture(&pixels) && !window.showsOnlyBackground(pixels);
    if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs));
  }
  // Close the editor while window is still in scope, because its destructor destroys the parent
  // the editor was opened in.
  plugin.editorClose();
  if (!painted) {
    *error = "the editor did not paint within " + std::to_string(kPaintTimeoutMs / 1000) + " seconds";
    return false;
  }
  picture->width = width;
  picture->height = height;
  picture->pixels.swap(pixels);
  return true;
}

}  // namespace plughost
