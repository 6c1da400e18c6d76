// What the host reads about the effect: its parameters and its name strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/CMorvaneSamples.h"

// One host parameter. Its value lives in SliderValues[ValueIndex].
struct SliderRecord {
  std::vector<std::string> Options;  // option texts; empty for a numeric slider
  int32_t ValueIndex = 0;            // 0 .. 127
  double* LinkedVariable = nullptr;  // also receives every value the host sets
  double Min = 0.0;                  // what the host's 0 stands for
  double Max = 1.0;                  // what the host's 1 stands for
  double Step = 1.0;                 // quantisation step of host values; positive
  std::string Label;
  std::string Name;
};

class CMorvaneDescription : public CMorvaneSamples {
 public:
  // Declared in this order so that destruction frees the strings before the records.
  std::vector<SliderRecord> SliderRecords;
  std::string EffectName;
  std::string ProductString;
  std::string VendorString;
  std::string ProgramName;
  int32_t VendorVersion = 0;
  int32_t UniqueID = 0;
  int32_t ChannelCount = 0;

 protected:
  ~CMorvaneDescription() = default;
};
