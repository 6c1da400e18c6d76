#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "bench/plugin/NormaliserModel.h"
#include "runtime/ProcessingHandlers.h"
#include "tests/effect/EffectRig.h"

namespace {

struct SampleSectionTest : ::testing::Test {
  EffectRig rig;
  TMorvaneEffect& e = *rig.effect;
  void SetUp() override { e.ReleasePerSample = 0.05 / 44100.0; }
};

TEST_F(SampleSectionTest, SilenceGivesSilenceAndOnlyTheFloorsLiftTheEnvelopes) {
  for (int j = 0; j < 100; ++j) {
    const auto out = rig.Frame(0.0, 0.0);
    EXPECT_EQ(out.first, 0.0);
    EXPECT_EQ(out.second, 0.0);
  }
  EXPECT_EQ(e.PeakHighL, 0.04);
  EXPECT_EQ(e.PeakLowL, -0.04);
  EXPECT_EQ(e.PeakHighR, 0.04);
  EXPECT_EQ(e.PeakLowR, -0.04);
}

TEST_F(SampleSectionTest, QuietFirstFrameIsAmplifiedByTheFloorGain) {
  const auto out = rig.Frame(0.02, -0.02);
  EXPECT_DOUBLE_EQ(out.first, 0.25);
  EXPECT_DOUBLE_EQ(out.second, -0.25);
  EXPECT_EQ(e.PeakHighL, 0.04);
  EXPECT_EQ(e.PeakLowR, -0.04);
}

TEST_F(SampleSectionTest, ZeroTakesTheNegativeBranchAndGivesZero) {
  const auto out = rig.Frame(0.0, -0.0);
  EXPECT_EQ(out.first, 0.0);
  EXPECT_EQ(out.second, 0.0);
  // The DC blocker's sum turns -0.0 into +0.0, so neither output is negative zero.
  EXPECT_FALSE(std::signbit(out.first));
  EXPECT_FALSE(std::signbit(out.second));
}

TEST_F(SampleSectionTest, DCBlockerDecaysAConstantStep) {
  e.PeakHighL = 2.0;  // keep the normaliser's gain at exactly 0.25
  const double expected[] = {1.0, 0.9999, 0.99980001, 0.999700029999};
  double previousOut = 0.0, previousIn = 0.0;
  for (const double want : expected) {
    rig.Frame(1.0, 0.0);
    EXPECT_NEAR(e.DCOutputL, want, 1e-15);
    const double y = (0.9999 * previousOut + 1.0) - previousIn;  // bit-exact order of operations
    EXPECT_EQ(e.DCOutputL, y);
    previousOut = y;
    previousIn = 1.0;
  }
}

TEST_F(SampleSectionTest, PeakLandsAtHalfAndReleasesLinearly) {
  auto out = rig.Frame(1.0, -1.0);
  EXPECT_EQ(out.first, 0.5);
  EXPECT_EQ(out.second, -0.5);
  EXPECT_EQ(e.PeakHighL, 1.0);
  EXPECT_EQ(e.PeakLowR, -1.0);
  // Non-silent signal below the peak releases 0.05 per second.
  const double start = e.PeakHighL;
  for (int j = 0; j < 44100; ++j) rig.Frame(0.001 * ((j % 2) ? 1 : -1), 0.0);
  EXPECT_NEAR(start - e.PeakHighL, 0.05, 1e-6);
}

TEST_F(SampleSectionTest, NearSilenceFreezesTheEnvelopes) {
  rig.Frame(0.5, 0.5);
  e.DCInputL = e.DCOutputL = 0.0;
  const double high = e.PeakHighL;
  for (int j = 0; j < 1000; ++j) {
    e.DCInputL = e.DCOutputL = 0.0;  // keep the blocked sample at the input
    rig.Frame(0.000009, 0.0);
  }
  EXPECT_EQ(e.PeakHighL, high);
}

TEST_F(SampleSectionTest, NonFiniteInputClearsOnlyItsChannel) {
  rig.Frame(0.3, 0.3);
  const double highL = e.PeakHighL;
  const double dcR = e.DCOutputR;
  for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    e.DCInputR = 0.3;
    e.DCOutputR = dcR;
    const auto out = rig.Frame(bad, 0.3);
    EXPECT_EQ(out.first, 0.0) << bad;
    EXPECT_EQ(e.DCOutputL, 0.0);
    EXPECT_EQ(e.DCInputL, 0.0);
    EXPECT_EQ(e.PeakHighL, highL);
    EXPECT_TRUE(std::isfinite(out.second));
    EXPECT_EQ(e.DCOutputR, 0.9999 * dcR);
  }
}

TEST_F(SampleSectionTest, DenormalInputPassesTheArithmetic) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  rig.Frame(tiny, 0.0);
  EXPECT_EQ(e.DCOutputL, tiny);
  EXPECT_EQ(e.DCInputL, tiny);
}

TEST_F(SampleSectionTest, OtherChannelsPassUnchanged) {
  e.Samples[2] = 0.77;
  e.Samples[63] = std::nan("");
  rig.Frame(0.1, 0.1);
  EXPECT_EQ(e.Samples[2], 0.77);
  EXPECT_TRUE(std::isnan(e.Samples[63]));
}

TEST_F(SampleSectionTest, AsymmetricWaveHasBothPeaksAtHalf) {
  double maxOut = 0.0, minOut = 0.0;
  for (int j = 0; j < 200; ++j) {  // two cycles: each half-wave sets its envelope
    const double phase = 2.0 * 3.141592653589793 * j / 100.0;
    const double x = std::sin(phase) > 0 ? 0.9 * std::sin(phase) : 0.2 * std::sin(phase);
    const auto out = rig.Frame(x, 0.0);
    maxOut = std::max(maxOut, out.first);
    minOut = std::min(minOut, out.first);
    EXPECT_LE(std::fabs(out.first), 0.5);
  }
  EXPECT_NEAR(maxOut, 0.5, 1e-9);
  EXPECT_NEAR(minOut, -0.5, 1e-9);
}

// Silence after a signal decays the DC blocker onto a denormal fixed point,
// where the section repeats its last frame instead of computing it. Every
// frame on the way there and afterwards must be the model's, bit for bit:
// with both channels silent, with one silent beside a live one, across a
// resume, and when the signal comes back.
TEST_F(SampleSectionTest, SettledSilenceGivesTheComputedFramesBitForBit) {
  model::Channel left, right;
  const double release = e.ReleasePerSample;
  auto run = [&](int frames, auto input) {
    for (int j = 0; j < frames; ++j) {
      const std::pair<double, double> x = input(j);
      const double wantL = model::Step(left, x.first, release);
      const double wantR = model::Step(right, x.second, release);
      const auto out = rig.Frame(x.first, x.second);
      if (std::memcmp(&out.first, &wantL, sizeof wantL) != 0 || std::memcmp(&out.second, &wantR, sizeof wantR) != 0) {
        ADD_FAILURE() << "frame " << j << ": " << out.first << ", " << out.second << " != " << wantL << ", " << wantR;
        return;
      }
    }
  };
  auto stateMatches = [&] {
    return e.DCOutputL == left.dcOut && e.DCInputL == left.dcIn && e.PeakHighL == left.high &&
           e.PeakLowL == left.low && e.DCOutputR == right.dcOut && e.PeakHighR == right.high &&
           e.PeakLowR == right.low;
  };
  // Start where a loud signal left the blockers, near the end of the normal range.
  e.DCOutputL = left.dcOut = 1e-300;
  e.DCOutputR = right.dcOut = -3e-305;
  e.PeakHighL = e.PeakHighR = left.high = right.high = 0.04;
  e.PeakLowL = e.PeakLowR = left.low = right.low = -0.04;
  const auto silence = [](int) { return std::make_pair(0.0, 0.0); };
  run(600000, silence);
  EXPECT_TRUE(stateMatches());
  EXPECT_EQ(std::fpclassify(e.DCOutputL), FP_SUBNORMAL);
  EXPECT_EQ(std::fpclassify(e.DCOutputR), FP_SUBNORMAL);

  // The right channel plays while the left stays settled.
  const auto rightPlays = [](int j) { return std::make_pair(0.0, 0.3 * std::sin(0.01 * j)); };
  run(20000, rightPlays);
  EXPECT_TRUE(stateMatches());

  // A resume clears the blockers; silence then settles on zero.
  e.DoInitialize();
  model::Resume(left);
  model::Resume(right);
  ASSERT_EQ(e.ReleasePerSample, release);
  run(1000, silence);
  EXPECT_TRUE(stateMatches());

  // The signal comes back on both channels.
  e.DCOutputL = left.dcOut = 2e-310;
  run(600000, silence);
  const auto bothPlay = [](int j) { return std::make_pair(0.2 * std::sin(0.003 * j), -0.1 * std::cos(0.007 * j)); };
  run(20000, bothPlay);
  EXPECT_TRUE(stateMatches());
}

// The processing handlers instantiated for the effect's class (a stereo
// block run with the channels' state in locals) give the runtime's own
// output bit for bit, in single and double precision, in place and apart,
// and leave every variable and Samples as the runtime's frame-by-frame calls
// leave them.
template <typename Sample>
struct Run {
  std::vector<Sample> output;
  std::vector<uint64_t> after;  // the variables' and Samples' bits after the last block
};

template <typename Sample, typename Handler>
Run<Sample> RunBlocks(Handler handler, bool inPlace) {
  EffectRig rig;
  rig.shell.numInputs = 2;
  rig.effect->DoInitialize();
  Run<Sample> run;
  for (int block = 0; block < 6; ++block) {
    const int frames = block * 97 % 300;
    std::vector<Sample> left(frames), right(frames), outLeft(frames), outRight(frames);
    for (int j = 0; j < frames; ++j) {
      left[j] = static_cast<Sample>(std::sin(0.01 * (block * 300 + j)) * (block % 3 == 2 ? 0.0 : 0.7));
      right[j] = static_cast<Sample>(std::cos(0.013 * (block * 300 + j)) * 0.2);
    }
    Sample* inputs[2] = {left.data(), right.data()};
    Sample* separate[2] = {outLeft.data(), outRight.data()};
    handler(&rig.shell, inputs, inPlace ? inputs : separate, frames);
    run.output.insert(run.output.end(), (inPlace ? left : outLeft).begin(), (inPlace ? left : outLeft).end());
    run.output.insert(run.output.end(), (inPlace ? right : outRight).begin(), (inPlace ? right : outRight).end());
  }
  auto bits = [&](double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    run.after.push_back(b);
  };
  // The wall-clock reading differs from run to run.
  for (double* variable : rig.effect->Variables()) {
    if (variable != &rig.effect->LastDisplayCheck) bits(*variable);
  }
  for (const double sample : rig.effect->Samples) bits(sample);
  return run;
}

template <typename Sample>
void ExpectSameRuns(const Run<Sample>& runtime, const Run<Sample>& typed, bool inPlace) {
  ASSERT_EQ(runtime.output.size(), typed.output.size());
  EXPECT_EQ(std::memcmp(runtime.output.data(), typed.output.data(), runtime.output.size() * sizeof(Sample)), 0)
      << inPlace;
  EXPECT_EQ(runtime.after, typed.after) << inPlace;
}

TEST(ProcessingForTheEffectsClass, GivesTheRuntimesOutputAndState) {
  for (const bool inPlace : {false, true}) {
    ResetProcessingChannelCountsForTesting();
    ExpectSameRuns(RunBlocks<float>(OnProcessReplacing, inPlace),
                   RunBlocks<float>(OnProcessReplacingFor<TMorvaneEffect>, inPlace), inPlace);
    ExpectSameRuns(RunBlocks<double>(OnProcessDoubleReplacing, inPlace),
                   RunBlocks<double>(OnProcessDoubleReplacingFor<TMorvaneEffect>, inPlace), inPlace);
  }
}

}  // namespace
