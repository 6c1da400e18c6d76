#include "tools/plughost/AudioFiles.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/plughost/PlugHost.h"

namespace plughost {

namespace {

constexpr double kPi = 3.14159265358979323846;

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
  std::string pattern = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  *temporaryPath = name.data();
  return fd;
}

bool MoveIntoPlace(const std::string& temporaryPath, const std::string& path, std::string* error) {
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temporaryPath.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool ReadAudioFile(const std::string& path, Audio* audio, std::string* error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) {
      *error = "cannot open " + path + ": " + std::strerror(errno);
    } else {
      *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    }
    return false;
  }
  if (info.channels <= 0 || info.frames < 0 || info.samplerate <= 0) {
    sf_close(file);
    *error = "cannot read " + path + ": no audio in it";
    return false;
  }
  const std::size_t channels = static_cast<std::size_t>(info.channels);
  std::vector<double> interleaved;
  std::vector<double> chunk(4096 * channels);
  for (;;) {
    const sf_count_t got = sf_readf_double(file, chunk.data(), 4096);
    if (got <= 0) break;
    interleaved.insert(interleaved.end(), chunk.begin(), chunk.begin() + got * static_cast<sf_count_t>(channels));
  }
  const int status = sf_error(file);
  sf_close(file);
  if (status != SF_ERR_NO_ERROR) {
    *error = "cannot read " + path + ": " + sf_error_number(status);
    return false;
  }
  audio->sampleRate = info.samplerate;
  audio->frameCount = interleaved.size() / channels;
  audio->channels.assign(channels, std::vector<double>(audio->frameCount));
  for (std::size_t frame = 0; frame < audio->frameCount; ++frame) {
    for (std::size_t c = 0; c < channels; ++c) audio->channels[c][frame] = interleaved[frame * channels + c];
  }
  return true;
}

bool WriteAudioFile(const std::string& path, const Audio& audio, std::string* error) {
  if (audio.channels.empty()) {
    *error = "cannot write " + path + ": no channels to write";
    return false;
  }
  const double rate = std::round(audio.sampleRate);
  if (!(rate >= 1.0 && rate <= 1.0e7)) {
    *error = "cannot write " + path + ": unusable sample rate";
    return false;
  }
  std::string temporaryPath;
  const int fd = CreateTemporaryBeside(path, &temporaryPath, error);
  if (fd < 0) return false;
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = static_cast<int>(audio.channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (file == nullptr) {
    close(fd);
    unlink(temporaryPath.c_str());
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const std::size_t channels = audio.channels.size();
  std::vector<double> interleaved(4096 * channels);
  bool written = true;
  for (std::size_t start = 0; start < audio.frameCount && written; start += 4096) {
    const std::size_t count = std::min<std::size_t>(4096, audio.frameCount - start);
    for (std::size_t frame = 0; frame < count; ++frame) {
      for (std::size_t c = 0; c < channels; ++c) interleaved[frame * channels + c] = audio.channels[c][start + frame];
    }
    written = sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(count)) ==
              static_cast<sf_count_t>(count);
  }
  const int closed = sf_close(file);
  if (!written || closed != 0) {
    unlink(temporaryPath.c_str());
    *error = "cannot write " + path + ": the file could not be written completely";
    return false;
  }
  return MoveIntoPlace(temporaryPath, path, error);
}

Audio TestSignal(int channels, double sampleRate, double seconds) {
  Audio audio;
  audio.sampleRate = sampleRate;
  const double frames = std::floor(seconds * sampleRate);
  audio.frameCount = frames > 0.0 && frames < 1.0e9 ? static_cast<std::size_t>(frames) : 0;
  audio.channels.assign(channels > 0 ? static_cast<std::size_t>(channels) : 0,
                        std::vector<double>(audio.frameCount));
  const double duration = static_cast<double>(audio.frameCount) / sampleRate;
  for (std::size_t c = 0; c < audio.channels.size(); ++c) {
    const double offset = 0.25 * kPi * static_cast<double>(c);
    for (std::size_t i = 0; i < audio.frameCount; ++i) {
      const double t = static_cast<double>(i) / sampleRate;
      // Exponential sweep from 40 Hz to 12 kHz over the whole signal.
      const double start = 40.0;
      const double ratio = std::log(12000.0 / start);
      const double phase = duration > 0.0 ? 2.0 * kPi * start * duration / ratio * (std::exp(t / duration * ratio) - 1.0)
                                          : 0.0;
      audio.channels[c][i] = 0.35 * std::sin(phase + offset) + 0.15 * std::sin(2.0 * kPi * 110.0 * t);
    }
  }
  return audio;
}

bool ProcessAudio(Plugin& plugin, const Audio& input, const ProcessOptions& options, Audio* output,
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
  if (input.channels.size() != static_cast<std::size_t>(inputs)) {
    *error = "the input has " + std::to_string(input.channels.size()) + " channel(s) but the plug-in takes " +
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
  if (!(input.sampleRate > 0.0 && input.sampleRate < 1.0e7)) {
    *error = "unusable sample rate";
    return false;
  }
  const std::size_t block = static_cast<std::size_t>(options.blockSize);
  output->sampleRate = input.sampleRate;
  output->frameCount = input.frameCount;
  output->channels.assign(static_cast<std::size_t>(outputs), std::vector<double>(input.frameCount));

  plugin.setSampleRate(static_cast<float>(input.sampleRate));
  plugin.setBlockSize(options.blockSize);
  plugin.resume();

  std::vector<std::vector<float>> floatIn(static_cast<std::size_t>(inputs), std::vector<float>(block));
  std::vector<std::vector<float>> floatOut(static_cast<std::size_t>(outputs), std::vector<float>(block));
  std::vector<std::vector<double>> doubleIn(static_cast<std::size_t>(inputs), std::vector<double>(block));
  std::vector<std::vector<double>> doubleOut(static_cast<std::size_t>(outputs), std::vector<double>(block));
  std::vector<float*> floatInPtr, floatOutPtr;
  std::vector<double*> doubleInPtr, doubleOutPtr;
  for (auto& channel : floatIn) floatInPtr.push_back(channel.data());
  for (auto& channel : floatOut) floatOutPtr.push_back(channel.data());
  for (auto& channel : doubleIn) doubleInPtr.push_back(channel.data());
  for (auto& channel : doubleOut) doubleOutPtr.push_back(channel.data());
  // Some plug-ins read inputs[0] even with no inputs; give them a valid array.
  float* noFloat[1] = {nullptr};
  double* noDouble[1] = {nullptr};

  std::chrono::steady_clock::duration busy{};
  for (std::size_t start = 0; start < input.frameCount; start += block) {
    const std::size_t count = std::min(block, input.frameCount - start);
    const VstInt32 frames = static_cast<VstInt32>(count);
    for (std::size_t c = 0; c < static_cast<std::size_t>(inputs); ++c) {
      for (std::size_t i = 0; i < count; ++i) {
        doubleIn[c][i] = input.channels[c][start + i];
        floatIn[c][i] = static_cast<float>(input.channels[c][start + i]);
      }
    }
    for (auto& channel : floatOut) std::fill(channel.begin(), channel.end(), 0.0f);
    for (auto& channel : doubleOut) std::fill(channel.begin(), channel.end(), 0.0);
    const auto began = std::chrono::steady_clock::now();
    if (options.doublePrecision) {
      plugin.processDouble(inputs > 0 ? doubleInPtr.data() : noDouble, doubleOutPtr.data(), frames);
    } else {
      plugin.process(inputs > 0 ? floatInPtr.data() : noFloat, floatOutPtr.data(), frames);
    }
    busy += std::chrono::steady_clock::now() - began;
    for (std::size_t c = 0; c < static_cast<std::size_t>(outputs); ++c) {
      for (std::size_t i = 0; i < count; ++i) {
        output->channels[c][start + i] = options.doublePrecision ? doubleOut[c][i] : floatOut[c][i];
      }
    }
    if (options.progress) options.progress(start + count, input.frameCount);
  }
  plugin.suspend();
  if (report != nullptr) {
    report->audioSeconds = static_cast<double>(input.frameCount) / input.sampleRate;
    report->processingSeconds = std::chrono::duration<double>(busy).count();
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
  std::string temporaryPath;
  const int fd = CreateTemporaryBeside(path, &temporaryPath, error);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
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
  if (close(fd) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temporaryPath.c_str());
    return false;
  }
  return MoveIntoPlace(temporaryPath, path, error);
}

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

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a{};
  struct stat b{};
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace plughost
