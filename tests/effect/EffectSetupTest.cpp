/*
 * Follows the effect through construction, opening, initialisation, slider changes and the saving
 * and loading of its state. Opening zeroes the variables and registers the names; initialisation
 * fetches values from the shell and derives the release from them; a slider change only passes on
 * Host values fetched earlier. State travels as a marker followed by sliders, all in single
 * precision. EffectRig opens the effect unless it is given false, which the first two tests use to
 * see it before DoOpen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effect/EffectRig.h"

namespace {

TEST(EffectSetupTest, IdentityIsFixedAtConstruction) {
  EffectRig rig(false);
  const TMorvaneEffect& e = *rig.effect;
  EXPECT_EQ(e.EffectName, "KESTRAVON_Ruvo_(20160214)");
  EXPECT_EQ(e.ProductString, e.EffectName);
  EXPECT_EQ(e.ProgramName, e.EffectName);
  EXPECT_EQ(e.VendorString, "KESTRAVON");
  EXPECT_EQ(e.VendorVersion, 1);
  EXPECT_EQ(e.UniqueID, 2);
  EXPECT_EQ(e.ChannelCount, 2);
  EXPECT_TRUE(e.SliderRecords.empty());
  EXPECT_TRUE(e.Strings.empty());  // the constructor does not run the effect's DoOpen
  EXPECT_TRUE(e.FileNames.empty());
}

TEST(EffectSetupTest, OpenZeroesEveryVariableAndRegistersItsNames) {
  EffectRig rig(false);
  TMorvaneEffect& e = *rig.effect;
  // The variables start at 3 and a block is allocated, so the checks for zeros and empty Blocks
  // can only pass if DoOpen does the clearing.
  for (double* v : e.Variables()) *v = 3.0;
  e.GetPointer(5);
  e.DoOpen();
  for (double* v : e.Variables()) EXPECT_EQ(*v, 0.0);
  // The list covers every variable: the class holds nothing else of its own
  // but the sample section's cache of settled frames.
  EXPECT_EQ(sizeof(TMorvaneEffect),
            sizeof(TMorvane) + TMorvaneEffect::kVariableCount * sizeof(double) + sizeof(sample_steps::Settled));
  EXPECT_TRUE(e.Blocks.empty());
  ASSERT_EQ(e.Strings.size(), 1u);
  EXPECT_EQ(e.Strings.at(10000), "Courier New");
  EXPECT_EQ(e.StringCount, 1.0);
  EXPECT_EQ(e.FileNames.at(0), "KESTRAVON-triangle_logo_2012.PNG");
}

TEST(EffectSetupTest, InitialisationFetchesHostValuesAndDerivesTheRelease) {
  // The release is 0.05 divided by the sample rate, so 0.05 / 48000 gives 1.0416666666666667e-06.
  // A zero or non-finite rate gives 0 instead of an infinite or NaN step.
  struct Case {
    double rate;
    double release;
  } cases[] = {{44100.0, 1.1337868480725623e-06}, {48000.0, 1.0416666666666667e-06}, {0.0, 0.0},
               {std::nan(""), 0.0}, {INFINITY, 0.0}};
  for (const Case& c : cases) {
    EffectRig rig;
    rig.shell.sampleRate = c.rate;
    rig.shell.blockSize = 512;
    rig.shell.tempo = 97.5;
    // The DC blocker state must be cleared by initialisation, while the peak envelope set next
    // must be kept.
    rig.effect->DCInputL = rig.effect->DCOutputR = 0.3;
    rig.effect->PeakHighL = 0.7;
    rig.effect->HostTimeSigNumerator = 3.0;
    rig.effect->DoInitialize();
    const TMorvaneEffect& e = *rig.effect;
    EXPECT_EQ(e.ReleasePerSample, c.release) << c.rate;
    EXPECT_EQ(e.RedrawRate, 30.0);
    EXPECT_EQ(e.SampleRate, std::isfinite(c.rate) ? c.rate : 0.0);
    EXPECT_EQ(e.HostNumChannels, 2.0);
    EXPECT_EQ(e.BlockSize, 512.0);
    EXPECT_EQ(e.Tempo, 97.5);
    EXPECT_EQ(e.TimeSigNumerator, 3.0);  // copied, not fetched
    EXPECT_EQ(e.DCInputL, 0.0);
    EXPECT_EQ(e.DCOutputR, 0.0);
    EXPECT_EQ(e.PeakHighL, 0.7);  // envelopes survive
  }
}

TEST(EffectSetupTest, InitialisationWithoutTimeInfoGivesZeroTempo) {
  EffectRig rig;
  rig.shell.hasTimeInfo = false;
  rig.effect->DoInitialize();
  EXPECT_EQ(rig.effect->Tempo, 0.0);
  EXPECT_EQ(rig.effect->HostTempo, 0.0);
}

TEST(EffectSetupTest, SliderChangeCopiesOnlyTheSixHostValues) {
  EffectRig rig;
  TMorvaneEffect& e = *rig.effect;
  // The Host values are still zero after opening, so this call has nothing but zeros to copy.
  e.DoSliderChange();
  EXPECT_EQ(e.SampleRate, 0.0);  // nothing fetched yet
  e.HostSampleRate = 1.0;
  e.HostNumChannels = 2.0;
  e.HostBlockSize = 3.0;
  e.HostTempo = 4.0;
  e.HostTimeSigNumerator = 5.0;
  e.HostTimeSigDenominator = std::nan("");
  e.DoSliderChange();
  EXPECT_EQ(e.SampleRate, 1.0);
  EXPECT_EQ(e.NumChannels, 2.0);
  EXPECT_EQ(e.BlockSize, 3.0);
  EXPECT_EQ(e.Tempo, 4.0);
  EXPECT_EQ(e.TimeSigNumerator, 5.0);
  EXPECT_EQ(e.TimeSigDenominator, 0.0);  // sanitised
  // A sample rate of 1 would give a release of 0.05; it stays 0 because only DoInitialize derives
  // it.
  EXPECT_EQ(e.ReleasePerSample, 0.0);
  EXPECT_TRUE(rig.shell.calls.empty());
}

TEST(EffectSetupTest, SerialisationTransfersSlidersOneToSixtyFour) {
  EffectRig rig;
  TMorvaneEffect& e = *rig.effect;
  for (int k = 0; k < 128; ++k) e.SliderValues[k] = k;
  void* data = nullptr;
  // 260 bytes are 65 floats of 4 bytes: the marker and 64 sliders. Slider 0 and those above 64 are
  // not saved.
  ASSERT_EQ(e.DoGetStateChunk(&data, false), 260);
  const float* floats = static_cast<const float*>(data);
  EXPECT_EQ(floats[0], -1000.0f);
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(floats[k], float(k)) << k;
  EXPECT_EQ(e.SerializeIndex, 65.0);
}

TEST(EffectSetupTest, FreshEffectSavesTheMarkerAndZeros) {
  EffectRig rig;
  void* data = nullptr;
  ASSERT_EQ(rig.effect->DoGetStateChunk(&data, false), 260);
  const float* floats = static_cast<const float*>(data);
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(floats[k], 0.0f);
}

TEST(EffectSetupTest, LoadSetsTheSlidersItHasAndRoundTrips) {
  EffectRig rig;
  TMorvaneEffect& e = *rig.effect;
  // The chunk below ends at slider 10, so this value must survive the load.
  e.SliderValues[11] = 99.0;
  float chunk[11] = {-1000.0f};
  for (int k = 1; k <= 10; ++k) chunk[k] = float(k) + 0.5f;
  chunk[1] = 0.1f;
  EXPECT_EQ(e.DoSetStateChunk(chunk, sizeof chunk, false), 44);
  // The slider holds the float 0.1f widened to double, not the double 0.1.
  EXPECT_EQ(e.SliderValues[1], 0.100000001490116119384765625);
  EXPECT_EQ(e.SliderValues[10], 10.5);
  EXPECT_EQ(e.SliderValues[11], 99.0);
  EXPECT_EQ(e.SerializeIndex, 65.0);
  EXPECT_EQ(e.RedrawRate, 30.0);  // the first load ran the initialisation
  void* data = nullptr;
  ASSERT_EQ(e.DoGetStateChunk(&data, false), 260);
  const float* floats = static_cast<const float*>(data);
  EXPECT_EQ(floats[1], 0.1f);
  EXPECT_EQ(floats[11], 99.0f);
}

}  // namespace
