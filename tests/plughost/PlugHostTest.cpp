/*
 * Drives the plug-in host against the fixture files: broken ones must fail to load with a clear
 * reason, and the gain is used to check requests in both directions. Calls go out through Plugin
 * to the fixture, and the fixture's own questions come back through Plugin::HostCallback, where
 * they are answered and logged per instance. The gain asks for the time once in every processed
 * block, so a count of audioMasterGetTime is a count of blocks. It also shows the last tempo it
 * received as its parameter label, which reveals what an answer looked like from the plug-in's
 * side.
 */
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "tools/plughost/PlugHost.h"
#include "tools/plughost/ProcessingEngine.h"

namespace plughost {
namespace {

// A failed load is recorded here with its reason but does not stop the test, and the result is
// then null. Callers therefore need their own ASSERT_TRUE before they use the pointer.
std::unique_ptr<Plugin> LoadGain(HostSettings settings = HostSettings()) {
  std::string error;
  std::unique_ptr<Plugin> plugin = Plugin::Load(FIXTURE_GAIN_PATH, &error, std::move(settings));
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

TEST(PlugHostLoad, UnusableFilesGiveOneLineReasons) {
  TempFolder folder;
  TempFolder::Write(folder.file("text.so"), "not a library");
  // Each reason is only a fragment that must occur somewhere in the error, so the full wording
  // around it may change freely.
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder.file("missing.so"), "No such file or directory"},
      {folder.path(), "not a regular file"},
      {folder.file("text.so"), "cannot load"},
      {FIXTURE_NO_ENTRY_PATH, "no entry point (VSTPluginMain, main or MAIN)"},
      {FIXTURE_NULL_PATH, "created no instance"},
      {FIXTURE_BAD_MAGIC_PATH, "without the VST magic number"},
      {FIXTURE_NO_DISPATCHER_PATH, "without a dispatcher"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Plugin::Load(c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The message must stay on one line even where it carries text from the system's loader, as it
    // may for text.so.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// The gain's entry point asks for audioMasterVersion before it constructs anything and returns
// null when the answer is 0. The host sees the same null record as from the fixture that never
// creates an instance, hence the same reason.
TEST(PlugHostLoad, HostVersionZeroIsRefusedByThePlugin) {
  HostSettings settings;
  settings.hostVersion = 0;
  std::string error;
  EXPECT_FALSE(Plugin::Load(FIXTURE_GAIN_PATH, &error, settings));
  EXPECT_NE(error.find("created no instance"), std::string::npos);
}

TEST(PlugHost, ReadsTheIdentityThroughTheDispatcher) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->entryPointName(), "VSTPluginMain");
  plugin->open();
  EXPECT_EQ(plugin->effectName(), "Fixture Gain");
  EXPECT_EQ(plugin->vendorString(), "Fixture Vendor");
  EXPECT_EQ(plugin->productString(), "Fixture Product");
  EXPECT_EQ(plugin->vendorVersion(), 3);
  EXPECT_EQ(plugin->vstVersion(), 2400);
  EXPECT_EQ(plugin->category(), kPlugCategUnknown);
  EXPECT_EQ(plugin->canDo("receiveVstTimeInfo"), 1);
  EXPECT_EQ(plugin->canDo("bypass"), -1);
  bool answered = false;
  EXPECT_EQ(plugin->programNameIndexed(0, &answered), "Only");
  EXPECT_TRUE(answered);
  // The fixture has a single program, so index 1 is refused, and the flag must go from true back
  // to false rather than keep its earlier value.
  plugin->programNameIndexed(1, &answered);
  EXPECT_FALSE(answered);
  EXPECT_EQ(plugin->parameterName(0), "Gain");
  // The display is gain * 2 with two decimals, so the initial gain of 0.5 reads as 1.00.
  EXPECT_EQ(plugin->parameterDisplay(0), "1.00");
  EXPECT_EQ(plugin->effect()->uniqueID, VstFourCharCode('F', 'x', 'G', 'n'));
  ERect rect{};
  EXPECT_FALSE(plugin->editorRect(&rect));  // no editor
  EXPECT_FALSE(plugin->editorOpen(nullptr));
}

TEST(PlugHost, LogsTheCallbacksOfCreationAndProcessing) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  auto log = plugin->callbacks();
  // The one entry is the version question from the entry point. It is asked with a null effect
  // because no instance exists yet, so withInstance is false.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].opcode, audioMasterVersion);
  EXPECT_FALSE(log[0].withInstance);

  plugin->clearCallbacks();
  float left[4] = {1, 2, 3, 4}, right[4] = {-1, -2, -3, -4}, outL[4] = {}, outR[4] = {};
  float* ins[] = {left, right};
  float* outs[] = {outL, outR};
  EXPECT_TRUE(plugin->process(ins, outs, 4));
  // With the initial gain of 0.5 the factor 2 * gain is 1, so samples pass through unchanged.
  EXPECT_EQ(outL[3], 4.0f);
  EXPECT_EQ(outR[0], -1.0f);
  log = plugin->callbacks();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].opcode, audioMasterGetTime);
  EXPECT_EQ(log[0].filterMask, kVstTempoValid);
  EXPECT_TRUE(log[0].withInstance);
  // A null time answer leaves the fixture's tempo at its initial 0.0.
  EXPECT_EQ(plugin->parameterLabel(0), "0");  // the host gave no time information

  VstTimeInfo info{};
  info.tempo = 133.0;
  plugin->setTimeInfo(info);
  EXPECT_TRUE(plugin->process(ins, outs, 4));
  EXPECT_EQ(plugin->parameterLabel(0), "133");
  plugin->clearTimeInfo();
  // One request from each of the two process calls since the log was cleared; reading the label
  // asks the host nothing.
  EXPECT_EQ(plugin->countCallbacks(audioMasterGetTime), 2u);
}

TEST(PlugHost, ProcessesDoublePrecisionAndRoundTripsChunks) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  plugin->setParameter(0, 0.25f);
  EXPECT_EQ(plugin->getParameter(0), 0.25f);
  double in[2] = {1.0, 0.5}, out[2] = {};
  double* ins[] = {in, in};
  double* outs[] = {out, out};
  EXPECT_TRUE(plugin->processDouble(ins, outs, 2));
  // 1.0 * 2 * 0.25 = 0.5. Both channels share the same buffers, and each writes the same values.
  EXPECT_EQ(out[0], 0.5);

  const std::vector<unsigned char> saved = plugin->getChunk();
  ASSERT_EQ(saved.size(), sizeof(float));
  // Moves the gain away from the saved value, so that reading 0.25 below can only come from the
  // restored chunk.
  plugin->setParameter(0, 1.0f);
  EXPECT_EQ(plugin->setChunk(saved), 1);
  EXPECT_EQ(plugin->getParameter(0), 0.25f);
  EXPECT_EQ(plugin->setChunk({1, 2, 3}), 0);  // the fixture wants exactly four bytes
}

// Asks the host for the time as a plug-in does, with a filter mask.
const VstTimeInfo* AskTime(Plugin& plugin, VstInt32 filter) {
  // The callback returns a plain integer, and for this opcode it holds the address of the time
  // record, or 0 when there is none.
  return reinterpret_cast<const VstTimeInfo*>(
      Plugin::HostCallback(plugin.effect(), audioMasterGetTime, 0, filter, nullptr, 0.0f));
}

TEST(PlugHost, TransportAnswersWithTheFlagsAskedForAndMovesOnWhilePlaying) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  plugin->setSampleRate(48000.0f);
  Transport transport;
  transport.tempo = 140.0;
  transport.timeSigNumerator = 7;
  transport.timeSigDenominator = 8;
  transport.playing = true;
  plugin->setTransport(transport);

  // The first answer after a change says so; every answer carries the
  // transport's state and the validity flags of what was asked, no others.
  const VstTimeInfo* first = AskTime(*plugin, kVstTempoValid);
  ASSERT_NE(first, nullptr);
  // This has to be the first request after setTransport: the changed flag is reported once, and
  // the loop below expects it to be gone.
  EXPECT_EQ(first->flags, kVstTempoValid | kVstTransportPlaying | kVstTransportChanged);
  const struct {
    VstInt32 filter;
    VstInt32 validity;
  } cases[] = {
      {0, 0},
      {kVstTransportPlaying, 0},
      {kVstTempoValid | kVstTimeSigValid, kVstTempoValid | kVstTimeSigValid},
      {kVstPpqPosValid | kVstBarsValid, kVstPpqPosValid | kVstBarsValid},
      {0xFE00, kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid},  // no cycle, SMPTE or clock
      {kVstNanosValid, kVstNanosValid},
  };
  for (const auto& c : cases) {
    const VstTimeInfo* info = AskTime(*plugin, c.filter);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->flags, c.validity | kVstTransportPlaying) << c.filter;
    EXPECT_EQ(info->tempo, 140.0);
    EXPECT_EQ(info->timeSigNumerator, 7);
    EXPECT_EQ(info->timeSigDenominator, 8);
    EXPECT_EQ(info->sampleRate, 48000.0);
    EXPECT_EQ(info->samplePos, 0.0);
  }

  // Each processed block moves the position on by its length.
  float samples[600] = {};
  // Input and output are the same silent buffer for both channels; only the frame count matters
  // here.
  float* channels[] = {samples, samples};
  ASSERT_TRUE(plugin->process(channels, channels, 600));
  double* doubles[] = {nullptr, nullptr};
  std::vector<double> buffer(600);
  doubles[0] = doubles[1] = buffer.data();
  ASSERT_TRUE(plugin->processDouble(doubles, doubles, 600));
  const VstTimeInfo* moved = AskTime(*plugin, kVstPpqPosValid | kVstBarsValid);
  EXPECT_EQ(moved->samplePos, 1200.0);
  // The host's own transport has moved too, by 600 single-precision and 600 double-precision
  // frames.
  EXPECT_EQ(plugin->transport().samplePos, 1200.0);
  // 1200 frames at 48 kHz and 140 BPM are 0.5833 quarters, within the first bar.
  EXPECT_DOUBLE_EQ(moved->ppqPos, 1200.0 / 48000.0 * 140.0 / 60.0);
  EXPECT_EQ(moved->barStartPos, 0.0);

  // Bars of 7/8 are 3.5 quarters long.
  transport.samplePos = 48000.0 * 8.0;  // 8 s: 18.67 quarters, in the sixth bar
  // The local copy still holds the tempo, the 7/8 signature and the playing state, so only the
  // position changes. Five whole bars fit into 18.67 quarters, and 5 * 3.5 = 17.5 is where the
  // sixth begins.
  plugin->setTransport(transport);
  EXPECT_EQ(AskTime(*plugin, kVstBarsValid)->barStartPos, 17.5);

  // A stopped transport stands still and says it is not playing.
  transport.playing = false;
  transport.samplePos = 100.0;
  plugin->setTransport(transport);
  ASSERT_TRUE(plugin->process(channels, channels, 600));
  const VstTimeInfo* stopped = AskTime(*plugin, kVstTempoValid);
  EXPECT_EQ(stopped->samplePos, 100.0);
  // No changed flag is left, because the gain's own time request during the process call above
  // already took the first answer after setTransport.
  EXPECT_EQ(stopped->flags, kVstTempoValid);

  // The log keeps what each request was answered.
  const auto log = plugin->callbacks();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().timeAnswered);
  EXPECT_EQ(log.back().time.samplePos, 100.0);
  plugin->clearTimeInfo();
  // Clearing also withdraws a transport that was set, so the plug-in is back to getting no time at
  // all.
  EXPECT_EQ(AskTime(*plugin, kVstTempoValid), nullptr);
  EXPECT_FALSE(plugin->callbacks().back().timeAnswered);
}

TEST(PlugHost, CallbackLogCanBeTurnedOff) {
  HostSettings settings;
  settings.logCallbacks = false;
  auto plugin = LoadGain(settings);
  ASSERT_TRUE(plugin);
  float samples[4] = {};
  float* channels[] = {samples, samples};
  EXPECT_TRUE(plugin->process(channels, channels, 4));
  // Even the version question asked while loading is absent, since the setting is in force before
  // the entry point runs.
  EXPECT_TRUE(plugin->callbacks().empty());
  EXPECT_EQ(plugin->countCallbacks(audioMasterGetTime), 0u);
}

// The processing engine that the command-line host and the tests share.
TEST(PlugHost, ProcessingRefusesARecordWithImpossibleChannelCounts) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  Audio input;
  input.channels.assign(2, std::vector<double>(8, 0.25));
  input.frameCount = 8;
  Audio output;
  std::string error;
  ASSERT_TRUE(ProcessAudio(*plugin, input, ProcessOptions(), &output, nullptr, &error)) << error;
  EXPECT_EQ(output.channels.size(), 2u);
  // A broken record: buffers for it would exhaust memory instead of failing cleanly.
  plugin->effect()->numOutputs = 1 << 30;
  EXPECT_FALSE(ProcessAudio(*plugin, input, ProcessOptions(), &output, nullptr, &error));
  EXPECT_NE(error.find("at most 1024"), std::string::npos) << error;
  // Restores the true count before the instance is torn down.
  plugin->effect()->numOutputs = 2;
}

TEST(PlugHost, TwoInstancesOfOneFileAreIndependent) {
  auto first = LoadGain();
  auto second = LoadGain();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->effect(), second->effect());
  first->setParameter(0, 0.1f);
  EXPECT_EQ(second->getParameter(0), 0.5f);
  // Only the first log is cleared, yet its count must stay 0 while the second instance processes.
  first->clearCallbacks();
  float sample = 1.0f, out = 0.0f;
  float* ins[] = {&sample, &sample};
  float* outs[] = {&out, &out};
  second->process(ins, outs, 1);
  EXPECT_EQ(first->countCallbacks(audioMasterGetTime), 0u);
  EXPECT_EQ(second->countCallbacks(audioMasterGetTime), 1u);
}

TEST(PlugHost, OverrideReplacesAnAnswer) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  // Static, so the captureless lambda can reach it and the record outlives the callback that hands
  // out its address.
  static VstTimeInfo scripted{};
  scripted.tempo = 90.0;
  plugin->setCallbackOverride([](const CallbackRecord& call, void*, VstIntPtr* answer) {
    // Returning false declines the call; only the time request gets the scripted answer.
    if (call.opcode != audioMasterGetTime) return false;
    *answer = reinterpret_cast<VstIntPtr>(&scripted);
    return true;
  });
  float sample = 1.0f, out = 0.0f;
  float* ins[] = {&sample, &sample};
  float* outs[] = {&out, &out};
  plugin->process(ins, outs, 1);
  EXPECT_EQ(plugin->parameterLabel(0), "90");
}

TEST(PlugHost, CallbacksFromOtherThreadsAreLogged) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  plugin->clearCallbacks();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&plugin] {
      for (int i = 0; i < 100; ++i) {
        Plugin::HostCallback(plugin->effect(), audioMasterGetSampleRate, 0, 0, nullptr, 0.0f);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Four threads of 100 calls each. An entry lost to a race between them would make the count fall
  // short.
  EXPECT_EQ(plugin->countCallbacks(audioMasterGetSampleRate), 400u);
}

TEST(PlugHost, ClosedInstanceAnswersNothing) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  plugin->close();
  EXPECT_EQ(plugin->effect(), nullptr);
  EXPECT_EQ(plugin->dispatch(effGetVstVersion), 0);
  // The null buffers are never reached, because there is no instance left to process them.
  EXPECT_FALSE(plugin->process(nullptr, nullptr, 0));
  EXPECT_TRUE(plugin->getChunk().empty());
  plugin->close();  // a second close is harmless
}

TEST(PlugHost, AnswersLikeADaw) {
  auto plugin = LoadGain();
  ASSERT_TRUE(plugin);
  AEffect* e = plugin->effect();
  plugin->setSampleRate(48000.0f);
  plugin->setBlockSize(128);
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 48000);
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 128);
  // Neither a time record nor a transport has been set, so the answer is a null address.
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);
  char text[65];
  // Filled with a non-zero byte so that the check of text[64] passes only if the host itself wrote
  // the terminator there.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterGetProductString, 0, 0, text, 0.0f), 1);
  EXPECT_EQ(text[64], '\0');
  // Writable arrays, because the callback takes a non-const pointer and a string literal would not
  // convert to it.
  char sendEvents[] = "sendVstMidiEvent";
  char sizeWindow[] = "sizeWindow";
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterCanDo, 0, 0, sendEvents, 0.0f), 1);
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterCanDo, 0, 0, sizeWindow, 0.0f), 0);
  EXPECT_EQ(Plugin::HostCallback(e, audioMasterProcessEvents, 0, 0, nullptr, 0.0f), 1);
  EXPECT_EQ(Plugin::HostCallback(e, 999, 0, 0, nullptr, 0.0f), 0);
  // A rate that is no usable whole number is answered as unknown.
  for (float rate : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -48000.0f,
                     1.0e30f}) {
    // NaN, infinity and 1.0e30 have no integer value to convert to, and converting them anyway is
    // undefined in C++. The negative rate would convert, but is no rate.
    plugin->setSampleRate(rate);
    EXPECT_EQ(Plugin::HostCallback(e, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 0) << rate;
  }
}

}  // namespace
}  // namespace plughost
