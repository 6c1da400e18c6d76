/*
 * Runs DoBlock against a test shell and checks what a block exchanges with the host: display
 * updates, latency reports, transport, tempo and position. The shell supplies the host's values
 * and records the calls made to it, and clearing that record first limits a count to the blocks
 * that follow. Time comes from fakeNow, so tests move the clock by assignment.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effect/EffectRig.h"

namespace {

double fakeNow = 1000.0;
double FakeWallClock() { return fakeNow; }

struct BlockSectionTest : ::testing::Test {
  EffectRig rig;
  // Refers into rig, so rig must be declared first.
  TMorvaneEffect& e = *rig.effect;
  void SetUp() override {
    fakeNow = 1000.0;
    SetWallClockForTesting(FakeWallClock);
  }
  void TearDown() override { SetWallClockForTesting(nullptr); }
};

TEST_F(BlockSectionTest, DisplayCheckRunsStrictlyAfterAQuarterSecond) {
  e.DoBlock();
  EXPECT_EQ(e.LastDisplayCheck, 1000.0);  // first block always checks
  struct Case {
    double after;
    bool checks;
  } cases[] = {{0.1, false}, {0.2, false}, {0.25, false}, {0.3, true}};
  for (const Case& c : cases) {
    e.LastDisplayCheck = 1000.0;
    e.DisplayUpdateRequest = 1.0;
    fakeNow = 1000.0 + c.after;
    rig.shell.calls.clear();
    e.DoBlock();
    // A check stamps LastDisplayCheck with the current clock, so equality shows that it ran.
    EXPECT_EQ(e.LastDisplayCheck == fakeNow, c.checks) << c.after;
    EXPECT_EQ(rig.shell.CountOf("UpdateDisplay"), c.checks ? 1 : 0) << c.after;
    EXPECT_EQ(e.DisplayUpdateRequest, c.checks ? 0.0 : 1.0);
  }
  fakeNow = 2000.0;
  rig.shell.calls.clear();
  e.DoBlock();  // served once; no further call until set again
  EXPECT_EQ(rig.shell.CountOf("UpdateDisplay"), 0);
}

TEST_F(BlockSectionTest, ClockGoingBackwardsDefersTheCheck) {
  e.LastDisplayCheck = 1000.0;
  fakeNow = 900.0;
  // The elapsed time is -100, which is not over a quarter second, so the old stamp stays.
  e.DoBlock();
  EXPECT_EQ(e.LastDisplayCheck, 1000.0);
}

TEST_F(BlockSectionTest, LatencyIsReportedOnceWhenItChanges) {
  struct Case {
    double latency;
    const char* call;
  } cases[] = {{64.0, "SetInitialDelay 64"}, {2.99996, "SetInitialDelay 3"}, {-3.5, "SetInitialDelay -3"}};
  for (const Case& c : cases) {
    e.Latency = c.latency;
    rig.shell.calls.clear();
    e.DoBlock();
    // The second block sees an unchanged latency and must stay silent, which keeps the count at 1.
    e.DoBlock();
    EXPECT_EQ(rig.shell.CountOf("SetInitialDelay"), 1) << c.latency;
    EXPECT_TRUE(rig.shell.Called(c.call)) << c.latency;
    // The host gets a whole number, but the unrounded value is remembered: 2.99996 is sent as 3
    // and stored as 2.99996.
    EXPECT_EQ(e.ReportedLatency, c.latency);
  }
  // Only 0.000009 away from the last reported -3.5, too little to count as a change.
  e.Latency = -3.5 + 0.000009;
  rig.shell.calls.clear();
  e.DoBlock();
  EXPECT_EQ(rig.shell.CountOf("SetInitialDelay"), 0);
}

TEST_F(BlockSectionTest, TransportTempoAndPosition) {
  struct Case {
    int playing, recording;
    double state;
  } cases[] = {{1, 1, 5.0}, {1, 0, 1.0}, {0, 1, 4.0}, {0, 0, 0.0}};
  for (const Case& c : cases) {
    rig.shell.playing = c.playing;
    rig.shell.recording = c.recording;
    rig.shell.tempo = 133.0;
    rig.shell.timeSigNumerator = 7.0;
    rig.shell.timeSigDenominator = 8.0;
    rig.shell.ppqPos = 12.5;
    rig.shell.timeInfoRequests = 0;
    e.DoBlock();
    EXPECT_EQ(e.PlayState, c.state);
    EXPECT_EQ(e.BeatPosition, 12.5);
    EXPECT_EQ(e.Tempo, 133.0);
    EXPECT_EQ(e.TimeSigNumerator, 7.0);
    EXPECT_EQ(e.TimeSigDenominator, 8.0);
    EXPECT_EQ(rig.shell.timeInfoRequests, 4);
  }
}

TEST_F(BlockSectionTest, WithoutTimeInfoTempoAndSignatureStay) {
  rig.shell.tempo = 90.0;
  rig.shell.playing = 1;
  rig.shell.ppqPos = 3.0;
  e.DoBlock();
  // Tempo and signature keep their last values, while play state and position fall back to 0 even
  // though the shell still has playing set and position 3.
  rig.shell.hasTimeInfo = false;
  e.DoBlock();
  EXPECT_EQ(e.HostTempo, 90.0);
  EXPECT_EQ(e.Tempo, 90.0);
  EXPECT_EQ(e.TimeSigDenominator, 4.0);
  EXPECT_EQ(e.PlayState, 0.0);
  EXPECT_EQ(e.BeatPosition, 0.0);
}

TEST_F(BlockSectionTest, NonFiniteHostValuesAreStoredAsZero) {
  rig.shell.tempo = std::nan("");
  rig.shell.ppqPos = INFINITY;
  e.DoBlock();
  EXPECT_EQ(e.HostTempo, 0.0);
  EXPECT_EQ(e.BeatPosition, 0.0);
}

}  // namespace
