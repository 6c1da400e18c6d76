// Host services of the flat API: identity and configuration of the shell's
// AEffect record, questions to the host, and transport and tempo.
#include "platform/NumericNarrowing.h"
#include "shell/CTrell.h"

// VSTPluginMain returns this record to the host, which works with the plug-in through it.
AEffect* Trell_GetAEffect(CTrell* shell) { return shell != nullptr ? shell->getAeffect() : nullptr; }

void* Trell_GetEffect(CTrell* shell) { return shell != nullptr ? shell->effect : nullptr; }

// Reads the count from the same record that the host is given, not from a separate copy.
int Trell_GetNumInputs(CTrell* shell) { return shell != nullptr ? shell->getAeffect()->numInputs : 0; }

int Trell_GetNumOutputs(CTrell* shell) { return shell != nullptr ? shell->getAeffect()->numOutputs : 0; }

int Trell_SetNumInputs(CTrell* shell, int count) {
  if (shell == nullptr) return 0;
  shell->setNumInputs(count);
  return 1;
}

int Trell_SetNumOutputs(CTrell* shell, int count) {
  if (shell == nullptr) return 0;
  shell->setNumOutputs(count);
  return 1;
}

int Trell_SetUniqueID(CTrell* shell, int identifier) {
  if (shell == nullptr) return 0;
  shell->setUniqueID(identifier);
  return 1;
}

int Trell_SetProgramsAreChunks(CTrell* shell, bool state) {
  if (shell == nullptr) return 0;
  shell->programsAreChunks(state);
  return 1;
}

int Trell_SetIsSynth(CTrell* shell, bool state) {
  if (shell == nullptr) return 0;
  shell->isSynth(state);
  return 1;
}

int Trell_SetInitialDelay(CTrell* shell, int samples) {
  if (shell == nullptr) return 0;
  shell->setInitialDelay(samples);
  return 1;
}

double Trell_GetSampleRate(CTrell* shell) {
  return shell != nullptr ? static_cast<double>(shell->getSampleRate()) : 0.0;
}

int Trell_GetBlockSize(CTrell* shell) { return shell != nullptr ? shell->getBlockSize() : 0; }

// The && binds tighter than the ?:, so this answers 1 only if the shell exists and the update
// succeeds; without a shell updateDisplay is not called.
int Trell_UpdateDisplay(CTrell* shell) { return shell != nullptr && shell->updateDisplay() ? 1 : 0; }

int Trell_SetParameterAutomated(CTrell* shell, int index, double value) {
  if (shell == nullptr) return 0;
  // The runtime works in doubles but the VST interface carries parameters as floats, so a value
  // such as 0.1 arrives as the nearest float.
  shell->setParameterAutomated(index, ToSinglePrecision(value));
  return 1;
}

int Trell_GetHostLanguage(CTrell* shell) { return shell != nullptr ? shell->getHostLanguage() : 0; }

// No buffer size is passed, so the caller's text must have room for whatever the host writes.
int Trell_GetHostProductString(CTrell* shell, char* text) {
  return shell != nullptr && shell->getHostProductString(text) ? 1 : 0;
}

int Trell_GetHostVendorString(CTrell* shell, char* text) {
  return shell != nullptr && shell->getHostVendorString(text) ? 1 : 0;
}

int Trell_GetHostVendorVersion(CTrell* shell) { return shell != nullptr ? shell->getHostVendorVersion() : 0; }

int Trell_GetMasterVersion(CTrell* shell) { return shell != nullptr ? shell->getMasterVersion() : 0; }

int Trell_GetCurrentUniqueId(CTrell* shell) { return shell != nullptr ? shell->getCurrentUniqueId() : 0; }

int Trell_MasterIdle(CTrell* shell) {
  if (shell == nullptr) return 0;
  shell->masterIdle();
  return 1;
}

namespace {

// The host's time information for the given filter, or null (also without a shell).
// The validity bits of the answer are not tested: callers read what the host left.
const VstTimeInfo* TimeInfo(CTrell* shell, VstInt32 filter) {
  return shell != nullptr ? shell->getTimeInfo(filter) : nullptr;
}

}  // namespace

double Trell_GetTempo(CTrell* shell) {
  // The filter tells the host which field is wanted, so that it can skip work on the others.
  const VstTimeInfo* info = TimeInfo(shell, kVstTempoValid);
  return info != nullptr ? info->tempo : 0.0;
}

// Here the flag itself is the answer, so the bit used as the filter is tested again in the reply.
// The tempo and position functions read a field instead.
int Trell_IsRecording(CTrell* shell) {
  const VstTimeInfo* info = TimeInfo(shell, kVstTransportRecording);
  return info != nullptr && (info->flags & kVstTransportRecording) != 0 ? 1 : 0;
}

int Trell_IsPlaying(CTrell* shell) {
  const VstTimeInfo* info = TimeInfo(shell, kVstTransportPlaying);
  return info != nullptr && (info->flags & kVstTransportPlaying) != 0 ? 1 : 0;
}

// The position counts quarter notes from the start of the song.
double Trell_GetPpqPos(CTrell* shell) {
  const VstTimeInfo* info = TimeInfo(shell, kVstPpqPosValid);
  return info != nullptr ? info->ppqPos : 0.0;
}

// Also in quarter notes, so it can be subtracted from Trell_GetPpqPos: position 9.5 with a bar
// start of 8.0 is 1.5 quarter notes into the bar.
double Trell_GetBarStartPos(CTrell* shell) {
  const VstTimeInfo* info = TimeInfo(shell, kVstBarsValid);
  return info != nullptr ? info->barStartPos : 0.0;
}

int Trell_GetTimeSignature(CTrell* shell, double* tempo, double* numerator, double* denominator) {
  // One request covers both filters, so tempo and time signature come from the same reply and
  // belong together. Separate calls could straddle a change.
  const VstTimeInfo* info = TimeInfo(shell, kVstTempoValid | kVstTimeSigValid);
  if (info == nullptr) return 0;
  if (tempo != nullptr) *tempo = info->tempo;
  // The host's integers are widened to double for the runtime: 7/8 gives 7.0 and 8.0.
  if (numerator != nullptr) *numerator = static_cast<double>(info->timeSigNumerator);
  if (denominator != nullptr) *denominator = static_cast<double>(info->timeSigDenominator);
  return 1;
}
