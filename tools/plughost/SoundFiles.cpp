/*
 * Moves audio between sound files and per-channel blocks of doubles, converting to and from
 * libsndfile's interleaved frames. The reader must be opened before it is read, and signals the
 * end with a block of zero frames. The writer goes through open, write and commit: samples collect
 * in a temporary file that replaces the target at commit, and any other way out removes it. The
 * two whole-file helpers at the end are loops over these classes.
 */
#include "tools/plughost/SoundFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "tools/plughost/FileHelpers.h"

namespace plughost {

namespace {

// Frames per step in the whole-file helpers; it bounds their working buffers, not the length of a
// file.
constexpr std::size_t kFileBlock = 4096;

struct Extension {
  const char* name;
  SoundFormat format;
};

// Floats where the format holds them, so that nothing is clipped; FLAC holds
// integers only, and takes its widest.
const Extension kExtensions[] = {
    {"wav", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "32-bit float WAV"}},
    {"flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "24-bit FLAC"}},
    {"aiff", {SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "32-bit float AIFF"}},
    {"aif", {SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "32-bit float AIFF"}},
    {"ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis"}},
};

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "a.b/take" has no extension, while
  // "a.b/take.WAV" gives "wav".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string extension = path.substr(dot + 1);
  // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

bool SoundFormatFor(const std::string& path, SoundFormat* format) {
  const std::string extension = LowerExtension(path);
  for (const Extension& known : kExtensions) {
    if (extension == known.name) {
      *format = known.format;
      return true;
    }
  }
  // Reached for a name without an extension too, since an empty string matches no entry; *format
  // is then left unchanged.
  return false;
}

const char* WritableExtensions() { return ".wav, .flac, .aiff (.aif) or .ogg"; }

AudioReader::~AudioReader() {
  if (file_ != nullptr) sf_close(file_);
}

bool AudioReader::open(const std::string& path, std::string* error) {
  path_ = path;
  struct stat status{};
  // Asked first so that a missing or unreachable file is reported with the system's own reason.
  if (stat(path.c_str(), &status) != 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // libsndfile expects a cleared structure when opening for reading, and fills it in from the
  // file's header.
  info_ = SF_INFO{};
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info_.channels <= 0 || info_.samplerate <= 0) {
    *error = "cannot read " + path + ": no audio in it";
    return false;
  }
  return true;
}

bool AudioReader::read(Block* block, std::size_t maxFrames, std::size_t* got, std::string* error) {
  *got = 0;
  if (file_ == nullptr) {
    *error = "cannot read " + path_ + ": not open";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(info_.channels);
  interleaved_.resize(maxFrames * count);
  const sf_count_t frames = sf_readf_double(file_, interleaved_.data(), static_cast<sf_count_t>(maxFrames));
  // A short or zero count alone does not tell the end of the file from a failure, so the error
  // state is checked before the count is used.
  const int status = sf_error(file_);
  if (status != SF_ERR_NO_ERROR) {
    *error = "cannot read " + path_ + ": " + sf_error_number(status);
    return false;
  }
  *got = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  block->resize(count);
  for (std::size_t c = 0; c < count; ++c) {
    std::vector<double>& channel = (*block)[c];
    // Channels grow but are not cut to a short read. A caller such as ProcessStream, which holds
    // pointers into buffers of maxFrames, keeps them valid; samples past *got are left over from
    // earlier reads.
    if (channel.size() < *got) channel.resize(*got);
    // Frames lie one after another with their channels side by side: in stereo, frame 3 of channel
    // 1 is at 3 * 2 + 1 = 7.
    for (std::size_t i = 0; i < *got; ++i) channel[i] = interleaved_[i * count + c];
  }
  return true;
}

AudioWriter::~AudioWriter() { discard(); }

// Closes and removes an unfinished file. Both members are reset, so a repeated call does nothing,
// and after a commit the empty path keeps the destructor away from the finished file.
void AudioWriter::discard() {
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

bool AudioWriter::open(const std::string& path, int channels, double sampleRate, std::string* error) {
  // A writer opened again drops whatever it had not committed.
  discard();
  path_ = path;
  // The file header takes a whole number of hertz, so 44100.4 is stored as 44100.
  const double rate = std::round(sampleRate);
  if (!SoundFormatFor(path, &format_)) {
    *error = "cannot write " + path + ": its name does not end in " + WritableExtensions();
    return false;
  }
  if (channels <= 0) {
    *error = "cannot write " + path + ": no channels to write";
    return false;
  }
  // The negated form refuses NaN as well, and the upper bound keeps the conversion to int in
  // range.
  if (!(rate >= 1.0 && rate <= 1.0e7)) {
    *error = "cannot write " + path + ": unusable sample rate";
    return false;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = channels;
  info.format = format_.code;
  if (!sf_format_check(&info)) {
    *error = "cannot write " + path + ": " + format_.description + " does not hold " + std::to_string(channels) +
             " channel(s) at " + std::to_string(info.samplerate) + " Hz";
    return false;
  }
  // The temporary file is created after all checks on the request, so a refused one leaves nothing
  // on disk.
  const int fd = CreateTemporaryBeside(path, &temporaryPath_, error);
  if (fd < 0) return false;
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (file_ == nullptr) {
    close(fd);
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    discard();
    return false;
  }
  // Integer formats keep samples beyond full scale at full scale instead of wrapping them.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  channels_ = static_cast<std::size_t>(channels);
  return true;
}

bool AudioWriter::write(const Block& block, std::size_t frames, std::string* error) {
  // channels_ is the count given to open; a block of any other width would break the frame layout.
  if (file_ == nullptr || block.size() != channels_) {
    *error = "cannot write " + path_ + ": not open for these channels";
    return false;
  }
  interleaved_.resize(frames * channels_);
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < channels_; ++c) interleaved_[i * channels_ + c] = block[c][i];
  }
  // Fewer frames written than asked for counts as a failure, for example on a full disk.
  if (sf_writef_double(file_, interleaved_.data(), static_cast<sf_count_t>(frames)) !=
      static_cast<sf_count_t>(frames)) {
    *error = "cannot write " + path_ + ": " + sf_strerror(file_);
    return false;
  }
  return true;
}

bool AudioWriter::commit(std::string* error) {
  if (file_ == nullptr) {
    *error = "cannot write " + path_ + ": not open";
    return false;
  }
  // Closing writes out what libsndfile still holds and completes the header, so it must succeed
  // before the file may take the target's name.
  const int closed = sf_close(file_);
  // Cleared at once, so that discard cannot close the same handle twice.
  file_ = nullptr;
  if (closed != 0) {
    *error = "cannot write " + path_ + ": the file could not be completed";
    discard();
    return false;
  }
  // The path is taken out of the member before the move, so from here on the destructor no longer
  // unlinks it.
  const std::string temporaryPath = temporaryPath_;
  temporaryPath_.clear();
  return MoveIntoPlace(temporaryPath, path_, error);
}

bool ReadAudioFile(const std::string& path, Audio* audio, std::string* error) {
  AudioReader reader;
  if (!reader.open(path, error)) return false;
  const std::size_t channels = static_cast<std::size_t>(reader.channels());
  audio->sampleRate = reader.sampleRate();
  audio->channels.assign(channels, std::vector<double>());
  Block block;
  for (;;) {
    std::size_t got = 0;
    if (!reader.read(&block, kFileBlock, &got, error)) return false;
    if (got == 0) break;
    for (std::size_t c = 0; c < channels; ++c) {
      audio->channels[c].insert(audio->channels[c].end(), block[c].begin(),
                                block[c].begin() + static_cast<std::ptrdiff_t>(got));
    }
  }
  // Counted from the samples read, not from the header's figure. Channel 0 exists because open
  // refuses files without channels.
  audio->frameCount = audio->channels[0].size();
  return true;
}

bool WriteAudioFile(const std::string& path, const Audio& audio, std::string* error) {
  AudioWriter writer;
  // Any early return from here on destroys the writer without a commit, which removes the
  // temporary file and leaves the target alone.
  if (!writer.open(path, static_cast<int>(audio.channels.size()), audio.sampleRate, error)) return false;
  Block block(audio.channels.size());
  for (std::size_t start = 0; start < audio.frameCount; start += kFileBlock) {
    // 10000 frames go out as 4096, 4096 and 1808. Audio without frames skips the loop and is still
    // committed as an empty file.
    const std::size_t count = std::min(kFileBlock, audio.frameCount - start);
    for (std::size_t c = 0; c < block.size(); ++c) {
      const auto first = audio.channels[c].begin() + static_cast<std::ptrdiff_t>(start);
      block[c].assign(first, first + static_cast<std::ptrdiff_t>(count));
    }
    if (!writer.write(block, count, error)) return false;
  }
  return writer.commit(error);
}

}  // namespace plughost
