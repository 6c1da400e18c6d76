/*
 * Runs the plughost command line against small fixture plug-ins and checks the status, the printed
 * text and the files it leaves. Command hands the words to RunCommandLine and collects both
 * streams; CommandsTest adds a TempFolder where inputs are written, outputs read back and the
 * entries listed, so that a stray file shows. Status 0 is success, 1 a command that was understood
 * but failed, and 2 a mistake in the command line itself. The last test leaves the command line
 * out and calls WriteFileAtomically directly.
 */
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "tools/plughost/Commands.h"
#include "tools/plughost/FileHelpers.h"
#include "tools/plughost/SoundFiles.h"
#include "tools/plughost/TestSignal.h"

namespace plughost {
namespace {

// What one run gave back. The two streams are kept apart so that a test can tell a report from an
// error message.
struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// The words start with the command, without a program name before it, and need no quoting since no
// command shell splits them.
CommandRun Command(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = RunCommandLine(arguments, out, err);
  return {status, out.str(), err.str()};
}

// A failure is one line on stderr and status 1.
void ExpectOneLineFailure(const CommandRun& run, const std::string& fragment) {
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(fragment), std::string::npos) << run.err;
  // Counting newlines also demands that the message ends in one: text without a final newline
  // counts 0.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// TestSignal takes seconds, so the frame count is divided by the rate: 1000 frames at 22050 Hz is
// about 0.04535 s, which at that rate is 1000 frames again.
Audio Stereo(std::size_t frames, double rate) {
  Audio audio = TestSignal(2, rate, static_cast<double>(frames) / rate);
  return audio;
}

class CommandsTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE returns from this helper only: after a failed write the test is marked as failed
  // but runs on.
  void WriteWav(const std::string& path, const Audio& audio) {
    std::string error;
    ASSERT_TRUE(WriteAudioFile(path, audio, &error)) << error;
  }
  Audio ReadWav(const std::string& path) {
    Audio audio;
    std::string error;
    // EXPECT, not ASSERT: the ASSERT macros return without a value, which a function returning
    // Audio cannot do.
    EXPECT_TRUE(ReadAudioFile(path, &audio, &error)) << error;
    return audio;
  }
  // Only the files the test made: no temporary file left behind.
  void ExpectFolderHolds(std::vector<std::string> expected) {
    std::vector<std::string> names = folder.entries();
    // Both lists are sorted, so callers may name the files in whatever order they like.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
  // gtest builds a new fixture object for each test, so each has a TempFolder object of its own.
  TempFolder folder;
};

// The names in the bad rows, such as a.so, are not created here. A missing plug-in gives status 1,
// so a mistake noticed only after trying to load it would fail its row: the words have to be
// checked first.
TEST_F(CommandsTest, HelpAndUsageErrors) {
  const CommandRun help = Command({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("refused"), std::string::npos);  // the channel rule is documented
  EXPECT_EQ(Command({"process", "--help"}).status, 0);
  EXPECT_NE(help.out.find("refused with IN"), std::string::npos);  // and the rate rule
  EXPECT_EQ(Command({}).status, 2);
  // One parser for every command: each mistake is one line and status 2.
  const std::vector<std::vector<std::string>> bad = {
      {"frobnicate"},
      {"info"},
      {"info", "a.so", "b"},
      {"info", "a.so", "--snapshot", "x.png"},
      {"process", "a.so"},
      {"process", "a.so", "out.wav", "--block"},
      {"process", "a.so", "out.wav", "--block", "0"},
      {"process", "a.so", "out.wav", "--block", "1.5"},
      {"process", "a.so", "out.wav", "--block=1.5"},
      {"process", "a.so", "out.wav", "--double=yes"},
      {"process", "a.so", "out.wav", "--seconds", "nan"},
      {"process", "a.so", "out.wav", "--rate", "-44100"},
      {"process", "a.so", "out.wav", "--volume", "11"},
      {"process", "a.so", "out.wav", "--tempo", "0"},
      {"process", "a.so", "out.wav", "--time-signature", "7"},
      {"process", "a.so", "out.wav", "--time-signature", "7/6"},
      {"process", "a.so", "out.wav", "--time-signature", "0/4"},
      {"process", "a.so", "out.wav", "--plot", "picture.jpg"},
      {"process", "a.so", "out.wav", "--plot", "out.wav"},
      {"state", "a.so", "--double"},
      {"editor", "a.so"},
      {"editor", "a.so", "--snapshot"},
      {"editor", "a.so", "b.so", "--snapshot", "x.png"},
      {"editor", "a.so", "--snapshot", "x.bmp"},
  };
  for (const auto& arguments : bad) {
    const CommandRun run = Command(arguments);
    std::string line;
    // The joined words tell which row failed, as all rows go through the same two checks.
    for (const std::string& word : arguments) line += word + " ";
    EXPECT_EQ(run.status, 2) << line << "\n" << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << "\n" << run.err;
  }
}

TEST_F(CommandsTest, OptionsMayCarryTheirValueAndDoubleDashEndsThem) {
  const std::string out = folder.file("-out.wav");
  const CommandRun run = Command({"process", FIXTURE_GAIN_PATH, "--block=100", "--seconds=0.01", "--", out});
  ASSERT_EQ(run.status, 0) << run.err;
  // 0.01 s at the default 44100 Hz is 441 frames, which a block size of 100 splits into four full
  // blocks and one of 41.
  EXPECT_EQ(ReadWav(out).frameCount, 441u);
  ExpectFolderHolds({"-out.wav"});
}

TEST_F(CommandsTest, InfoPrintsTheIdentity) {
  const CommandRun run = Command({"info", FIXTURE_GAIN_PATH});
  ASSERT_EQ(run.status, 0) << run.err;
  // The ID is the four characters read as one number, first character highest: 'F' 0x46, 'x' 0x78,
  // 'G' 0x47, 'n' 0x6E give 0x4678476E, which is 1182287726.
  for (const char* line : {"effect name:    Fixture Gain", "vendor:         Fixture Vendor",
                           "unique ID:      1182287726 ('FxGn')", "inputs:         2", "outputs:        2",
                           "0: Only (current)", "0: Gain = 1.00", "flags:          0x1030", "editor:         none"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// Four ways to fail, in the order loading meets them: no file, a library without an entry point,
// an entry point that gives no instance, and an instance with the wrong magic number. Each needs a
// message of its own.
TEST_F(CommandsTest, UnusablePluginsFailWithOneLine) {
  ExpectOneLineFailure(Command({"info", folder.file("missing.so")}), "No such file or directory");
  ExpectOneLineFailure(Command({"info", FIXTURE_NO_ENTRY_PATH}), "no entry point");
  ExpectOneLineFailure(Command({"info", FIXTURE_NULL_PATH}), "created no instance");
  ExpectOneLineFailure(Command({"info", FIXTURE_BAD_MAGIC_PATH}), "magic number");
}

TEST_F(CommandsTest, ProcessRunsTheTestSignal) {
  const std::string out = folder.file("out.wav");
  const CommandRun run = Command({"process", FIXTURE_GAIN_PATH, out, "--seconds", "0.5", "--rate", "48000", "--block", "100"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("real-time factor"), std::string::npos);
  const Audio written = ReadWav(out);
  const Audio expected = TestSignal(2, 48000.0, 0.5);
  ASSERT_EQ(written.channels.size(), 2u);
  EXPECT_EQ(written.sampleRate, 48000.0);
  ASSERT_EQ(written.frameCount, 24000u);
  // Steps of 997 check 25 of the 24000 samples. Since 997 is no multiple of the block size, they
  // fall at 25 different places within a block: 0, 97, 94 and so on.
  for (std::size_t i = 0; i < written.frameCount; i += 997) {
    // The WAV holds float samples, so the expected double is rounded to float before the exact
    // comparison.
    EXPECT_EQ(written.channels[1][i], static_cast<float>(expected.channels[1][i]));  // gain 0.5 * 2
  }
  ExpectFolderHolds({"out.wav"});
}

// The host's transport, as the command line sets it, answers every time
// request; it moves on block by block only while playing.
TEST_F(CommandsTest, ProcessGivesThePluginATransport) {
  const std::string out = folder.file("out.wav");
  // 0.5 s at the default 44100 Hz is 22050 frames: 220 blocks of 100 and a last one of 50, hence
  // the 221 requests expected below.
  CommandRun run = Command({"process", FIXTURE_GAIN_PATH, out, "--seconds", "0.5", "--block", "100", "--tempo",
                            "140", "--time-signature", "7/8", "--playing"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The fixture asks once per block.
  EXPECT_NE(run.out.find("transport: 140 BPM in 7/8, playing from frame 0 to 22050; the plug-in asked for the "
                         "time 221 time(s)\n"),
            std::string::npos)
      << run.out;
  // With no transport options the defaults show. The run processes just as many frames as the one
  // before, but a stopped transport stays at frame 0.
  run = Command({"process", FIXTURE_GAIN_PATH, out, "--seconds", "0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("transport: 120 BPM in 4/4, stopped at frame 0;"), std::string::npos) << run.out;
}

// Rate and length shape the built-in signal only: with an input file they
// would be ignored, so they are refused, and nothing is written.
TEST_F(CommandsTest, RateAndSecondsAreRefusedWithAnInputFile) {
  const std::string in = folder.file("in.wav");
  WriteWav(in, Stereo(100, 44100.0));
  for (const char* option : {"--rate", "--seconds"}) {
    const CommandRun run = Command({"process", FIXTURE_GAIN_PATH, in, folder.file("out.wav"), option, "96000"});
    EXPECT_EQ(run.status, 2) << option;
    // The message has to begin its reason with the option's name, which tells this refusal from a
    // complaint about the value 96000.
    EXPECT_NE(run.err.find(std::string(option) + " sets the"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("built-in signal"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  ExpectFolderHolds({"in.wav"});
}

// The output is written in the format its name ends in, never one format
// under another's name; names that say no format are refused.
TEST_F(CommandsTest, ProcessWritesTheFormatTheOutputNameSays) {
  const struct {
    const char* name;
    // A libsndfile format code holds container and sample encoding together, so the exact
    // comparison below also catches the right container with the wrong encoding.
    int format;
  } cases[] = {
      {"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},     {"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},   {"OUT.AIF", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  // Collects the names that succeeded, so the final folder check proves that the refused names
  // below left nothing.
  std::vector<std::string> written;
  for (const auto& c : cases) {
    const std::string out = folder.file(c.name);
    const CommandRun run = Command({"process", FIXTURE_GAIN_PATH, out, "--seconds", "0.1", "--rate", "48000"});
    ASSERT_EQ(run.status, 0) << c.name << " " << run.err;
    // The zeros matter: libsndfile wants format to be 0 when a file is opened for reading, and
    // fills in the fields itself.
    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    // No handle exists after a failed open; sf_strerror with null reports that last failure.
    ASSERT_NE(file, nullptr) << c.name << ": " << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, c.format) << c.name;
    EXPECT_EQ(info.samplerate, 48000) << c.name;
    EXPECT_EQ(info.channels, 2) << c.name;
    // 0.1 s at 48000 Hz. The count must be exact for the lossy Vorbis file too.
    EXPECT_EQ(info.frames, 4800) << c.name;
    written.push_back(c.name);
  }
  // Only the last ending counts, so out.wav.txt is no WAV, and a trailing slash leaves no file
  // name to judge. These are usage errors, hence status 2.
  for (const char* name : {"out.mp3", "out", "out.wav.txt", "out.flac/"}) {
    const CommandRun run = Command({"process", FIXTURE_GAIN_PATH, folder.file(name), "--seconds", "0.1"});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_NE(run.err.find("cannot tell the format"), std::string::npos) << run.err;
  }
  ExpectFolderHolds(written);
}

// The picture of a run: input and output of every channel, as a PNG.
TEST_F(CommandsTest, PlotDrawsTheInputAndTheOutputAsAPng) {
  const std::string picture = folder.file("run.png");
  const CommandRun run =
      Command({"process", FIXTURE_GAIN_PATH, folder.file("out.wav"), "--seconds", "0.2", "--plot", picture});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("drew the input and the output in " + picture), std::string::npos) << run.out;
  const std::string bytes = TempFolder::Read(picture);
  ASSERT_GT(bytes.size(), 8u);
  // Only the eight-byte PNG signature is compared; what the picture shows is not checked here.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  ExpectFolderHolds({"out.wav", "run.png"});
}

// The rate of 22050 differs from the default 44100, so finding it in the output shows that it came
// from the input file. The second round writes over the first one's out.wav: an existing output
// may be replaced as long as the run does not read it.
TEST_F(CommandsTest, ProcessRunsAFileInEitherPrecision) {
  const std::string in = folder.file("in.wav");
  WriteWav(in, Stereo(1000, 22050.0));
  for (const char* precision : {"", "--double"}) {
    std::vector<std::string> arguments = {"process", FIXTURE_GAIN_PATH, in, folder.file("out.wav")};
    if (std::string(precision) == "--double") arguments.push_back(precision);
    const CommandRun run = Command(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio input = ReadWav(in);
    const Audio output = ReadWav(folder.file("out.wav"));
    EXPECT_EQ(output.sampleRate, 22050.0);
    ASSERT_EQ(output.frameCount, 1000u);
    // The fixture's gain comes to 0.5 * 2 = 1, so the samples must come back bit for bit in both
    // precisions.
    EXPECT_EQ(output.channels[0], input.channels[0]);
  }
}

TEST_F(CommandsTest, DoublePrecisionSamplesBeyondTheFloatRangeComeThroughAsInfinities) {
  const std::string in = folder.file("wide.wav");
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
  SNDFILE* file = sf_open(in.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Interleaved: left and right of frame 0, then of frame 1. 1e300 is far above the largest float,
  // about 3.4e38, while 0.25 and -0.5 fit exactly.
  const double frames[] = {1e300, -1e300, 0.25, -0.5};
  ASSERT_EQ(sf_writef_double(file, frames, 2), 2);
  // Closing completes the file, so it must come before the command reads it.
  sf_close(file);
  const CommandRun run = Command({"process", FIXTURE_GAIN_PATH, in, folder.file("out.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio output = ReadWav(folder.file("out.wav"));
  ASSERT_EQ(output.frameCount, 2u);
  // Infinity equals itself, so a plain comparison works; a NaN here would fail it.
  EXPECT_EQ(output.channels[0][0], std::numeric_limits<double>::infinity());
  EXPECT_EQ(output.channels[1][0], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(output.channels[0][1], 0.25);
  EXPECT_EQ(output.channels[1][1], -0.5);
}

TEST_F(CommandsTest, AnEmptyInputGivesAnEmptyFile) {
  const std::string in = folder.file("empty.wav");
  Audio empty;
  // Two channels without samples: the channel count still has to match the plug-in's two inputs,
  // or the run would be refused.
  empty.channels.assign(2, std::vector<double>());
  WriteWav(in, empty);
  const CommandRun run = Command({"process", FIXTURE_GAIN_PATH, in, folder.file("out.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio output = ReadWav(folder.file("out.wav"));
  EXPECT_EQ(output.channels.size(), 2u);
  EXPECT_EQ(output.frameCount, 0u);
}

TEST_F(CommandsTest, ProcessRefusesAnInputWithOtherChannelsAndKeepsTheOutput) {
  const std::string in = folder.file("mono.wav");
  const std::string out = folder.file("out.wav");
  WriteWav(in, TestSignal(1, 44100.0, 0.01));
  // Stands for the result of an earlier run. The channels have to be checked before the output is
  // replaced, or this text would be lost.
  TempFolder::Write(out, "earlier result");
  ExpectOneLineFailure(Command({"process", FIXTURE_GAIN_PATH, in, out}), "channels are not mapped");
  EXPECT_EQ(TempFolder::Read(out), "earlier result");
  ExpectFolderHolds({"mono.wav", "out.wav"});
}

TEST_F(CommandsTest, ProcessNeverOverwritesItsInput) {
  const std::string in = folder.file("in.wav");
  WriteWav(in, Stereo(100, 44100.0));
  // The bytes are kept for comparison, since a file rewritten under the same name would not show
  // in the folder listing.
  const std::string before = TempFolder::Read(in);
  ExpectOneLineFailure(Command({"process", FIXTURE_GAIN_PATH, in, in}), "is the input file");
  // The same file spelled another way: comparing the two paths as text would miss it.
  ExpectOneLineFailure(Command({"process", FIXTURE_GAIN_PATH, in, folder.path() + "/./in.wav"}),
                       "is the input file");
  EXPECT_EQ(TempFolder::Read(in), before);
  // The plug-in file is read too: neither command may replace it, nor the state it loads.
  const std::string plugin = folder.file("gain.so");
  // A copy, so that a command that did overwrite its plug-in would not ruin the fixture for other
  // tests.
  TempFolder::Write(plugin, TempFolder::Read(FIXTURE_GAIN_PATH));
  const std::string pluginBefore = TempFolder::Read(plugin);
  // gain.so names no sound format either, which alone would give status 2. Status 1 with this
  // message means the check against the files being read comes first.
  ExpectOneLineFailure(Command({"process", plugin, in, plugin}), "is the input file");
  ExpectOneLineFailure(Command({"process", plugin, plugin, "--seconds", "0.1"}), "is the input file");
  ExpectOneLineFailure(Command({"state", plugin, "--save", plugin}), "is the input file");
  const std::string state = folder.file("state.bin");
  TempFolder::Write(state, "keep");
  // Loading and saving the same file is refused even though the state would have been read before
  // it is written.
  ExpectOneLineFailure(Command({"state", plugin, "--load", state, "--save", state}), "is the input file");
  EXPECT_EQ(TempFolder::Read(plugin), pluginBefore);
  EXPECT_EQ(TempFolder::Read(state), "keep");
  EXPECT_EQ(TempFolder::Read(in), before);
  ExpectFolderHolds({"in.wav", "gain.so", "state.bin"});
}

// A file that opens but is no sound file says "cannot read", a missing one "cannot open". The
// closing folder check shows that none of the four runs left an o.wav.
TEST_F(CommandsTest, ProcessReportsUnreadableInputsAndUnwritableOutputs) {
  TempFolder::Write(folder.file("noise.wav"), "RIFF but not really");
  ExpectOneLineFailure(Command({"process", FIXTURE_GAIN_PATH, folder.file("noise.wav"), folder.file("o.wav")}),
                       "cannot read");
  ExpectOneLineFailure(Command({"process", FIXTURE_GAIN_PATH, folder.file("none.wav"), folder.file("o.wav")}),
                       "cannot open");
  ExpectOneLineFailure(Command({"process", FIXTURE_GAIN_PATH, folder.file("no/such/dir/o.wav"), "--seconds", "0.1"}),
                       "cannot write");
  ExpectOneLineFailure(Command({"process", FIXTURE_NULL_PATH, folder.file("o.wav")}), "created no instance");
  ExpectFolderHolds({"noise.wav"});
}

TEST_F(CommandsTest, StateSavesAndLoadsTheChunk) {
  const std::string saved = folder.file("state.bin");
  CommandRun run = Command({"state", FIXTURE_GAIN_PATH, "--save", saved});
  ASSERT_EQ(run.status, 0) << run.err;
  const float half = 0.5f;
  // The chunk is the gain as the four raw bytes of a float in this machine's byte order; 0.5 is
  // the value the fixture starts with.
  EXPECT_EQ(TempFolder::Read(saved), std::string(reinterpret_cast<const char*>(&half), sizeof half));

  const float quarter = 0.25f;
  TempFolder::Write(folder.file("quarter.bin"), std::string(reinterpret_cast<const char*>(&quarter), 4));
  // Loading comes before saving: the file must now hold 0.25, where the other order would write
  // the starting 0.5 again.
  run = Command({"state", FIXTURE_GAIN_PATH, "--load", folder.file("quarter.bin"), "--save", saved});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("answered 1"), std::string::npos);
  EXPECT_EQ(TempFolder::Read(saved), std::string(reinterpret_cast<const char*>(&quarter), 4));

  run = Command({"state", FIXTURE_GAIN_PATH, "--preset"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("program chunk has 4 bytes"), std::string::npos);
  ExpectOneLineFailure(Command({"state", FIXTURE_GAIN_PATH, "--load", folder.file("missing.bin")}), "cannot open");
  ExpectFolderHolds({"state.bin", "quarter.bin"});
}

// The good case comes first: an existing file gets the new content. For the failure, a folder is
// used because rename refuses to put a file over a directory whoever runs the test, while missing
// write permission would not stop root.
TEST(AtomicWrite, FailureLeavesTheTargetAsItWas) {
  TempFolder folder;
  const std::string target = folder.file("target");
  TempFolder::Write(target, "old");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, {'n', 'e', 'w'}, &error)) << error;
  EXPECT_EQ(TempFolder::Read(target), "new");
  // A folder in the way: the rename fails and no temporary file stays.
  mkdir(folder.file("dir").c_str(), 0700);
  EXPECT_FALSE(WriteFileAtomically(folder.file("dir"), {'x'}, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  std::vector<std::string> names = folder.entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir", "target"}));
  rmdir(folder.file("dir").c_str());
}

}  // namespace
}  // namespace plughost
