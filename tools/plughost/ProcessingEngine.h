// Running audio through a plug-in block by block, as a DAW's engine does:
// from a source of blocks, through the plug-in in either precision, into a
// sink. Needs no sound-file library, so it builds for every target.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tools/plughost/Audio.h"

namespace plughost {

class Plugin;

struct ProcessOptions {
  int blockSize = 512;
  bool doublePrecision = false;
  // Called after each block with the frames done so far and the expected total.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct ProcessReport {
  std::size_t frames = 0;
  double audioSeconds = 0.0;
  double processingSeconds = 0.0;  // wall time spent in the plug-in's processing calls
};

// Fills up to maxFrames of a block; *got 0 means the end.
using BlockSource = std::function<bool(Block* block, std::size_t maxFrames, std::size_t* got, std::string* error)>;
using BlockSink = std::function<bool(const Block& block, std::size_t frames, std::string* error)>;

// Sets sample rate and block size, resumes, runs blocks from the source
// through the plug-in into the sink, suspends. The source must give as many
// channels as the plug-in has inputs: channels are not mapped.
bool ProcessStream(Plugin& plugin, int inputChannels, double sampleRate, std::size_t expectedFrames,
                   const BlockSource& source, const BlockSink& sink, const ProcessOptions& options,
                   ProcessReport* report, std::string* error);

// The same over audio in memory.
bool ProcessAudio(Plugin& plugin, const Audio& input, const ProcessOptions& options, Audio* output,
                  ProcessReport* report, std::string* error);

}  // namespace plughost
