// The test host against a real third-party VST 2.4 plug-in: Debian's
// "3 Band EQ" (dpf-plugins-vst), which exports only "main".
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/plughost/Commands.h"
#include "tools/plughost/PlugHost.h"
#include "tools/plughost/ProcessingEngine.h"
#include "tools/plughost/SoundFiles.h"
#include "tools/plughost/TestSignal.h"

namespace {

using plughost::Audio;
using plughost::Plugin;

// Runs an installed stereo equaliser through the test host and checks its identity, its audio
// path, the effect of one parameter and the refusal to save a state. Some tests load the plug-in
// and call it directly, others go through RunCommandLine and read its exit code and text. SetUp
// skips when the plug-in file is absent and otherwise makes a private folder. Tests take their
// file paths from File, because TearDown deletes the names recorded there and can then remove the
// emptied folder.
class ThirdPartyEq : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat status{};
    if (std::string(THIRD_PARTY_EQ_PATH).empty() || stat(THIRD_PARTY_EQ_PATH, &status) != 0) {
      GTEST_SKIP() << "3BandEQ-vst.so (Debian package dpf-plugins-vst) is not installed";
    }
    std::string pattern = ::testing::TempDir() + "e2e-eq-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    // Set only after mkdtemp succeeded; after a skip or a failure it stays empty and TearDown
    // leaves the disk alone.
    folder = name.data();
  }
  void TearDown() override {
    // The files go first, since rmdir removes only an empty folder. A recorded name that was never
    // written just makes unlink fail, which is ignored.
    for (const std::string& file : created) unlink(file.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
  // Records and returns a path without creating the file. The result is a copy, so a later
  // push_back cannot invalidate it.
  std::string File(const std::string& name) {
    created.push_back(folder + "/" + name);
    return created.back();
  }
  static double Rms(const std::vector<double>& samples) {
    double sum = 0.0;
    for (double s : samples) sum += s * s;
    // No samples give 0.0 instead of a division by zero.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
  }

  std::string folder;
  std::vector<std::string> created;
};

TEST_F(ThirdPartyEq, TellsItsIdentity) {
  std::string error;
  auto plugin = Plugin::Load(THIRD_PARTY_EQ_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  EXPECT_EQ(plugin->entryPointName(), "main");
  plugin->open();
  EXPECT_EQ(plugin->effectName(), "3 Band EQ");
  EXPECT_EQ(plugin->vendorString(), "DISTRHO");
  EXPECT_EQ(plugin->vstVersion(), 2400);
  const AEffect* e = plugin->effect();
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_GE(e->numParams, 4);
  EXPECT_NE(e->flags & effFlagsCanReplacing, 0);
  EXPECT_EQ(plugin->parameterName(0), "Low");
  // The plug-in asked the host's version while it was being created.
  EXPECT_GT(plugin->countCallbacks(audioMasterVersion), 0u);

  // Without a display the editor is not asked for its size: that peer cannot
  // answer without a working X server.
  const char* display = std::getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the pointer that getenv returned.
  const std::string savedDisplay = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  std::ostringstream out, err;
  // EXPECT rather than ASSERT, so that a failure still reaches the line that restores DISPLAY.
  EXPECT_EQ(plughost::RunCommandLine({"info", THIRD_PARTY_EQ_PATH}, out, err), 0) << err.str();
  if (display != nullptr) setenv("DISPLAY", savedDisplay.c_str(), 1);
  EXPECT_NE(out.str().find("effect name:    3 Band EQ"), std::string::npos) << out.str();
}

TEST_F(ThirdPartyEq, RunsAWavFileThroughIt) {
  const std::string in = File("in.wav");
  const std::string out = File("out.wav");
  std::string error;
  const Audio signal = plughost::TestSignal(2, 44100.0, 0.5);
  ASSERT_TRUE(plughost::WriteAudioFile(in, signal, &error)) << error;
  std::ostringstream stdoutText, stderrText;
  ASSERT_EQ(plughost::RunCommandLine({"process", THIRD_PARTY_EQ_PATH, in, out, "--block", "256"}, stdoutText,
                                     stderrText),
            0)
      << stderrText.str();
  EXPECT_NE(stdoutText.str().find("real-time factor"), std::string::npos);
  Audio processed;
  ASSERT_TRUE(plughost::ReadAudioFile(out, &processed, &error)) << error;
  ASSERT_EQ(processed.channels.size(), 2u);
  // The length must match to the frame, even if it is no multiple of the 256-frame block.
  ASSERT_EQ(processed.frameCount, signal.frameCount);
  for (std::size_t c = 0; c < 2; ++c) {
    for (double s : processed.channels[c]) ASSERT_TRUE(std::isfinite(s));
    // All bands at 0 dB: the level comes through.
    EXPECT_NEAR(Rms(processed.channels[c]) / Rms(signal.channels[c]), 1.0, 0.25) << c;
  }
}

TEST_F(ThirdPartyEq, ParametersSetThroughTheHostShapeTheSound) {
  std::string error;
  auto plugin = Plugin::Load(THIRD_PARTY_EQ_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  plugin->open();
  // A low tone: cutting the low band takes a good part of it away (about 11 dB).
  Audio tone;
  tone.sampleRate = 44100.0;
  // Half a second holds 30 whole cycles of 60 Hz (735 frames each), so the tone's RMS is 0.5 /
  // sqrt(2), about 0.354.
  tone.frameCount = 22050;
  tone.channels.assign(2, std::vector<double>(tone.frameCount));
  for (std::size_t i = 0; i < tone.frameCount; ++i) {
    tone.channels[0][i] = tone.channels[1][i] = 0.5 * std::sin(2.0 * 3.14159265358979 * 60.0 * static_cast<double>(i) / 44100.0);
  }
  plughost::ProcessOptions options;
  Audio flat, cut;
  ASSERT_TRUE(plughost::ProcessAudio(*plugin, tone, options, &flat, nullptr, &error)) << error;
  // The flat run comes first because a parameter keeps its value on this instance. VST parameters
  // run from 0 to 1, so this is the lower end of "Low".
  plugin->setParameter(0, 0.0f);
  EXPECT_EQ(plugin->getParameter(0), 0.0f);
  ASSERT_TRUE(plughost::ProcessAudio(*plugin, tone, options, &cut, nullptr, &error)) << error;
  EXPECT_NEAR(Rms(flat.channels[0]), Rms(tone.channels[0]), 1e-3);
  // Half the level is a cut of about 6 dB, well short of the expected 11 dB.
  EXPECT_LT(Rms(cut.channels[0]), 0.5 * Rms(flat.channels[0]));
}

TEST_F(ThirdPartyEq, StateCommandSaysThereIsNoChunk) {
  // Recorded although no file is expected, so that one written by mistake is still removed.
  const std::string saved = File("state.bin");
  std::ostringstream out, err;
  EXPECT_EQ(plughost::RunCommandLine({"state", THIRD_PARTY_EQ_PATH, "--save", saved}, out, err), 1);
  EXPECT_NE(err.str().find("no state chunk"), std::string::npos) << err.str();
  struct stat status{};
  // stat has to fail: a refused save must not leave even an empty file.
  EXPECT_NE(stat(saved.c_str(), &status), 0);
}

}  // namespace
