// A plug-in's editor in a real window on the current X display, idled as a
// DAW idles it until it has painted, and what the window then shows.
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

}  // namespace plughost
