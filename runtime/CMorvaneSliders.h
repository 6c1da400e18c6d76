// Slider values by slider number: the first class of the chain with virtual
// operations.
#pragma once

#include <vector>

#include "runtime/CMorvaneTrell.h"

class CMorvaneSliders : public CMorvaneTrell {
 public:
  static constexpr int kSliderCount = 128;

  // Slot 0: the effect's slider-change section.
  virtual void DoSliderChange() {}

  // The value of slider `number`: the number made an integer by the rounding
  // rule, low seven bits (so -1 selects 127 and 128 selects 0).
  double& Slider(double number);

  std::vector<double> SliderValues = std::vector<double>(kSliderCount, 0.0);

 protected:
  // Only the whole chain is ever destroyed, through TMorvane's virtual destructor.
  ~CMorvaneSliders() = default;
};
