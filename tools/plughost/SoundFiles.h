// Sound files for the test host, through libsndfile: read block by block in
// any format it reads; written in the format the file name's extension names,
// to a temporary file beside the target, renamed into place when complete.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tools/plughost/Audio.h"

namespace plughost {

// What a written file holds: libsndfile's format code and how to say it.
struct SoundFormat {
  int code = 0;
  const char* description = "";
};

// The format the extension of `path` names (case does not matter); false
// when it names none that can be written.
bool SoundFormatFor(const std::string& path, SoundFormat* format);
// The extensions SoundFormatFor knows, for messages and help.
const char* WritableExtensions();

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

// A sound file in the format its name's extension names, written to a
// temporary file beside the target: commit renames it into place; without
// commit it is removed and the target stays as it was.
class AudioWriter {
 public:
  AudioWriter() = default;
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;
  ~AudioWriter();
  bool open(const std::string& path, int channels, double sampleRate, std::string* error);
  bool write(const Block& block, std::size_t frames, std::string* error);
  bool commit(std::string* error);
  const SoundFormat& format() const { return format_; }

 private:
  void discard();
  std::string path_;
  std::string temporaryPath_;
  SNDFILE* file_ = nullptr;
  SoundFormat format_;
  std::size_t channels_ = 0;
  std::vector<double> interleaved_;
};

bool ReadAudioFile(const std::string& path, Audio* audio, std::string* error);
bool WriteAudioFile(const std::string& path, const Audio& audio, std::string* error);

}  // namespace plughost
