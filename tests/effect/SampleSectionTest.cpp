#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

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

}  // namespace
