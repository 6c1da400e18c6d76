// A before-and-after picture of a processing run: every input channel above
// every output channel, the whole length, drawn as a PNG with cairo. Blocks
// are taken as they pass; memory stays the same however long the run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/plughost/Audio.h"

namespace plughost {

class WaveformPlot {
 public:
  void addInput(const Block& block, std::size_t frames) { add(&inputs_, block, frames); }
  void addOutput(const Block& block, std::size_t frames) { add(&outputs_, block, frames); }
  // Names the stretch of the run from `seconds` on, above the first strip.
  void mark(double seconds, const std::string& name) { marks_.push_back({seconds, name}); }
  // Writes the picture to a temporary file beside `path`, renamed into place.
  bool write(const std::string& path, double sampleRate, const std::string& title, std::string* error) const;

  // The lowest and highest sample of each stretch of a track; stretches
  // double in length whenever there are too many of them.
  struct Track {
    std::size_t framesPerBin = 1;
    std::size_t inLastBin = 0;
    std::size_t frames = 0;
    std::vector<float> low, high;
    void add(double sample);
  };

 private:
  static void add(std::vector<Track>* tracks, const Block& block, std::size_t frames);
  std::vector<Track> inputs_, outputs_;
  struct Mark {
    double seconds;
    std::string name;
  };
  std::vector<Mark> marks_;
};

}  // namespace plughost
