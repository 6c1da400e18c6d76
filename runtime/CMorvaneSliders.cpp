/*
 * Finds a slider's value, wrapping its rounded number into 0 to 127.
 */
#include "runtime/CMorvaneSliders.h"

#include "runtime/ValueRules.h"

double& CMorvaneSliders::Slider(double number) {
  const uint32_t index = static_cast<uint32_t>(value::RoundToInt(number)) & 127u;
  return SliderValues[index];
}
