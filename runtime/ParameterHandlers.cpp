// The host's parameter requests: normalised host values to slider values and
// back, quantisation, and the slider's texts.
#include <cmath>
#include <cstdio>

#include "platform/vst/VstAbi.h"
#include "runtime/TMorvane.h"
#include "runtime/TrellHandlers.h"
#include "runtime/ValueRules.h"

namespace {

// The record of a valid host index, else null.
SliderRecord* RecordOf(TMorvane* effect, int index) {
  if (effect == nullptr || index < 0 || static_cast<std::size_t>(index) >= effect->SliderRecords.size()) return nullptr;
  return &effect->SliderRecords[static_cast<std::size_t>(index)];
}

double& ValueOf(TMorvane& effect, const SliderRecord& record) {
  return effect.SliderValues[static_cast<std::size_t>(record.ValueIndex) & 127u];
}

// Which option text a value shows: the range divided evenly among the options.
std::size_t OptionIndex(double current, const SliderRecord& record) {
  const std::size_t last = record.Options.size() - 1;
  const double quotient = (current - record.Min) * static_cast<double>(last) / (record.Max - record.Min);
  if (!(quotient >= 1.0)) return 0;  // negative, below one, or not a number
  if (quotient >= static_cast<double>(last)) return last;
  return static_cast<std::size_t>(quotient);
}

}  // namespace

double OnGetParameter(CTrell* shell, int index) {
  TMorvane* effect = EffectOf(shell);
  const SliderRecord* record = RecordOf(effect, index);
  if (record == nullptr) return 0.0;
  return (ValueOf(*effect, *record) - record->Min) / (record->Max - record->Min);
}

void OnSetParameter(CTrell* shell, int index, double x) {
  TMorvane* effect = EffectOf(shell);
  const SliderRecord* record = RecordOf(effect, index);
  if (record == nullptr) return;
  const double mapped = record->Min + x * (record->Max - record->Min);
  // Nearest multiple of Step counted from zero, halves upwards; not clamped.
  const double quantised = record->Step * std::floor((mapped + record->Step * 0.5) / record->Step);
  double& current = ValueOf(*effect, *record);
  if (!value::Differ(quantised, current)) return;
  current = quantised;
  if (record->LinkedVariable != nullptr) *record->LinkedVariable = quantised;
  effect->DoSliderChange();
}

void OnGetParameterName(CTrell* shell, int index, char* text) {
  const SliderRecord* record = RecordOf(EffectOf(shell), index);
  CopyToHost(text, record != nullptr ? record->Name : std::string(), kVstMaxParamStrLen);
}

void OnGetParameterLabel(CTrell* shell, int index, char* label) {
  const SliderRecord* record = RecordOf(EffectOf(shell), index);
  CopyToHost(label, record != nullptr ? record->Label : std::string(), kVstMaxParamStrLen);
}

void OnGetParameterDisplay(CTrell* shell, int index, char* text) {
  TMorvane* effect = EffectOf(shell);
  const SliderRecord* record = RecordOf(effect, index);
  if (record == nullptr) {
    CopyToHost(text, std::string(), kVstMaxParamStrLen);
    return;
  }
  const double current = ValueOf(*effect, *record);
  if (record->Options.empty()) {
    if (text != nullptr) std::snprintf(text, kVstMaxParamStrLen + 1, "%.2f", current);
    return;
  }
  CopyToHost(text, record->Options[OptionIndex(current, *record)], kVstMaxParamStrLen);
}
