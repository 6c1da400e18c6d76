// Identity, reset on open, the initialisation and slider-change sections and
// the host-value copy. The sections follow their steps in order; every store
// goes through value::Store.
#include "effect/TMorvaneEffect.h"

#include "runtime/ValueRules.h"

const char* const kEffectName = "KESTRAVON_Ruvo_(20160214)";
const char* const kVendorName = "KESTRAVON";
const char* const kLogoFileName = "KESTRAVON-triangle_logo_2012.PNG";
const char* const kEditorFontFace = "Courier New";

using value::Store;

TMorvaneEffect::TMorvaneEffect() {
  EffectName = kEffectName;
  ProductString = kEffectName;
  ProgramName = kEffectName;
  VendorString = kVendorName;
  VendorVersion = 1;
  UniqueID = 2;
  ChannelCount = 2;
  ZeroVariables();
}

// The list must match kVariableCount: a missing entry would leave a null pointer at the end of the
// array, which ZeroVariables writes through. SettledFrame stays out, since its stored result is
// used only when input and state match bit for bit.
std::array<double*, TMorvaneEffect::kVariableCount> TMorvaneEffect::Variables() {
  return {&DisplayUpdateRequest, &SampleRate, &HostSampleRate, &NumChannels, &HostNumChannels, &BlockSize,
          &HostBlockSize, &Tempo, &HostTempo, &TimeSigNumerator, &HostTimeSigNumerator, &TimeSigDenominator,
          &HostTimeSigDenominator, &ClearColor, &ReleasePerSample, &DCInputL, &DCInputR, &DCOutputL, &DCOutputR,
          &LastDisplayCheck, &Latency, &ReportedLatency, &PlayState, &BeatPosition, &SerializeIndex, &PeakHighL,
          &PeakLowL, &PeakHighR, &PeakLowR, &OutputL, &OutputR, &ViewWidth, &ViewHeight};
}

void TMorvaneEffect::ZeroVariables() {
  for (double* variable : Variables()) *variable = 0.0;
}

void TMorvaneEffect::DoOpen() {
  TMorvane::DoOpen();
  // Zeroed peaks need no seeding here, because the first frame's floor step lifts them to +-0.04.
  ZeroVariables();
  SetFileName(0, kLogoFileName);
  GetString(kEditorFontKey) = kEditorFontFace;
}

void TMorvaneEffect::DoInitialize() {
  Store(RedrawRate, 30.0);
  // Each host value is fetched before its section copy is taken, and SampleRate must be set before
  // the release step below divides by it.
  Store(HostSampleRate, Trell_GetSampleRate(Shell));
  Store(SampleRate, HostSampleRate);
  Store(HostNumChannels, static_cast<double>(Trell_GetNumInputs(Shell)));
  Store(NumChannels, HostNumChannels);
  Store(HostBlockSize, static_cast<double>(Trell_GetBlockSize(Shell)));
  Store(BlockSize, HostBlockSize);
  Store(HostTempo, Trell_GetTempo(Shell));
  Store(Tempo, HostTempo);
  // The time signature is not fetched here; it stays 0 after opening until DoBlock obtains one.
  Store(TimeSigNumerator, HostTimeSigNumerator);
  Store(TimeSigDenominator, HostTimeSigDenominator);
  Store(ClearColor, 0.0);
  // Peaks fall by 0.05 per second of non-silent signal: at 50000 Hz the step is 0.000001 per
  // frame, and a peak of 1.0 takes 19.2 s to reach 0.04.
  Store(ReleasePerSample, 0.05 / SampleRate);
  // Only the DC blocker's history is cleared; the peak envelopes carry on from their current
  // values.
  Store(DCOutputR, 0.0);
  Store(DCOutputL, 0.0);
  Store(DCInputR, 0.0);
  Store(DCInputL, 0.0);
}

void TMorvaneEffect::DoSliderChange() { CopyHostValues(); }
