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
  for (int waited = 0; waited <= kPaintTimeoutMs && !painted; waited += kIdleIntervalMs) {
    plugin.editorIdle();
    window.drainEvents();
    painted = window.capture(&pixels) && !window.showsOnlyBackground(pixels);
    if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs));
  }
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

int RunEditorCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::string pluginPath, snapshotPath;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--snapshot") {
      if (i + 1 >= arguments.size()) {
        err << "plughost: --snapshot needs a value (see plughost --help)\n";
        return 2;
      }
      snapshotPath = arguments[++i];
    } else if (pluginPath.empty() && arguments[i].compare(0, 2, "--") != 0) {
      pluginPath = arguments[i];
    } else {
      err << "plughost: unexpected " << arguments[i] << " (see plughost --help)\n";
      return 2;
    }
  }
  if (pluginPath.empty() || snapshotPath.empty()) {
    err << "plughost: editor needs PLUGIN and --snapshot OUT.png (see plughost --help)\n";
    return 2;
  }
  std::string error;
  std::unique_ptr<Plugin> plugin = Plugin::Load(pluginPath, &error);
  if (plugin == nullptr) {
    err << "plughost: " << error << "\n";
    return 1;
  }
  plugin->open();
  plugin->setSampleRate(44100.0f);
  plugin->setBlockSize(512);
  plugin->resume();
  EditorPicture picture;
  const bool taken = SnapshotEditor(*plugin, &picture, &error);
  plugin->suspend();
  plugin->close();
  if (!taken || !WritePng(picture.pixels, picture.width, picture.height, snapshotPath, &error)) {
    err << "plughost: " << error << "\n";
    return 1;
  }
  out << "wrote " << snapshotPath << " (" << picture.width << " x " << picture.height << ")\n";
  return 0;
}

}  // namespace plughost
