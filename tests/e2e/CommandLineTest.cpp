// The built plug-in through the command-line host, as a user first meets it:
// what `plughost info` tells about it, and what the demo's run of the
// built-in signal does to the sound (the numbers behind the demo's picture).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/plughost/Commands.h"
#include "tools/plughost/SoundFiles.h"
#include "tools/plughost/TestSignal.h"

#ifndef TRELL_PLUGIN_PATH
#error "the end-to-end tests need the path of the built plug-in file"
#endif

namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun Command(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = plughost::RunCommandLine(arguments, out, err);
  return {status, out.str(), err.str()};
}

// The plug-in answers no indexed program name: its current program's own
// name is shown, as hosts show it.
TEST(CommandLine, InfoListsTheProgramName) {
  const CommandRun run = Command({"info", TRELL_PLUGIN_PATH});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("programs:       1\n  0: KESTRAVON_Ruvo_(20160214 (current)\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("no name given"), std::string::npos) << run.out;
}

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "e2e-demo-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder = name.data();
  }
  void TearDown() override {
    for (const char* file : {"/demo.wav", "/demo.png"}) unlink((folder + file).c_str());
    rmdir(folder.c_str());
  }
  // Lowest, highest and mean sample of a channel from `from` to `to` seconds.
  struct Stretch {
    double low, high, mean;
  };
  Stretch Measure(const plughost::Audio& audio, std::size_t channel, double from, double to) {
    const auto first = static_cast<std::size_t>(from * audio.sampleRate);
    const auto last = std::min(audio.frameCount, static_cast<std::size_t>(to * audio.sampleRate));
    Stretch stretch{1e9, -1e9, 0.0};
    for (std::size_t i = first; i < last; ++i) {
      const double sample = audio.channels[channel][i];
      stretch.low = std::min(stretch.low, sample);
      stretch.high = std::max(stretch.high, sample);
      stretch.mean += sample;
    }
    stretch.mean /= static_cast<double>(last - first);
    return stretch;
  }
  std::string folder;
};

// The demo's command: 12 s of the built-in signal, drawn before and after.
// Quiet and loud passages both come out at +-0.5, the DC offset is gone,
// silence stays silent, and after it the envelopes, held through the
// silence, release at 0.05 per second.
TEST_F(DemoRun, TheEffectLevelsEveryPassageAndRemovesTheOffset) {
  const std::string out = folder + "/demo.wav", picture = folder + "/demo.png";
  const CommandRun run = Command({"process", TRELL_PLUGIN_PATH, out, "--seconds", "12", "--plot", picture});
  ASSERT_EQ(run.status, 0) << run.err;
  plughost::Audio audio;
  std::string error;
  ASSERT_TRUE(plughost::ReadAudioFile(out, &audio, &error)) << error;
  ASSERT_EQ(audio.frameCount, 12u * 44100u);
  const plughost::Audio input = plughost::TestSignal(2, 44100.0, 12.0);
  for (std::size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    // Quiet (0-2.4 s): lifted from at most 0.08 to +-0.5.
    const Stretch quietIn = Measure(input, c, 0.5, 2.3), quiet = Measure(audio, c, 0.5, 2.3);
    EXPECT_LE(quietIn.high, 0.08);
    EXPECT_NEAR(quiet.high, 0.5, 1e-3);
    EXPECT_NEAR(quiet.low, -0.5, 1e-3);
    // Loud (2.4-6 s), the offset in full from 3.6 s: brought down and centred.
    const Stretch loudIn = Measure(input, c, 4.0, 5.9), loud = Measure(audio, c, 4.0, 5.9);
    EXPECT_GE(std::max(loudIn.high, -loudIn.low), 0.85);
    EXPECT_GE(std::fabs(loudIn.mean), 0.19);
    EXPECT_NEAR(loud.high, 0.5, 1e-3);
    EXPECT_NEAR(loud.low, -0.5, 1e-3);
    EXPECT_LT(std::fabs(loud.mean), 0.01);
    // Silence (6-7.5 s), the offset alone: nothing comes out.
    const Stretch silence = Measure(audio, c, 6.5, 7.4);
    EXPECT_LT(std::max(silence.high, -silence.low), 0.01);
    // Medium (7.5-12 s): it starts at the level the envelopes held and rises.
    const Stretch early = Measure(audio, c, 7.6, 8.0), late = Measure(audio, c, 11.5, 12.0);
    EXPECT_LT(early.high, 0.3);
    EXPECT_GT(late.high, early.high + 0.05);
    EXPECT_LE(late.high, 0.5 + 1e-9);
    EXPECT_LT(std::fabs(late.mean), 0.01);
  }
  EXPECT_EQ(access(picture.c_str(), R_OK), 0);
}

}  // namespace
