// Once per host block: the display-update check, the latency report, the
// host's tempo, time signature, transport and position.
#include "effect/TMorvaneEffect.h"
#include "runtime/ValueRules.h"
#include "runtime/WallClock.h"

using value::Store;

namespace {
constexpr double kDisplayCheckInterval = 0.25;  // seconds of wall-clock time
}

void TMorvaneEffect::DoBlock() {
  // The check time is stored whether or not a request was found, so a request raised 0.1 s after
  // one check waits until more than 0.25 s have passed.
  if (WallClockSeconds() - LastDisplayCheck > kDisplayCheckInterval) {
    if (value::IsTrue(DisplayUpdateRequest)) {
      Store(DisplayUpdateRequest, 0.0);
      Trell_UpdateDisplay(Shell);
    }
    Store(LastDisplayCheck, WallClockSeconds());
  }
  // The unrounded value is remembered, while the host gets a whole number of samples.
  if (value::Differ(Latency, ReportedLatency)) {
    Store(ReportedLatency, Latency);
    Trell_SetInitialDelay(Shell, value::RoundToInt(Latency));
  }
  double tempo = 0.0;
  double numerator = 0.0;
  double denominator = 0.0;
  // On a zero return the members keep their previous values instead of taking the locals' zeros.
  if (Trell_GetTimeSignature(Shell, &tempo, &numerator, &denominator) != 0) {
    Store(HostTempo, tempo);
    Store(HostTimeSigNumerator, numerator);
    Store(HostTimeSigDenominator, denominator);
  }
  // The sum keeps both flags apart: 1 playing, 4 recording, 5 both, 0 neither.
  const double playing = Trell_IsPlaying(Shell) == 1 ? 1.0 : 0.0;
  const double recording = Trell_IsRecording(Shell) == 1 ? 4.0 : 0.0;
  Store(PlayState, playing + recording);
  Store(BeatPosition, Trell_GetPpqPos(Shell));
  CopyHostValues();
}
