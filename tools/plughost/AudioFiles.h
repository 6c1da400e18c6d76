// Audio for the test host: sound files read with libsndfile, written safely
// (a temporary file beside the target, renamed into place only when complete),
// the built-in test signal, and running audio through a plug-in block by block.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace plughost {

class Plugin;

// Planar audio: one vector per channel, all of frameCount samples.
struct Audio {
  double sampleRate = 44100.0;
  std::size_t frameCount = 0;
  std::vector<std::vector<double>> channels;
};

// Any file libsndfile reads, any rate and channel layout.
bool ReadAudioFile(const std::string& path, Audio* audio, std::string* error);

// A 32-bit float WAV file. The target appears only complete; on failure it is
// left as it was.
bool WriteAudioFile(const std::string& path, const Audio& audio, std::string* error);

// A short sweep with a low tone under it, the same on every channel but for a
// small phase offset, so that every band of an effect has something to do.
Audio TestSignal(int channels, double sampleRate, double seconds);

struct ProcessOptions {
  int blockSize = 512;
  bool doublePrecision = false;
  // Called after each block with the frames done so far and the total.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct ProcessReport {
  double audioSeconds = 0.0;
  double processingSeconds = 0.0;  // wall time spent in the plug-in's processing calls
};

// Sets sample rate and block size, resumes, runs every block, suspends. The
// input must have as many channels as the plug-in has inputs (no mapping).
bool ProcessAudio(Plugin& plugin, const Audio& input, const ProcessOptions& options, Audio* output,
                  ProcessReport* report, std::string* error);

// Writes bytes to a file through a temporary file in the same folder.
bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error);
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error);

// True when both paths name the same existing file.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace plughost
