// The editor command: opens a plug-in's editor in a real window on the
// current X display, idles it as a DAW does until it has painted, and reads
// back what the window shows.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/plughost/PlugHost.h"

namespace plughost {

struct EditorPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// Idles at 25 Hz, for at most kPaintTimeoutMs, until the window shows
// something other than its background; closes the editor in every case.
constexpr int kIdleIntervalMs = 40;
constexpr int kPaintTimeoutMs = 5000;
bool SnapshotEditor(Plugin& plugin, EditorPicture* picture, std::string* error);

// "editor PLUGIN --snapshot OUT.png" (arguments include the word "editor").
int RunEditorCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace plughost
