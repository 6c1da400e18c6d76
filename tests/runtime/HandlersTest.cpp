/*
 * Drives the plugin's callback handlers the way a host would, with a fake shell and a test effect
 * that counts its block and sample sections. The audio tests feed buffers through the single or
 * double precision handler and compare the outputs with what the effect should have left in
 * Samples. The channel count is latched for the whole process at first use, one count per
 * precision, so it must be reset before a test can choose another. The remaining tests cover
 * creation, lifecycle, texts, state chunks and the callback table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/TrellHandlers.h"
#include "tests/runtime/TestEffect.h"

namespace {

// Clears the latched channel counts on both sides of each test, so that no test depends on which
// one ran before it.
class HandlersTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessingChannelCountsForTesting(); }
  void TearDown() override { ResetProcessingChannelCountsForTesting(); }
};

// Runs `frames` frames on `channels` channels through either precision.
template <typename Sample>
std::vector<std::vector<Sample>> RunFrames(TestRig& rig, int channels, int frames, bool inPlace) {
  std::vector<std::vector<Sample>> in(channels), out(channels);
  std::vector<Sample*> inPtr(channels), outPtr(channels);
  for (int c = 0; c < channels; ++c) {
    in[c].resize(frames);
    // The -7 marks samples that were not written, since no input used here produces it.
    out[c].assign(frames, Sample(-7));
    // Frame j of channel c is 0.1 * (j + 1) + c, so channel 1 starts at 1.1. Each channel and
    // frame gets its own value, which would expose a mix-up.
    for (int j = 0; j < frames; ++j) in[c][j] = Sample(0.1) * Sample(j + 1) + Sample(c);
    inPtr[c] = in[c].data();
    // In place, both arrays point at the same buffer, so the results overwrite the inputs, and
    // that buffer is the one returned.
    outPtr[c] = inPlace ? in[c].data() : out[c].data();
  }
  // The branch must be chosen at compile time, because each handler accepts pointers of one sample
  // type only.
  if constexpr (sizeof(Sample) == sizeof(float)) {
    OnProcessReplacing(&rig.shell, inPtr.data(), outPtr.data(), frames);
  } else {
    OnProcessDoubleReplacing(&rig.shell, inPtr.data(), outPtr.data(), frames);
  }
  return inPlace ? in : out;
}

TEST_F(HandlersTest, BlockRunsOnceEvenForEmptyBlocksSampleOncePerFrame) {
  for (const int frames : {0, -5, 1, 3}) {
    TestRig rig;
    // The negative count is replaced here because it also sizes the buffers; the direct call below
    // hands -5 to the handler itself.
    RunFrames<float>(rig, 2, frames < 0 ? 0 : frames, false);
    EXPECT_EQ(rig.effect->blocks, 1) << frames;
    EXPECT_EQ(rig.effect->frames, frames < 0 ? 0 : frames) << frames;
  }
  TestRig rig;
  OnProcessDoubleReplacing(&rig.shell, nullptr, nullptr, -5);
  EXPECT_EQ(rig.effect->blocks, 1);
  EXPECT_EQ(rig.effect->frames, 0);
}

// The test effect leaves 2 * input + channel in Samples, so an input of 1.1 on channel 1 comes out
// as 3.2. Running the same buffers in place shows that inputs are read before the outputs
// overwrite them.
TEST_F(HandlersTest, OutputsAreWhatTheSampleSectionLeftInBothPrecisionsAndInPlace) {
  for (const int channels : {2, 3, 1}) {
    for (const bool inPlace : {false, true}) {
      // The count would otherwise stay at 2 from the first round, and the rounds with 3 and 1
      // channels would test nothing new.
      ResetProcessingChannelCountsForTesting();
      TestRig rig;
      rig.shell.numInputs = channels;
      const auto single = RunFrames<float>(rig, channels, 3, inPlace);
      const auto twice = RunFrames<double>(rig, channels, 3, inPlace);
      for (int c = 0; c < channels; ++c) {
        for (int j = 0; j < 3; ++j) {
          const float in = 0.1f * float(j + 1) + float(c);
          // The float reaches Samples widened, not as the nearest double.
          EXPECT_EQ(single[c][j], static_cast<float>(2.0 * static_cast<double>(in) + c)) << c << " " << j;
          EXPECT_EQ(twice[c][j], 2.0 * (0.1 * (j + 1) + c) + c) << c << " " << j;
        }
      }
    }
  }
}

TEST_F(HandlersTest, FloatTenthReachesSamplesAsTheWidenedFloat) {
  TestRig rig;
  rig.effect->touchedChannels = 0;  // leave Samples as filled
  float left = 0.1f, right = 0.1f;
  float* in[] = {&left, &right};
  float* out[] = {&left, &right};
  OnProcessReplacing(&rig.shell, in, out, 1);
  // The float nearest to 0.1 is about 0.1000000015 once widened, which differs from the double
  // 0.1. Rounding it to the nearer double would change the sound of the single precision path.
  EXPECT_EQ(rig.effect->Samples[0], static_cast<double>(0.1f));
  EXPECT_NE(rig.effect->Samples[0], 0.1);
}

// The first single precision call latches 2, so the second shell's answer of 1 has no effect and
// its channel 1 is still processed, from 1.1 to 3.2. No double precision call has been made by
// then, so the third rig latches 1 there.
TEST_F(HandlersTest, ChannelCountIsReadOnceAndServesEveryEffectObject) {
  TestRig first;
  first.shell.numInputs = 2;
  RunFrames<float>(first, 2, 1, false);
  TestRig second;
  second.shell.numInputs = 1;  // ignored: the process already knows its count
  second.effect->touchedChannels = 2;
  const auto out = RunFrames<float>(second, 2, 1, false);
  EXPECT_EQ(out[1][0], static_cast<float>(2.0 * static_cast<double>(1.1f) + 1.0));
  // The double handler keeps its own count.
  TestRig third;
  third.shell.numInputs = 1;
  const auto twice = RunFrames<double>(third, 2, 1, false);
  EXPECT_EQ(twice[1][0], -7.0);  // channel 1 not processed in double precision
}

// A missing channel buffer inside valid arrays is treated like a missing
// array: the block section runs, the sample section does not, and every
// output buffer the host did pass keeps its contents.
template <typename Sample>
void ExpectMissingChannelLeavesOutputsAlone(int channels, bool missingInput, int missing) {
  // This runs many times within one test and with different channel counts, so the fixture's reset
  // alone is not enough.
  ResetProcessingChannelCountsForTesting();
  TestRig rig;
  rig.shell.numInputs = channels;
  std::vector<std::vector<Sample>> in(channels, std::vector<Sample>(4, Sample(1))),
      out(channels, std::vector<Sample>(4, Sample(-7)));
  std::vector<Sample*> inPtr(channels), outPtr(channels);
  for (int c = 0; c < channels; ++c) {
    inPtr[c] = in[c].data();
    outPtr[c] = out[c].data();
  }
  (missingInput ? inPtr : outPtr)[missing] = nullptr;
  if constexpr (sizeof(Sample) == sizeof(float)) {
    OnProcessReplacing(&rig.shell, inPtr.data(), outPtr.data(), 4);
  } else {
    OnProcessDoubleReplacing(&rig.shell, inPtr.data(), outPtr.data(), 4);
  }
  const std::string what = std::to_string(channels) + " channels, " + (missingInput ? "input " : "output ") +
                           std::to_string(missing) + (sizeof(Sample) == sizeof(float) ? ", single" : ", double");
  // One block and no frames shows that the handler noticed the gap before it processed any sample,
  // not halfway through.
  EXPECT_EQ(rig.effect->blocks, 1) << what;
  EXPECT_EQ(rig.effect->frames, 0) << what;
  for (int c = 0; c < channels; ++c) EXPECT_EQ(out[c], std::vector<Sample>(4, Sample(-7))) << what << ": " << c;
}

// Tries each position, so a check that looks only at the first buffer, or only at inputs, would
// fail. Two and three channels are both covered, in either precision.
TEST_F(HandlersTest, AMissingChannelBufferLeavesEveryOutputAlone) {
  for (const int channels : {2, 3}) {
    for (const bool missingInput : {true, false}) {
      for (int missing = 0; missing < channels; ++missing) {
        ExpectMissingChannelLeavesOutputsAlone<float>(channels, missingInput, missing);
        ExpectMissingChannelLeavesOutputsAlone<double>(channels, missingInput, missing);
      }
    }
  }
}

// With no channels there is no buffer to miss, so null arrays are acceptable and the sample
// section still runs for all four frames.
TEST_F(HandlersTest, NoChannelsRunsOnlyTheSampleSection) {
  TestRig rig;
  rig.shell.numInputs = 0;
  OnProcessReplacing(&rig.shell, nullptr, nullptr, 4);
  EXPECT_EQ(rig.effect->frames, 4);
}

// Channel 63 is the last one processed: its second frame goes in as 63.2 and comes out as 189.4.
// Channels 64 to 79 keep the -7 they were filled with.
TEST_F(HandlersTest, MoreChannelsThanSamplesHoldsAreCutToSixtyFour) {
  TestRig rig;
  rig.shell.numInputs = 80;
  const auto out = RunFrames<double>(rig, 80, 2, false);
  EXPECT_EQ(out[63][1], 2.0 * (0.1 * 2 + 63) + 63);
  EXPECT_EQ(out[64][1], -7.0);  // beyond Samples: neither read nor written
  EXPECT_EQ(out[79][0], -7.0);
}

TEST_F(HandlersTest, ConcurrentFirstCallsAgreeOnOneCount) {
  constexpr int kThreads = 8;
  std::vector<TestRig> rigs(kThreads);
  // Half of the shells answer 1 and half answer 2, so threads that each used their own answer
  // would disagree.
  for (int t = 0; t < kThreads; ++t) rigs[t].shell.numInputs = (t % 2) ? 1 : 2;
  std::vector<std::vector<std::vector<float>>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { results[t] = RunFrames<float>(rigs[t], 2, 16, false); });
  for (auto& thread : threads) thread.join();
  // Either every instance processed channel 1 or none did.
  const bool channelOneRan = results[0][1][0] != -7.0f;
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(results[t][1][0] != -7.0f, channelOneRan) << t;
}

// The effect object is built by hand instead of through TestRig, because OnDestroy deletes it. The
// destroyed flag lives outside the object so that it can still be read afterwards.
TEST_F(HandlersTest, CreateSetsUpTheShellItIsGivenBeforeShellIsStored) {
  TestEffect* effect = new TestEffect;
  bool destroyed = false;
  effect->destroyed = &destroyed;
  effect->ChannelCount = 2;
  effect->UniqueID = 2;
  // The shell stores a plain void pointer, so the cast decides that it holds the address of the
  // TMorvane part.
  CTrell shell(static_cast<TMorvane*>(effect));
  OnCreate(&shell);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"SetNumInputs 2", "SetNumOutputs 2", "SetUniqueID 2",
                                                    "CreateEditor 200 200", "SetProgramsAreChunks 1"}));
  OnDestroy(&shell);
  EXPECT_TRUE(destroyed);  // the effect object is deleted
  CTrell empty;
  OnDestroy(&empty);  // nothing to delete
  EXPECT_TRUE(empty.calls.empty());
}

// The log is cleared before OnSuspend, so the later checks show only what suspending and closing
// add, in that order.
TEST_F(HandlersTest, LifecycleHandlersReachTheirOperations) {
  TestRig rig;
  OnResume(&rig.shell);
  EXPECT_EQ(rig.effect->log, (std::vector<std::string>{"Initialize", "SliderChange"}));
  OnDraw(&rig.shell, 123.0, -4.0);
  EXPECT_EQ(rig.effect->draws, 1);
  rig.effect->GetString(3) = "x";
  OnOpen(&rig.shell);
  EXPECT_TRUE(rig.effect->Strings.empty());
  rig.effect->log.clear();
  OnSuspend(&rig.shell);
  EXPECT_EQ(rig.effect->log, (std::vector<std::string>{"Suspend"}));
  OnClose(&rig.shell);
  EXPECT_EQ(rig.effect->log, (std::vector<std::string>{"Suspend", "Close"}));
}

// The limits are 64 characters for vendor, 32 for the effect name and 24 for the program name. The
// 25-character program name therefore loses its closing bracket. Only the copy for the host is
// cut: a name of 30 characters is stored whole and comes back as its first 24.
TEST_F(HandlersTest, DescriptionTextsAreCutToTheirLimits) {
  TestRig rig;
  TMorvane& effect = *rig.effect;
  effect.VendorVersion = 1;
  effect.VendorString = std::string(70, 'v');
  effect.ProductString = "Product";
  effect.EffectName = std::string(40, 'e');
  effect.ProgramName = "KESTRAVON_Ruvo_(20160214)";
  char text[128];
  EXPECT_EQ(OnGetVendorVersion(&rig.shell), 1);
  EXPECT_TRUE(OnGetVendorString(&rig.shell, text));
  EXPECT_EQ(std::string(text), std::string(64, 'v'));
  EXPECT_TRUE(OnGetProductString(&rig.shell, text));
  EXPECT_STREQ(text, "Product");
  EXPECT_TRUE(OnGetEffectName(&rig.shell, text));
  EXPECT_EQ(std::string(text), std::string(32, 'e'));
  OnGetProgramName(&rig.shell, text);
  EXPECT_STREQ(text, "KESTRAVON_Ruvo_(20160214");

  char thirty[] = "abcdefghijklmnopqrstuvwxyz0123";
  OnSetProgramName(&rig.shell, thirty);
  EXPECT_EQ(effect.ProgramName, thirty);
  OnGetProgramName(&rig.shell, text);
  EXPECT_STREQ(text, "abcdefghijklmnopqrstuvwx");
}

TEST_F(HandlersTest, ProgramNameIndexedAnswersFalseAndWritesNothing) {
  TestRig rig;
  for (const int category : {-1, 0, 3}) {
    for (const int index : {-1, 0, 1, 100}) {
      char text[8] = "keep";
      EXPECT_FALSE(OnGetProgramNameIndexed(&rig.shell, category, index, text));
      EXPECT_STREQ(text, "keep");
    }
  }
}

// The pointer from OnGetChunk goes straight back into OnSetChunk, and the test does not free it.
// Both handlers answer with the size of 16 bytes.
TEST_F(HandlersTest, ChunkHandlersPassThrough) {
  TestRig rig;
  void* data = nullptr;
  EXPECT_EQ(OnGetChunk(&rig.shell, &data, false), 16);
  EXPECT_EQ(OnSetChunk(&rig.shell, data, 16, true), 16);
}

TEST_F(HandlersTest, InitFillsTwentySevenSlotsAndLeavesTheKeySlotsEmpty) {
  TrellCallbacks callbacks;
  // Filling the table with a nonzero pattern first proves that the two null key slots were written
  // by the function and did not just start out empty.
  std::memset(&callbacks, 0xAB, sizeof callbacks);
  InitTrellCallbacks(&callbacks);
  EXPECT_EQ(callbacks.OnKeyDown, nullptr);
  EXPECT_EQ(callbacks.OnKeyUp, nullptr);
  void (*slots[29])();
  // Copies the table into an array of 29 plain function pointers so that the slots can be counted
  // without naming them. They are only compared with null and not called, since their real
  // signatures differ. The 27 filled slots and the two key slots make up the 29.
  std::memcpy(slots, &callbacks, sizeof slots);
  int filled = 0;
  for (auto* slot : slots) filled += slot != nullptr;
  EXPECT_EQ(filled, 27);
  EXPECT_EQ(callbacks.OnCreate, &OnCreate);
  EXPECT_EQ(callbacks.OnSetChunk, &OnSetChunk);
  EXPECT_EQ(callbacks.OnEditorIdle, &OnEditorIdle);
}

}  // namespace
