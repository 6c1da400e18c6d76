/*
 * Moves planar audio between sound files, a generated signal and a plug-in, one bounded block at a
 * time. libsndfile works on interleaved samples, so reader and writer each keep a scratch buffer
 * for the conversion. Output goes to a temporary file in the target's folder and takes the
 * target's name by a rename as the last step, so a run that stops earlier leaves the target as it
 * was. ProcessStream pulls blocks from a source, hands them to the plug-in and pushes the results
 * to a sink; ProcessAudio supplies a source and a sink over memory. Failures return false with the
 * reason in *error.
 */
#include "tools/plughost/AudioFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gui/PixelMath.h"
#include "tools/plughost/PlugHost.h"

namespace plughost {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Frames per step when a whole file is read or written, so the scratch buffers stay small however
// long the audio is.
constexpr std::size_t kFileBlock = 4096;
// The most channels a sound file holds (libsndfile's limit); a plug-in that
// claims more is taken as broken rather than given buffers it cannot fill.
constexpr int kMaxChannels = 1024;

// The folder part, in a form that can be put before "/name": "a/b.wav" gives "a", "b.wav" gives
// ".", and "/b.wav" gives "/" rather than an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A temporary file beside the target, readable as a new file would be.
int CreateTemporaryBeside(const std::string& path, std::string* temporaryPath, std::string* error) {
  // The temporary file shares the target's folder because rename cannot cross file systems. For
  // /music/a.wav the pattern is /music/.a.wav.XXXXXX, where mkstemp replaces the X's with a unique
  // ending.
  const std::string pattern = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
  // mkstemp writes the final name into its argument, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  // mkstemp creates the file for its owner alone. The mask can be read only by setting it, so it
  // is put back at once; with a mask of 022 the file then gets mode 0644, as an ordinary new file
  // would.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  *temporaryPath = name.data();
  return fd;
}

// The last step of a write: rename replaces an existing target in one go, so a reader of the path
// finds the old file or the complete new one. The temporary file must be closed by now.
bool MoveIntoPlace(const std::string& temporaryPath, const std::string& path, std::string* error) {
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    // The message is built before this call because unlink may change errno. Without the unlink a
    // failed rename would leave the temporary file behind.
    unlink(temporaryPath.c_str());
    return false;
  }
  return true;
}

}  // namespace

AudioReader::~AudioReader() {
  if (file_ != nullptr) sf_close(file_);
}

bool AudioReader::open(const std::string& path, std::string* error) {
  path_ = path;
  // Asked first so that a missing file or folder is reported with the system's own reason;
  // libsndfile is left to explain files that exist but cannot be decoded.
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // libsndfile wants the info cleared before opening for reading; sf_open then fills in rate,
  // channels and length.
  info_ = SF_INFO{};
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  // read divides the samples among the channels and callers divide by the rate, so neither may be
  // zero or negative from here on.
  if (info_.channels <= 0 || info_.samplerate <= 0) {
    *error = "cannot read " + path + ": no audio in it";
    return false;
  }
  return true;
}

// Reads interleaved frames and spreads them over the channels of *block. Channels grow when too
// short but never shrink, so a channel may hold older samples after the first *got; callers must
// go by *got and not by the vector's size.
bool AudioReader::read(Block* block, std::size_t maxFrames, std::size_t* got, std::string* error) {
  *got = 0;
  if (file_ == nullptr) {
    *error = "cannot read " + path_ + ": not open";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(info_.channels);
  interleaved_.resize(maxFrames * count);
  const sf_count_t frames = sf_readf_double(file_, interleaved_.data(), static_cast<sf_count_t>(maxFrames));
  // A short count can mean the end of the file or a failure, and only the error state tells them
  // apart.
  const int status = sf_error(file_);
  if (status != SF_ERR_NO_ERROR) {
    *error = "cannot read " + path_ + ": " + sf_error_number(status);
    return false;
  }
  *got = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  block->resize(count);
  for (std::size_t c = 0; c < count; ++c) {
    std::vector<double>& channel = (*block)[c];
    if (channel.size() < *got) channel.resize(*got);
    // Frame i of channel c lies at i * count + c: in stereo, frame 3 of channel 1 is sample 7.
    for (std::size_t i = 0; i < *got; ++i) channel[i] = interleaved_[i * count + c];
  }
  return true;
}

AudioWriter::~AudioWriter() { discard(); }

// Drops whatever is unfinished: closes the sound file, then removes the temporary one. Both
// members are cleared, so a second call does nothing, and after a successful commit the destructor
// finds nothing to remove.
void AudioWriter::discard() {
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

bool AudioWriter::open(const std::string& path, int channels, double sampleRate, std::string* error) {
  // Opening again abandons an earlier file that was not committed.
  discard();
  path_ = path;
  // SF_INFO holds the rate as an int, so a fractional one is rounded: 44099.6 is written as 44100.
  const double rate = std::round(sampleRate);
  if (channels <= 0) {
    *error = "cannot write " + path + ": no channels to write";
    return false;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // upper limit also keeps the cast to int in range.
  if (!(rate >= 1.0 && rate <= 1.0e7)) {
    *error = "cannot write " + path + ": unusable sample rate";
    return false;
  }
  const int fd = CreateTemporaryBeside(path, &temporaryPath_, error);
  if (fd < 0) return false;
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it as well and nothing else may
  // close it after success.
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (file_ == nullptr) {
    close(fd);
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    discard();
    return false;
  }
  channels_ = static_cast<std::size_t>(channels);
  return true;
}

// Each channel must hold at least the given number of frames; only the number of channels is
// checked. A failure leaves the temporary file in place until discard, the destructor or the next
// open removes it.
bool AudioWriter::write(const Block& block, std::size_t frames, std::string* error) {
  if (file_ == nullptr || block.size() != channels_) {
    *error = "cannot write " + path_ + ": not open for these channels";
    return false;
  }
  interleaved_.resize(frames * channels_);
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < channels_; ++c) interleaved_[i * channels_ + c] = block[c][i];
  }
  if (sf_writef_double(file_, interleaved_.data(), static_cast<sf_count_t>(frames)) !=
      static_cast<sf_count_t>(frames)) {
    *error = "cannot write " + path_ + ": " + sf_strerror(file_);
    return false;
  }
  return true;
}

// Finishes the file and gives it the target's name. Afterwards the writer is closed whatever the
// result, and a further write needs a new open.
bool AudioWriter::commit(std::string* error) {
  if (file_ == nullptr) {
    *error = "cannot write " + path_ + ": not open";
    return false;
  }
  // Closing completes the file's header, so its result counts as much as that of the writes. file_
  // is cleared before the check so that discard does not close it a second time.
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0) {
    *error = "cannot write " + path_ + ": the file could not be completed";
    discard();
    return false;
  }
  // The name leaves the member before the move: from here MoveIntoPlace removes the temporary file
  // if it fails, and the destructor must not unlink it.
  const std::string temporaryPath = temporaryPath_;
  temporaryPath_.clear();
  return MoveIntoPlace(temporaryPath, path_, error);
}

// Appends block after block until a read returns no frames, so the length comes from what was
// decoded and not from the file's header. On a failure midway *audio holds what was read so far.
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
      audio->channels[c].insert(audio->channels[c].end(), block[c].begin(), block[c].begin() + static_cast<std::ptrdiff_t>(got));
    }
  }
  // Channel 0 exists because open refuses a file without channels.
  audio->frameCount = audio->channels[0].size();
  return true;
}

// Every channel must hold at least frameCount samples. An early return leaves the writer
// uncommitted, and its destructor removes the temporary file. With no frames the loop is skipped
// and the result is a valid file without audio.
bool WriteAudioFile(const std::string& path, const Audio& audio, std::string* error) {
  AudioWriter writer;
  if (!writer.open(path, static_cast<int>(audio.channels.size()), audio.sampleRate, error)) return false;
  Block block(audio.channels.size());
  for (std::size_t start = 0; start < audio.frameCount; start += kFileBlock) {
    // The last block takes what is left: 10000 frames go out as 4096, 4096 and 1808.
    const std::size_t count = std::min(kFileBlock, audio.frameCount - start);
    for (std::size_t c = 0; c < block.size(); ++c) {
      const auto first = audio.channels[c].begin() + static_cast<std::ptrdiff_t>(start);
      block[c].assign(first, first + static_cast<std::ptrdiff_t>(count));
    }
    if (!writer.write(block, count, error)) return false;
  }
  return writer.commit(error);
}

double TestSignalSample(std::size_t channel, std::size_t frame, double sampleRate, double seconds) {
  const double startHz = 40.0;
  const double ratio = std::log(12000.0 / startHz);
  const double t = static_cast<double>(frame) / sampleRate;
  // The phase is the integral of a frequency that grows as 40 * exp(t / seconds * ratio). At t = 0
  // that is 40 Hz; at t = seconds it is 40 * 300 = 12000 Hz. A length of zero would divide by
  // zero, so the phase stays 0 there.
  const double phase =
      seconds > 0.0 ? 2.0 * kPi * startHz * seconds / ratio * (std::exp(t / seconds * ratio) - 1.0) : 0.0;
  const double offset = 0.25 * kPi * static_cast<double>(channel);
  // The amplitudes add up to 0.5 at most, half of full scale. The channel offset applies to the
  // sweep alone; the 110 Hz tone is the same in every channel.
  return 0.35 * std::sin(phase + offset) + 0.15 * std::sin(2.0 * kPi * 110.0 * t);
}

Audio TestSignal(int channels, double sampleRate, double seconds) {
  Audio audio;
  audio.sampleRate = sampleRate;
  const double frames = std::floor(seconds * sampleRate);
  // A negative, NaN or huge length gives no frames instead of an undefined cast or an enormous
  // allocation.
  audio.frameCount = frames > 0.0 && frames < 1.0e9 ? static_cast<std::size_t>(frames) : 0;
  // The sweep is timed by the whole frames really made, which may be slightly less than the
  // seconds asked for.
  const double duration = static_cast<double>(audio.frameCount) / sampleRate;
  audio.channels.assign(channels > 0 ? static_cast<std::size_t>(channels) : 0, std::vector<double>(audio.frameCount));
  for (std::size_t c = 0; c < audio.channels.size(); ++c) {
    for (std::size_t i = 0; i < audio.frameCount; ++i) {
      audio.channels[c][i] = TestSignalSample(c, i, sampleRate, duration);
    }
  }
  return audio;
}

// All checks come before the plug-in is touched, so a refusal leaves it neither resumed nor
// reconfigured and *report unchanged.
bool ProcessStream(Plugin& plugin, int inputChannels, double sampleRate, std::size_t expectedFrames,
                   const BlockSource& source, const BlockSink& sink, const ProcessOptions& options,
                   ProcessReport* report, std::string* error) {
  const AEffect* effect = plugin.effect();
  if (effect == nullptr) {
    *error = "the plug-in instance is closed";
    return false;
  }
  const int inputs = effect->numInputs;
  const int outputs = effect->numOutputs;
  if (inputs < 0 || outputs <= 0) {
    *error = "the plug-in has no audio outputs";
    return false;
  }
  if (inputs > kMaxChannels || outputs > kMaxChannels) {
    *error = "the plug-in claims " + std::to_string(inputs) + " input(s) and " + std::to_string(outputs) +
             " output(s); at most " + std::to_string(kMaxChannels) + " of each are supported";
    return false;
  }
  if (inputChannels != inputs) {
    *error = "the input has " + std::to_string(inputChannels) + " channel(s) but the plug-in takes " +
             std::to_string(inputs) + "; channels are not mapped";
    return false;
  }
  if (options.blockSize < 1 || options.blockSize > (1 << 20)) {
    *error = "the block size must be between 1 and 1048576";
    return false;
  }
  if (options.doublePrecision && (effect->flags & effFlagsCanDoubleReplacing) == 0) {
    *error = "the plug-in does not process in double precision";
    return false;
  }
  // The negated form also refuses NaN.
  if (!(sampleRate > 0.0 && sampleRate < 1.0e7)) {
    *error = "unusable sample rate";
    return false;
  }
  const std::size_t block = static_cast<std::size_t>(options.blockSize);
  const std::size_t inCount = static_cast<std::size_t>(inputs);
  const std::size_t outCount = static_cast<std::size_t>(outputs);
  Block input(inCount, std::vector<double>(block));
  Block output(outCount, std::vector<double>(block));
  std::vector<std::vector<float>> floatIn(inCount, std::vector<float>(block));
  std::vector<std::vector<float>> floatOut(outCount, std::vector<float>(block));
  std::vector<float*> floatInPtr, floatOutPtr;
  std::vector<double*> doubleInPtr, doubleOutPtr;
  // The pointer tables are built once and used for every block, so the vectors must keep their
  // storage. A source may write into the input block but must not make its channels reallocate;
  // they already hold a full block.
  for (auto& channel : floatIn) floatInPtr.push_back(channel.data());
  for (auto& channel : floatOut) floatOutPtr.push_back(channel.data());
  for (auto& channel : input) doubleInPtr.push_back(channel.data());
  for (auto& channel : output) doubleOutPtr.push_back(channel.data());
  // Some plug-ins read inputs[0] even with no inputs; give them a valid array.
  float* noFloat[1] = {nullptr};
  double* noDouble[1] = {nullptr};

  // Rate and block size are set before resume, as VST 2 plug-ins expect, since they may size their
  // buffers from them.
  plugin.setSampleRate(static_cast<float>(sampleRate));
  plugin.setBlockSize(options.blockSize);
  plugin.resume();
  std::chrono::steady_clock::duration busy{};
  std::size_t done = 0;
  bool ok = true;
  for (;;) {
    std::size_t count = 0;
    if (!source(&input, block, &count, error)) {
      ok = false;
      break;
    }
    if (count == 0) break;
    // A source that reports more than it was asked for is cut to the block, because the buffers
    // end there.
    count = std::min(count, block);
    const VstInt32 frames = static_cast<VstInt32>(count);
    for (std::size_t c = 0; c < inCount; ++c) {
      for (std::size_t i = 0; i < count; ++i) floatIn[c][i] = VSTGUI::ToSinglePrecision(input[c][i]);
    }
    // Cleared each time so that an output the plug-in does not write is silent and does not repeat
    // the previous block.
    for (auto& channel : floatOut) std::fill(channel.begin(), channel.end(), 0.0f);
    for (auto& channel : output) std::fill(channel.begin(), channel.end(), 0.0);
    const auto began = std::chrono::steady_clock::now();
    if (options.doublePrecision) {
      // The double path may overwrite its inputs in place; they are refilled every block.
      plugin.processDouble(inputs > 0 ? doubleInPtr.data() : noDouble, doubleOutPtr.data(), frames);
    } else {
      plugin.process(inputs > 0 ? floatInPtr.data() : noFloat, floatOutPtr.data(), frames);
      for (std::size_t c = 0; c < outCount; ++c) {
        for (std::size_t i = 0; i < count; ++i) output[c][i] = floatOut[c][i];
      }
    }
    // The clock leaves out the source, the narrowing to float and the sink, so slow files do not
    // count against the plug-in.
    busy += std::chrono::steady_clock::now() - began;
    if (!sink(output, count, error)) {
      ok = false;
      break;
    }
    done += count;
    // The expected length may be too small, or zero when unknown; the larger value keeps the total
    // from falling below the frames done.
    if (options.progress) options.progress(done, std::max(done, expectedFrames));
  }
  // Reached after a failed source or sink too, so each resume has its suspend. The report then
  // covers the blocks that the sink accepted.
  plugin.suspend();
  if (report != nullptr) {
    report->frames = done;
    report->audioSeconds = static_cast<double>(done) / sampleRate;
    report->processingSeconds = std::chrono::duration<double>(busy).count();
  }
  return ok;
}

// The result is collected apart and moved to *output only on success, so a failure leaves *output
// alone and it may even be the same object as the input. Each input channel must hold frameCount
// samples.
bool ProcessAudio(Plugin& plugin, const Audio& input, const ProcessOptions& options, Audio* output,
                  ProcessReport* report, std::string* error) {
  std::size_t position = 0;
  // ProcessStream gives blocks of at least maxFrames samples per channel, which is why the copy
  // does not resize. At the end position equals frameCount and *got becomes 0.
  const BlockSource source = [&input, &position](Block* block, std::size_t maxFrames, std::size_t* got,
                                                 std::string*) {
    *got = std::min(maxFrames, input.frameCount - position);
    for (std::size_t c = 0; c < input.channels.size(); ++c) {
      std::copy_n(input.channels[c].begin() + static_cast<std::ptrdiff_t>(position), *got, (*block)[c].begin());
    }
    position += *got;
    return true;
  };
  Audio result;
  result.sampleRate = input.sampleRate;
  const BlockSink sink = [&result](const Block& block, std::size_t frames, std::string*) {
    result.channels.resize(block.size());
    for (std::size_t c = 0; c < block.size(); ++c) {
      result.channels[c].insert(result.channels[c].end(), block[c].begin(),
                                block[c].begin() + static_cast<std::ptrdiff_t>(frames));
    }
    result.frameCount += frames;
    return true;
  };
  if (!ProcessStream(plugin, static_cast<int>(input.channels.size()), input.sampleRate, input.frameCount, source,
                     sink, options, report, error)) {
    return false;
  }
  // With an empty input the sink never runs, so the channels are made here, one empty vector per
  // output.
  if (result.channels.empty() && plugin.effect() != nullptr) {
    result.channels.assign(static_cast<std::size_t>(plugin.effect()->numOutputs), std::vector<double>());
  }
  *output = std::move(result);
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
  std::string temporaryPath;
  const int fd = CreateTemporaryBeside(path, &temporaryPath, error);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may accept only part of the bytes or be interrupted by a signal; the loop goes on from
    // the first byte not yet written.
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(temporaryPath.c_str());
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Some file systems report a failed write only on close, so the target is not replaced unless
  // this succeeds.
  if (close(fd) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temporaryPath.c_str());
    return false;
  }
  return MoveIntoPlace(temporaryPath, path, error);
}

// Reads until read returns 0 without asking for the size first, so pipes work as well. *bytes is
// left alone if the file cannot be opened, but holds a part of it after a failed read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes->clear();
  unsigned char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes->insert(bytes->end(), buffer, buffer + got);
  }
  close(fd);
  return true;
}

// Compares device and inode, so links and different spellings of a path count as the same file. If
// either path cannot be examined the answer is false, which includes an output that does not exist
// yet.
bool SameFile(const std::string& first, const std::string& second) {
  struct stat a{};
  struct stat b{};
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace plughost
