// The effect: a DC blocker and a peak normaliser on two channels, a logo in
// its editor, and sliders 1 to 64 as its state. Final, with the sample
// section defined here: a caller that knows the class (a processing handler
// instantiated for it) runs a stereo block through DoStereoSamples, expanded
// in its frame loop.
#pragma once

#include <array>
#include <cstddef>

#include "effect/SampleSteps.h"
#include "runtime/TMorvane.h"
#include "runtime/ValueRules.h"

class TMorvaneEffect final : public TMorvane {
 public:
  TMorvaneEffect();
  ~TMorvaneEffect() override = default;

  void DoSliderChange() override;
  void DoBlock() override;
  // The sample section: a DC blocker, then a peak normaliser that follows the
  // positive and negative peaks separately, on channels 0 and 1 (the steps
  // are in SampleSteps.h).
  SAMPLE_STEPS_INLINE void DoSample() override { sample_steps::Frame(*this, SettledFrame, Samples.data()); }
  // DoSample on each of a run of two-channel frames, moving the samples
  // between the buffers and Samples as the processing handlers do; the
  // handlers instantiated for this class call it for a stereo block.
  template <typename Sample, class ToOutput>
  SAMPLE_STEPS_INLINE void DoStereoSamples(const Sample* inLeft, const Sample* inRight, Sample* outLeft,
                                           Sample* outRight, int frames, ToOutput toOutput) {
    sample_steps::StereoRun(*this, SettledFrame, Samples.data(), inLeft, inRight, outLeft, outRight, frames,
                            toOutput);
  }
  void DoOpen() override;
  void DoInitialize() override;
  void DoDraw() override;
  void DoSerialize() override;

  // The section copies take the values last fetched from the host.
  void CopyHostValues() { sample_steps::CopyHostValues(*this); }

  // Every variable is a section value; all are 0 at construction and after DoOpen.
  double DisplayUpdateRequest = 0.0;
  double SampleRate = 0.0;
  double HostSampleRate = 0.0;
  double NumChannels = 0.0;
  double HostNumChannels = 0.0;
  double BlockSize = 0.0;
  double HostBlockSize = 0.0;
  double Tempo = 0.0;
  double HostTempo = 0.0;
  double TimeSigNumerator = 0.0;
  double HostTimeSigNumerator = 0.0;
  double TimeSigDenominator = 0.0;
  double HostTimeSigDenominator = 0.0;
  double ClearColor = 0.0;
  double ReleasePerSample = 0.0;
  double DCInputL = 0.0;
  double DCInputR = 0.0;
  double DCOutputL = 0.0;
  double DCOutputR = 0.0;
  double LastDisplayCheck = 0.0;
  double Latency = 0.0;
  double ReportedLatency = 0.0;
  double PlayState = 0.0;
  double BeatPosition = 0.0;
  double SerializeIndex = 0.0;
  double PeakHighL = 0.0;
  double PeakLowL = 0.0;
  double PeakHighR = 0.0;
  double PeakLowR = 0.0;
  double OutputL = 0.0;
  double OutputR = 0.0;
  double ViewWidth = 0.0;
  double ViewHeight = 0.0;

  // Every variable above, in declaration order.
  static constexpr std::size_t kVariableCount = 33;
  std::array<double*, kVariableCount> Variables();

 private:
  void ZeroVariables();

  // The last settled frame of each channel (not a section variable).
  sample_steps::Settled SettledFrame;
};

// The texts the effect registers and answers with.
extern const char* const kEffectName;          // "KESTRAVON_Ruvo_(20160214)"
extern const char* const kVendorName;          // "KESTRAVON"
extern const char* const kLogoFileName;        // image 0 when the resource is missing
extern const char* const kEditorFontFace;      // string 10000
constexpr int kEditorFontKey = 10000;
