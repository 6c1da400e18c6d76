// The built plug-in file, loaded through the test host as a DAW loads it:
// identity, capabilities, audio in both precisions against a plain model of
// the effect, the host's time information and the state chunk.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/plugin/NormaliserModel.h"
#include "tools/plughost/ModuleLoader.h"
#include "tools/plughost/PlugHost.h"

#ifndef TRELL_PLUGIN_PATH
#error "the end-to-end tests need the path of the built plug-in file"
#endif

namespace {

// The tests share no plug-in instance; they drive their own through the test host and compare what
// comes back with fixed answers or with the model. The audio tests keep one model channel beside
// each plug-in channel and feed both the same samples in the same order, because both carry state
// from block to block and a skipped or repeated block would part them. Model comparisons are made
// bit by bit, without a tolerance. Tests of the host's side read the recorded callbacks, which
// they clear just before the step they look at.
const char* const kPluginPath = TRELL_PLUGIN_PATH;

// A failed load is recorded with the loader's message, but the null pointer is still returned:
// ASSERT_NE cannot be used in a function that returns a value. Callers therefore check for null
// themselves before they go on.
std::unique_ptr<plughost::Plugin> LoadPlugin(plughost::HostSettings settings = {}) {
  std::string error;
  auto plugin = plughost::Plugin::Load(kPluginPath, &error, std::move(settings));
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

// Opened and resumed at 44100 Hz, as a host starts an effect.
std::unique_ptr<plughost::Plugin> StartedPlugin() {
  auto plugin = LoadPlugin();
  if (plugin == nullptr) return nullptr;
  plugin->open();
  // Must stay equal to the rate in ExpectModelOutput, which derives the model's release step from
  // it.
  plugin->setSampleRate(44100.0f);
  // The largest block that these tests send; a longer one needs a higher value here.
  plugin->setBlockSize(4096);
  plugin->resume();
  return plugin;
}

TEST(EffectEndToEndTest, IdentityAsTheHostSeesIt) {
  auto plugin = LoadPlugin();
  ASSERT_NE(plugin, nullptr);
  const AEffect* effect = plugin->effect();
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->uniqueID, 2);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->numPrograms, 1);
  EXPECT_EQ(effect->numParams, 0);
  // The flags are bits of one mask, so each is tested alone and further bits do not disturb the
  // test.
  EXPECT_NE(effect->flags & effFlagsProgramChunks, 0);
  EXPECT_NE(effect->flags & effFlagsCanReplacing, 0);
  EXPECT_NE(effect->flags & effFlagsCanDoubleReplacing, 0);
  EXPECT_EQ(plugin->effectName(), "KESTRAVON_Ruvo_(20160214)");
  EXPECT_EQ(plugin->productString(), "KESTRAVON_Ruvo_(20160214)");
  EXPECT_EQ(plugin->vendorString(), "KESTRAVON");
  EXPECT_EQ(plugin->vendorVersion(), 1);
  // The full name has 25 characters, so the closing bracket is what gets lost.
  EXPECT_EQ(plugin->programName(), "KESTRAVON_Ruvo_(20160214");  // cut to 24 characters
  EXPECT_EQ(plugin->dispatch(effIdentify), VstFourCharCode('N', 'v', 'E', 'f'));
}

TEST(EffectEndToEndTest, OnlyTheMidiInputCapabilityIsClaimed) {
  auto plugin = LoadPlugin();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->canDo("receiveVstMidiEvent"), 1);
  // The near misses show that the whole string must match: a plural, a capital first letter or a
  // trailing space is enough for -1, which means a plain no, where 0 would mean "don't know".
  for (const char* other : {"receiveVstMidiEvents", "ReceiveVstMidiEvent", "receiveVstMidiEvent ", "sendVstMidiEvent",
                            "bypass", ""})
    EXPECT_EQ(plugin->canDo(other), -1) << other;
}

TEST(EffectEndToEndTest, EveryEntryPointMakesAnEquivalentInstance) {
  std::string error;
  // Opened without Plugin::Load, so that each exported name can be looked up and called by itself.
  void* library = plughost::OpenModule(kPluginPath, &error);
  ASSERT_NE(library, nullptr) << error;
  using Entry = AEffect* (*)(audioMasterCallback);
  for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
    auto entry = reinterpret_cast<Entry>(plughost::FindOwnSymbol(library, name));
    ASSERT_NE(entry, nullptr) << name;
    AEffect* effect = entry(plughost::Plugin::HostCallback);
    ASSERT_NE(effect, nullptr) << name;
    EXPECT_EQ(effect->uniqueID, 2) << name;
    EXPECT_EQ(effect->numInputs, 2) << name;
    // Each instance is closed before CloseModule, since its code lives in the library and could
    // not run once that is unloaded. The effect pointer must not be used after this call.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  // "main" is a second name of the entry point itself, not a function of its own.
  EXPECT_EQ(plughost::FindOwnSymbol(library, "main"), plughost::FindOwnSymbol(library, "VSTPluginMain"));
  plughost::CloseModule(library);
}

TEST(EffectEndToEndTest, HostAnsweringVersionZeroGetsNoInstance) {
  plughost::HostSettings settings;
  settings.hostVersion = 0;
  std::string error;
  // Load is called directly because LoadPlugin would record the null expected here as a failure.
  EXPECT_EQ(plughost::Plugin::Load(kPluginPath, &error, settings), nullptr);
}

// The plug-in's output next to the model's for the same input.
template <typename Sample>
struct AudioRun {
  std::array<std::vector<Sample>, 2> in, out;
};

// The fixed seed makes a run repeatable. Samples are drawn as doubles and converted at the end, so
// the float and double runs get the same signal apart from rounding.
template <typename Sample>
std::array<std::vector<Sample>, 2> Noise(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-0.9, 0.9);
  std::array<std::vector<Sample>, 2> channels;
  for (auto& channel : channels) {
    channel.resize(frames);
    // The product of two draws lies within +-0.81 and the shift moves it to -0.71 to 0.91, which
    // gives the DC blocker an offset to remove.
    for (auto& s : channel) s = static_cast<Sample>(noise(random) * noise(random) + 0.1);
  }
  return channels;
}

template <typename Sample>
bool Process(plughost::Plugin& plugin, std::array<std::vector<Sample>, 2>& in,
             std::array<std::vector<Sample>, 2>& out, int frames) {
  // For a block of 0 frames the vectors are empty and data() may return null, so these pointers
  // are usable only up to the frame count.
  Sample* inputs[2] = {in[0].data(), in[1].data()};
  Sample* outputs[2] = {out[0].data(), out[1].data()};
  // The choice has to be made at compile time: a plain if would compile both calls, and one of
  // them would get pointers of the wrong sample type.
  if constexpr (sizeof(Sample) == sizeof(float)) {
    return plugin.process(inputs, outputs, frames);
  } else {
    return plugin.processDouble(inputs, outputs, frames);
  }
}

// Advances the caller's model channels, so the same pair has to be passed for consecutive blocks.
// It stops at the first difference, which leaves the model in the middle of the block but spares a
// report for every later sample.
template <typename Sample>
void ExpectModelOutput(const std::array<std::vector<Sample>, 2>& in, const std::array<std::vector<Sample>, 2>& out,
                       std::array<model::Channel, 2>& channels, int frames, const char* what) {
  // The release of 0.05 per second as a step per sample, about 1.134e-6.
  const double release = 0.05 / 44100.0;
  for (int j = 0; j < frames; ++j) {
    for (int c = 0; c < 2; ++c) {
      // The model takes and returns doubles in both precisions; its result is rounded to the
      // sample type just before the comparison.
      const double want = model::Step(channels[c], static_cast<double>(in[c][j]), release);
      const Sample expected = static_cast<Sample>(want);
      // Comparing bytes is stricter than ==, which would accept -0.0 for 0.0.
      if (std::memcmp(&out[c][j], &expected, sizeof(Sample)) != 0) {
        ADD_FAILURE() << what << ": channel " << c << " frame " << j << ": " << out[c][j] << " != " << expected;
        return;
      }
    }
  }
}

// One instance and one pair of model channels go through all the blocks, so the state must carry
// over block borders. The block of 0 frames must leave it unchanged, and the single frames catch
// work done per block that belongs to each sample.
template <typename Sample>
void CheckBlocksAgainstModel(bool inPlace) {
  auto plugin = StartedPlugin();
  ASSERT_NE(plugin, nullptr);
  std::array<model::Channel, 2> channels;
  // Raised for each block, so two blocks of equal length still carry different noise.
  unsigned seed = 7;
  for (const int frames : {0, 1, 512, 4096, 1, 512}) {
    auto in = Noise<Sample>(frames, seed++);
    // The model needs the input after the plug-in has run, and in-place processing has overwritten
    // it by then.
    const auto original = in;
    // 9 lies far outside the +-0.5 of the output, so a sample that was never written shows up as a
    // mismatch.
    std::array<std::vector<Sample>, 2> separate{std::vector<Sample>(frames, Sample(9)),
                                                std::vector<Sample>(frames, Sample(9))};
    // Both operands are variables of the same type, so this binds a reference to one of them. When
    // in place, input and output pointers are the same buffers.
    auto& out = inPlace ? in : separate;
    ASSERT_TRUE(Process(*plugin, in, out, frames));
    const std::string what = std::string(sizeof(Sample) == 4 ? "single" : "double") + (inPlace ? " in place" : "") +
                             ", block of " + std::to_string(frames);
    ExpectModelOutput(original, out, channels, frames, what.c_str());
  }
}

TEST(EffectEndToEndTest, SinglePrecisionMatchesTheModelSampleForSample) { CheckBlocksAgainstModel<float>(false); }
TEST(EffectEndToEndTest, DoublePrecisionMatchesTheModelSampleForSample) { CheckBlocksAgainstModel<double>(false); }
TEST(EffectEndToEndTest, InPlaceBuffersGiveTheSameResult) {
  CheckBlocksAgainstModel<float>(true);
  CheckBlocksAgainstModel<double>(true);
}

TEST(EffectEndToEndTest, NonFiniteInputsGiveZeroAndLeaveTheOtherChannelAlone) {
  auto plugin = StartedPlugin();
  ASSERT_NE(plugin, nullptr);
  std::array<model::Channel, 2> channels;
  auto in = Noise<double>(64, 3);
  // The bad samples sit at different frames in the two channels, so at each of these frames the
  // other channel has an ordinary sample whose result must not change.
  in[0][10] = std::nan("");
  in[0][20] = INFINITY;
  in[1][30] = -INFINITY;
  in[1][31] = std::nan("");
  const auto original = in;
  std::array<std::vector<double>, 2> out{std::vector<double>(64), std::vector<double>(64)};
  ASSERT_TRUE(Process(*plugin, in, out, 64));
  EXPECT_EQ(out[0][10], 0.0);
  EXPECT_EQ(out[0][20], 0.0);
  EXPECT_EQ(out[1][30], 0.0);
  // Covers the frames after the bad ones too: a NaN or infinity kept in the filter or envelope
  // would spread into them.
  for (int c = 0; c < 2; ++c)
    for (const double s : out[c]) EXPECT_TRUE(std::isfinite(s) && std::fabs(s) <= 0.5);
  // The model is given the same bad samples, so the recovery after them has to match bit by bit as
  // well.
  ExpectModelOutput(original, out, channels, 64, "non-finite inputs");
}

// A host that passes valid arrays with a missing channel buffer in them: the
// block runs (it asks for the time), no sample is processed, the buffers that
// were passed keep their contents, and the next full block carries on as if
// the broken one had not been.
template <typename Sample>
void CheckMissingChannelBuffers() {
  auto plugin = StartedPlugin();
  ASSERT_NE(plugin, nullptr);
  // 0 and 1 take away an input, 2 and 3 an output. For 3 the outputs are chosen and 3 % 2 is 1, so
  // the second output is null.
  for (int missing = 0; missing < 4; ++missing) {
    auto in = Noise<Sample>(32, 5);
    std::array<std::vector<Sample>, 2> out{std::vector<Sample>(32, Sample(9)), std::vector<Sample>(32, Sample(9))};
    // Built anew in each round, so exactly one of the four pointers is null at a time.
    Sample* inputs[2] = {in[0].data(), in[1].data()};
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    (missing < 2 ? inputs : outputs)[missing % 2] = nullptr;
    plugin->clearCallbacks();
    // Process cannot be used here, as it makes its own pointers from the vectors and would fill in
    // the missing one.
    if constexpr (sizeof(Sample) == sizeof(float)) {
      ASSERT_TRUE(plugin->process(inputs, outputs, 32));
    } else {
      ASSERT_TRUE(plugin->processDouble(inputs, outputs, 32));
    }
    const std::string what = std::string(sizeof(Sample) == 4 ? "single" : "double") + ", missing " +
                             (missing < 2 ? "input " : "output ") + std::to_string(missing % 2);
    // Four is the number of time requests of an ordinary block, so the block was begun and not
    // turned away at the door.
    EXPECT_EQ(plugin->countCallbacks(audioMasterGetTime), 4u) << what;
    for (const auto& channel : out) EXPECT_EQ(channel, std::vector<Sample>(32, Sample(9))) << what;
  }
  // The model starts fresh although four blocks have gone to the plug-in. The outputs can match
  // only if those blocks left no trace in its state.
  std::array<model::Channel, 2> channels;
  auto in = Noise<Sample>(256, 6);
  std::array<std::vector<Sample>, 2> out{std::vector<Sample>(256), std::vector<Sample>(256)};
  ASSERT_TRUE(Process(*plugin, in, out, 256));
  ExpectModelOutput(in, out, channels, 256, "after the blocks with a missing buffer");
}

TEST(EffectEndToEndTest, AMissingChannelBufferSkipsTheBlocksSamplesInBothPrecisions) {
  CheckMissingChannelBuffers<float>();
  CheckMissingChannelBuffers<double>();
}

TEST(EffectEndToEndTest, ResumeResetsTheDCBlockerButTheEnvelopesSurvive) {
  auto plugin = StartedPlugin();
  ASSERT_NE(plugin, nullptr);
  std::array<model::Channel, 2> channels;
  auto loud = Noise<float>(512, 11);
  // Above the 0.91 that Noise can reach, so this sample stands out from the rest of the block.
  loud[0][100] = 0.95f;  // sets a high envelope
  auto out = loud;
  ASSERT_TRUE(Process(*plugin, loud, out, 512));
  ExpectModelOutput(loud, out, channels, 512, "before the resume");

  plugin->suspend();
  plugin->resume();
  // The model has to follow the same resume, or its DC blocker would go on from the loud block
  // while the plug-in's starts afresh.
  for (auto& channel : channels) model::Resume(channel);
  auto quiet = Noise<float>(512, 12);
  // A tenth of the level keeps the input below 0.1, so the gain depends on the envelope left by
  // the loud block.
  for (auto& channel : quiet)
    for (auto& s : channel) s *= 0.1f;
  auto after = quiet;
  ASSERT_TRUE(Process(*plugin, quiet, after, 512));
  ExpectModelOutput(quiet, after, channels, 512, "after the resume");
  // The first sample after the resume sees a fresh DC blocker: y == x, scaled
  // by the surviving envelope, not by the floor gain.
  ASSERT_GT(quiet[0][0], 0.0f);
  // For an input of 0.02 the output has to stay under 0.25. An envelope lost in the resume would
  // let the gain reach that limit.
  EXPECT_LT(after[0][0], 12.5f * quiet[0][0]);
}

TEST(EffectEndToEndTest, EachBlockAsksTheHostForItsTimeInformation) {
  auto plugin = StartedPlugin();
  ASSERT_NE(plugin, nullptr);
  VstTimeInfo info{};
  info.sampleRate = 44100.0;
  info.tempo = 120.0;
  info.ppqPos = 8.0;
  info.timeSigNumerator = 7;
  info.timeSigDenominator = 8;
  info.flags = kVstTransportPlaying | kVstTransportRecording | kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
  plugin->setTimeInfo(info);
  // Silence is enough, since this test looks at the callbacks and not at the sound.
  std::array<std::vector<float>, 2> in{std::vector<float>(16), std::vector<float>(16)};
  auto out = in;
  // The second block shows that the questions are asked again and not just once after the start.
  for (int block = 0; block < 2; ++block) {
    plugin->clearCallbacks();
    ASSERT_TRUE(Process(*plugin, in, out, 16));
    // Collected in the order of the calls, so the comparison below fixes the order of the requests
    // as well as their masks.
    std::vector<VstIntPtr> masks;
    for (const auto& call : plugin->callbacks()) {
      if (call.opcode == audioMasterGetTime) masks.push_back(call.filterMask);
    }
    // Tempo with time signature, then playing, recording, song position.
    EXPECT_EQ(masks, (std::vector<VstIntPtr>{kVstTempoValid | kVstTimeSigValid, kVstTransportPlaying,
                                             kVstTransportRecording, kVstPpqPosValid}))
        << "block " << block;
    EXPECT_EQ(plugin->countCallbacks(audioMasterIOChanged), 0u);  // no latency change reported
  }
  // Without time information the block still asks, and processing goes on.
  plugin->clearTimeInfo();
  // Drops the earlier records, so the 4 below counts this block alone.
  plugin->clearCallbacks();
  ASSERT_TRUE(Process(*plugin, in, out, 16));
  EXPECT_EQ(plugin->countCallbacks(audioMasterGetTime), 4u);
}

// The host's transport at 140 BPM in 7/8, playing, as the command line's
// --tempo 140 --time-signature 7/8 --playing sets it: every time request of
// the block section is answered with it, with the validity flags it asks for,
// at a position that moves on block by block.
TEST(EffectEndToEndTest, TheHostsTransportAnswersEveryTimeRequestOfTheBlock) {
  auto plugin = StartedPlugin();
  ASSERT_NE(plugin, nullptr);
  plughost::Transport transport;
  transport.tempo = 140.0;
  transport.timeSigNumerator = 7;
  transport.timeSigDenominator = 8;
  transport.playing = true;
  plugin->setTransport(transport);
  std::array<std::vector<float>, 2> in{std::vector<float>(512), std::vector<float>(512)};
  auto out = in;
  for (int block = 0; block < 3; ++block) {
    plugin->clearCallbacks();
    ASSERT_TRUE(Process(*plugin, in, out, 512));
    std::vector<VstIntPtr> masks;
    for (const auto& call : plugin->callbacks()) {
      if (call.opcode != audioMasterGetTime) continue;
      masks.push_back(call.filterMask);
      // Stops here if the host gave no answer, since the recorded time would then tell nothing.
      ASSERT_TRUE(call.timeAnswered);
      const VstTimeInfo& time = call.time;
      // The position at the start of the block: 0, 512, then 1024.
      const double position = 512.0 * block;
      EXPECT_EQ(time.samplePos, position) << "block " << block;
      EXPECT_EQ(time.sampleRate, 44100.0);
      EXPECT_EQ(time.tempo, 140.0);
      EXPECT_EQ(time.timeSigNumerator, 7);
      EXPECT_EQ(time.timeSigDenominator, 8);
      // Samples become seconds, then quarter notes: 512 / 44100 * 140 / 60 is about 0.0271 for the
      // second block. The comparison is exact, so regrouping these operations may change the last
      // bit and fail the test.
      EXPECT_EQ(time.ppqPos, position / 44100.0 * 140.0 / 60.0);
      EXPECT_NE(time.flags & kVstTransportPlaying, 0);
      // Bits 8 to 15 hold the validity flags, which must be just those asked for. A request for
      // the playing state asks for none of them, so its answer must have none set; the playing bit
      // itself lies below this range.
      EXPECT_EQ(time.flags & 0xFF00, call.filterMask & 0xFF00) << "asked " << call.filterMask;
    }
    EXPECT_EQ(masks, (std::vector<VstIntPtr>{kVstTempoValid | kVstTimeSigValid, kVstTransportPlaying,
                                             kVstTransportRecording, kVstPpqPosValid}))
        << "block " << block;
  }
  // The host moves on after each block, so it now stands at 1536, past the last position that was
  // reported.
  EXPECT_EQ(plugin->transport().samplePos, 3 * 512.0);
}

TEST(EffectEndToEndTest, ResumeAsksForMidiAndTheTempo) {
  auto plugin = LoadPlugin();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  // Cleared after the opening, so the requests counted below come from the resume alone.
  plugin->clearCallbacks();
  plugin->resume();
  EXPECT_EQ(plugin->countCallbacks(audioMasterWantMidi), 1u);
  // The mask must be the tempo alone: the request made in each block also asks for the time
  // signature and would not count.
  bool askedTempo = false;
  for (const auto& call : plugin->callbacks())
    askedTempo |= call.opcode == audioMasterGetTime && call.filterMask == kVstTempoValid;
  EXPECT_TRUE(askedTempo);
}

// Copies the floats as they lie in memory, so the expected chunk has the machine's byte order.
std::vector<unsigned char> FloatBytes(const std::vector<float>& floats) {
  std::vector<unsigned char> bytes(floats.size() * 4);
  std::memcpy(bytes.data(), floats.data(), bytes.size());
  return bytes;
}

TEST(EffectEndToEndTest, StateChunkRoundTrip) {
  auto plugin = StartedPlugin();
  ASSERT_NE(plugin, nullptr);
  // The layout of a chunk is a marker of -1000 followed by 64 values, which are all zero in an
  // instance that has processed nothing.
  std::vector<float> fresh(65, 0.0f);
  fresh[0] = -1000.0f;
  EXPECT_EQ(plugin->getChunk(), FloatBytes(fresh));

  std::vector<float> state(65);
  state[0] = -1000.0f;
  // Every place gets a value of its own, so values that were swapped or shifted would be noticed.
  for (int k = 1; k <= 64; ++k) state[k] = static_cast<float>(k);
  // 0.1 has no exact binary form, so it shows whether the bits themselves survive the round trip.
  state[1] = 0.1f;
  const auto bytes = FloatBytes(state);
  ASSERT_EQ(bytes.size(), 260u);
  EXPECT_EQ(plugin->setChunk(bytes), 260);
  EXPECT_EQ(plugin->getChunk(), bytes);
  EXPECT_EQ(plugin->getChunk(true), bytes);  // programs and banks share the format

  auto other = LoadPlugin();  // another instance takes the same state
  ASSERT_NE(other, nullptr);
  // Opened but never resumed: the state must be accepted before the effect is started.
  other->open();
  EXPECT_EQ(other->setChunk(bytes, true), 260);
  EXPECT_EQ(other->getChunk(), bytes);

  // A chunk without the marker is taken whole and changes nothing.
  auto unmarked = bytes;
  // On a little-endian machine -1000.0f is stored as 00 00 7A C4, so this clears the byte with the
  // sign and most of the exponent. What is left is a tiny positive number, no longer the marker,
  // while the length stays 260.
  unmarked[3] = 0x00;
  EXPECT_EQ(plugin->setChunk(unmarked), 260);
  EXPECT_EQ(plugin->getChunk(), bytes);
}

}  // namespace
