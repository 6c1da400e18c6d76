// Audio for the test host: sound files read with libsndfile, written safely
// (a temporary file beside the target, renamed into place only when complete),
// the built-in test signal, and running audio through a plug-in block by block.
#pragma once

#include <sndfile.h>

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

using Block = std::vector<std::vector<double>>;  // planar, one vector per channel

// A sound file of any format libsndfile reads, read block by block.
class AudioReader {
 public:
  AudioReader() = default;
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;
  ~AudioReader();
  bool open(const std::string& path, std::string* error);
  int channels() const { return info_.channels; }
  double sampleRate() const { return info_.samplerate; }
  std::size_t frames() const { return info_.frames > 0 ? static_cast<std::size_t>(info_.frames) : 0; }
  // Up to maxFrames into *block; *got is 0 at the end of the file.
  bool read(Block* block, std::size_t maxFrames, std::size_t* got, std::string* error);

 private:
  std::string path_;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  std::vector<double> interleaved_;
};

// A 32-bit float WAV file written to a temporary file beside the target:
// commit renames it into place; without commit it is removed and the target
// stays as it was.
class AudioWriter {
 public:
  AudioWriter() = default;
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;
  ~AudioWriter();
  bool open(const std::string& path, int channels, double sampleRate, std::string* error);
  bool write(const Block& block, std::size_t frames, std::string* error);
  bool commit(std::string* error);

 private:
  void discard();
  std::string path_;
  std::string temporaryPath_;
  SNDFILE* file_ = nullptr;
  std::size_t channels_ = 0;
  std::vector<double> interleaved_;
};

bool ReadAudioFile(const std::string& path, Audio* audio, std::string* error);
bool WriteAudioFile(const std::string& path, const Audio& audio, std::string* error);

// The built-in test signal: an exponential sweep from 40 Hz to 12 kHz over a
// low tone, the same on every channel but for a small phase offset, so that
// every band of an effect has something to do.
double TestSignalSample(std::size_t channel, std::size_t frame, double sampleRate, double seconds);
Audio TestSignal(int channels, double sampleRate, double seconds);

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

// Writes bytes to a file through a temporary file in the same folder.
bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error);
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error);

// True when both paths name the same existing file.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace plughost
