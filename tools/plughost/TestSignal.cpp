#include "tools/plughost/TestSignal.h"

#include <cmath>

namespace plughost {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Voice {
  double pitchHz;
  double quiet, loud, medium;  // peak levels of the three tones
  double offset;
};

const Voice kVoices[2] = {{220.0, 0.05, 0.6, 0.3, 0.3}, {330.0, 0.08, 0.7, 0.25, -0.2}};

constexpr double kLoudStart = 0.2;
constexpr double kOffsetFull = 0.3;  // the offset fades in from kLoudStart to here
constexpr double kSilenceStart = 0.5;
constexpr double kMediumStart = 0.625;

// The moment `share` of the length, moved to the tone's nearest zero
// crossing so that its level changes without a step.
double AtZeroCrossing(double share, double seconds, double pitchHz) {
  return std::round(share * seconds * 2.0 * pitchHz) / (2.0 * pitchHz);
}

}  // namespace

double TestSignalSample(std::size_t channel, std::size_t frame, double sampleRate, double seconds) {
  const Voice& voice = kVoices[channel % 2];
  const double t = static_cast<double>(frame) / sampleRate;
  double level = voice.medium;
  if (t < AtZeroCrossing(kLoudStart, seconds, voice.pitchHz)) {
    level = voice.quiet;
  } else if (t < AtZeroCrossing(kSilenceStart, seconds, voice.pitchHz)) {
    level = voice.loud;
  } else if (t < AtZeroCrossing(kMediumStart, seconds, voice.pitchHz)) {
    level = 0.0;
  }
  // A slow fade keeps the DC blocker's answer to the offset small.
  const double at = seconds > 0.0 ? t / seconds : 0.0;
  double offset = 0.0;
  if (at >= kOffsetFull) {
    offset = voice.offset;
  } else if (at > kLoudStart) {
    offset = voice.offset * (at - kLoudStart) / (kOffsetFull - kLoudStart);
  }
  return offset + level * std::sin(2.0 * kPi * voice.pitchHz * t);
}

const std::vector<Passage>& TestSignalPassages() {
  static const std::vector<Passage> passages = {{0.0, "quiet"},
                                                {kLoudStart, "loud; a DC offset fades in"},
                                                {kSilenceStart, "silence"},
                                                {kMediumStart, "medium"}};
  return passages;
}

Audio TestSignal(int channels, double sampleRate, double seconds) {
  Audio audio;
  audio.sampleRate = sampleRate;
  const double frames = std::floor(seconds * sampleRate);
  audio.frameCount = frames > 0.0 && frames < 1.0e9 ? static_cast<std::size_t>(frames) : 0;
  const double duration = static_cast<double>(audio.frameCount) / sampleRate;
  audio.channels.assign(channels > 0 ? static_cast<std::size_t>(channels) : 0, std::vector<double>(audio.frameCount));
  for (std::size_t c = 0; c < audio.channels.size(); ++c) {
    for (std::size_t i = 0; i < audio.frameCount; ++i) {
      audio.channels[c][i] = TestSignalSample(c, i, sampleRate, duration);
    }
  }
  return audio;
}

}  // namespace plughost
