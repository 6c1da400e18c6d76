/*
 * Drives the parameter handlers through a rig made of an effect joined to a fake shell. A test
 * declares a slider with Add, calls a handler with the shell's address, then reads back the slider
 * value, the text buffer or the effect's log. A set travels from the host's x to a stored slider
 * value and, if that value changed, on to the linked variable and one SliderChange run. Slider
 * values live in the effect and are reached through each record's ValueIndex, so the rig's offset
 * of 10 has to match in Add and ValueOf.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "runtime/TrellHandlers.h"
#include "tests/runtime/TestEffect.h"

namespace {

// A rig whose effect declares sliders: record i uses slider value 10 + i.
struct SliderRig : TestRig {
  double linked = -99.0;
  // Returns a reference into the SliderRecords vector. Another Add may reallocate that vector, so
  // finish with the reference before declaring a further slider.
  SliderRecord& Add(double min, double max, double step, std::vector<std::string> options = {}) {
    SliderRecord record;
    // Taken before push_back, so the first record gets index 10 and the second 11. Keeping it
    // apart from the record number shows up a handler that confuses the two.
    record.ValueIndex = 10 + static_cast<int>(effect->SliderRecords.size());
    record.Min = min;
    record.Max = max;
    record.Step = step;
    record.Options = std::move(options);
    record.Name = "Gain";
    record.Label = "dB";
    effect->SliderRecords.push_back(record);
    return effect->SliderRecords.back();
  }
  double& ValueOf(int index) { return effect->SliderValues[10 + index]; }
  int SliderChanges() const {
    int n = 0;
    for (const auto& entry : effect->log) n += entry == "SliderChange";
    return n;
  }
};

TEST(ParametersTest, SetParameterMapsQuantisesFromZeroAndDoesNotClamp) {
  struct Case {
    double min, max, step, x, stored;
  } cases[] = {
      {0.0, 10.0, 0.5, 0.33, 3.5},   // m = 3.3, halves upwards
      {0.3, 1.0, 0.25, 0.0, 0.25},   // below Min
      {0.0, 1.2, 0.25, 1.0, 1.25},   // above Max
      {0.0, 10.0, 1.0, -0.2, -2.0},  // x outside 0 .. 1 is mapped all the same
      {0.0, 10.0, 1.0, 1.5, 15.0},
      {0.0, 10.0, 1.0, 0.05, 1.0},   // 0.5 rounds up
  };
  // The value is m = min + x * (max - min), rounded to a multiple of step counted from zero, not
  // from min. For 0.3 .. 1.0 with step 0.25 and x = 0, m / step is 1.2, which rounds to 1 and
  // stores 0.25.
  for (const Case& c : cases) {
    SliderRig rig;
    rig.Add(c.min, c.max, c.step);
    OnSetParameter(&rig.shell, 0, c.x);
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), c.stored) << c.x;
    EXPECT_EQ(rig.SliderChanges(), 1);
  }
}

TEST(ParametersTest, GetParameterIsNormalisedAndUnclamped) {
  SliderRig rig;
  rig.Add(0.0, 1.2, 0.25);
  OnSetParameter(&rig.shell, 0, 1.0);
  // The stored value is 1.25, one step grid point above Max, and 1.25 / 1.2 gives 1.0416666.
  EXPECT_NEAR(OnGetParameter(&rig.shell, 0), 1.0416666, 1e-6);
  rig.ValueOf(0) = -0.6;
  EXPECT_DOUBLE_EQ(OnGetParameter(&rig.shell, 0), -0.5);
}

TEST(ParametersTest, AnUnchangedValueStoresNothingAndRunsNothing) {
  SliderRig rig;
  SliderRecord& record = rig.Add(0.0, 10.0, 0.5);
  record.LinkedVariable = &rig.linked;
  OnSetParameter(&rig.shell, 0, 0.33);
  EXPECT_EQ(rig.linked, 3.5);
  EXPECT_EQ(rig.SliderChanges(), 1);

  OnSetParameter(&rig.shell, 0, 0.33);  // same value again
  EXPECT_EQ(rig.SliderChanges(), 1);

  // Breaks the agreement between slider and linked variable on purpose: only a write during the
  // next call could bring 3.5 back.
  rig.linked = 77.0;
  rig.ValueOf(0) = 3.500004;  // within the tolerance of the next host value
  // 0.35 maps to 3.5, which is 0.000004 away from the stored 3.500004 and so counts as equal.
  OnSetParameter(&rig.shell, 0, 0.35);
  EXPECT_EQ(rig.SliderChanges(), 1);
  EXPECT_EQ(rig.ValueOf(0), 3.500004);
  EXPECT_EQ(rig.linked, 77.0);  // not written although it differs

  rig.ValueOf(0) = std::nan("");  // a NaN difference counts as a change
  OnSetParameter(&rig.shell, 0, 0.35);
  EXPECT_EQ(rig.ValueOf(0), 3.5);
  EXPECT_EQ(rig.SliderChanges(), 2);
}

TEST(ParametersTest, InvalidIndicesChangeNothingAndAnswerEmpty) {
  // Covers both an empty record list, where index 0 is already invalid, and a list of one, where
  // index 1 is.
  for (const int slidersDeclared : {0, 1}) {
    SliderRig rig;
    if (slidersDeclared) rig.Add(0.0, 1.0, 0.1);
    const int index = slidersDeclared;  // the first index past the end
    for (const int bad : {index, -1, 1000}) {
      EXPECT_EQ(OnGetParameter(&rig.shell, bad), 0.0);
      OnSetParameter(&rig.shell, bad, 0.5);
      char text[16];
      // The fill makes the check for a leading zero prove that the handler wrote an empty string.
      std::memset(text, 'x', sizeof text);
      OnGetParameterName(&rig.shell, bad, text);
      EXPECT_EQ(text[0], '\0');
      std::memset(text, 'x', sizeof text);
      OnGetParameterLabel(&rig.shell, bad, text);
      EXPECT_EQ(text[0], '\0');
      std::memset(text, 'x', sizeof text);
      OnGetParameterDisplay(&rig.shell, bad, text);
      EXPECT_EQ(text[0], '\0');
    }
    EXPECT_EQ(rig.SliderChanges(), 0);
    EXPECT_EQ(rig.effect->SliderValues, std::vector<double>(128, 0.0));
  }
}

std::string Display(SliderRig& rig, double current) {
  rig.ValueOf(0) = current;
  char text[32];
  // Eight characters and the zero take up text[0] to text[8], so the filler must survive from
  // text[9] on.
  std::memset(text, 'x', sizeof text);
  OnGetParameterDisplay(&rig.shell, 0, text);
  EXPECT_EQ(text[9], 'x');  // never more than 8 characters and the zero
  return text;
}

TEST(ParametersTest, DisplayFormatsTwoDecimalsCutToEightCharacters) {
  SliderRig rig;
  rig.Add(-100000.0, 100000.0, 0.01);
  struct Case {
    double current;
    const char* text;
  } cases[] = {{0.5, "0.50"}, {12345.678, "12345.68"}, {-12345.678, "-12345.6"}, {1e300, "10000000"}};
  // "-12345.68" has nine characters and loses its last digit without being rounded again.
  for (const Case& c : cases) EXPECT_EQ(Display(rig, c.current), c.text) << c.current;
}

TEST(ParametersTest, DisplayPicksTheOptionByEvenDivisionOfTheRange) {
  SliderRig two;
  two.Add(0.0, 1.0, 1.0, {"Off", "On"});
  struct Case {
    double current;
    const char* text;
  } cases[] = {{0.99, "Off"}, {1.0, "On"}, {5.0, "On"}, {-3.0, "Off"}, {std::nan(""), "Off"}};
  for (const Case& c : cases) EXPECT_EQ(Display(two, c.current), c.text) << c.current;

  SliderRig three;
  three.Add(0.0, 2.0, 1.0, {"Low", "Mid", "High"});
  // Three options over a range of 2 start 2 / (3 - 1) = 1 apart, so Mid covers 1.0 up to just
  // below 2.0 and High begins at Max itself.
  EXPECT_EQ(Display(three, 0.999), "Low");
  EXPECT_EQ(Display(three, 1.0), "Mid");
  EXPECT_EQ(Display(three, 1.999), "Mid");
  EXPECT_EQ(Display(three, 2.0), "High");

  SliderRig one;
  one.Add(0.0, 1.0, 1.0, {"Only one option text"});
  EXPECT_EQ(Display(one, 0.7), "Only one");
}

TEST(ParametersTest, NameAndLabelAreCutToEightCharacters) {
  SliderRig rig;
  SliderRecord& record = rig.Add(0.0, 1.0, 0.1);
  record.Name = "Resonance amount";
  record.Label = "";
  char text[32];
  OnGetParameterName(&rig.shell, 0, text);
  EXPECT_STREQ(text, "Resonanc");
  OnGetParameterLabel(&rig.shell, 0, text);
  EXPECT_STREQ(text, "");
}

}  // namespace
