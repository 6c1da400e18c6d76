/*
 * The code extends the base dispatcher with the later VST opcodes: events, names, capabilities and
 * editor keys. Opcodes it does not handle fall through to AudioEffect::dispatcher, so a subclass
 * overriding this one should end the same way. Calls to the host go through callHost, which makes
 * them answer 0, false or null when there is no callback.
 */
#include "platform/vst/AudioEffectX.h"

namespace {

// The low byte of a key request value (virtual key or modifier bits).
unsigned char KeyByte(VstIntPtr value) { return static_cast<unsigned char>(value & 0xFF); }

// The modifier bits travel as a float; anything that is no byte counts as none.
unsigned char ModifierByte(float opt) {
  // Written as a negated range so that NaN fails it too; converting a float outside the byte range
  // would be undefined. 5.0 gives 5, 256.0 gives 0.
  if (!(opt >= 0.0f && opt < 256.0f)) return 0;
  return static_cast<unsigned char>(opt);
}

}  // namespace

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effProcessEvents:
      return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effGetProgramNameIndexed:
      // index is the program; value the category.
      return text != nullptr && getProgramNameIndexed(ToInt32(value), index, text) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effGetEffectName:
      return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
      return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
      return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effCanDo:
      // The answer is passed on as a number, not reduced to 0 or 1, so a negative "no" stays
      // distinct from 0.
      return text != nullptr ? canDo(text) : 0;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
      if (editor == nullptr) return 0;
      // For key events index carries the character, value the virtual key and opt the modifier
      // bits.
      VstKeyCode key{index, KeyByte(value), ModifierByte(opt)};
      const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
      return used ? 1 : 0;
    }
    case effSetEditKnobMode:
      return editor != nullptr && editor->setKnobMode(ToInt32(value)) ? 1 : 0;
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

// An override that does not call this one leaves the request for MIDI events unsent.
void AudioEffectX::resume() {
  // A writable array, because canDo takes a non-const char pointer.
  char receiveMidi[] = "receiveVstMidiEvent";
  // A synth asks for events without consulting canDo; for others just the answer 1 counts, so -1
  // does not.
  if ((cEffect.flags & effFlagsIsSynth) != 0 || canDo(receiveMidi) == 1) wantEvents(1);
}

VstPlugCategory AudioEffectX::getPlugCategory() {
  return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  // The host returns the address as an integer; null means it has no time information, so callers
  // must check.
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  // Only the answer 1 counts as accepted, unlike the calls below that take any nonzero value.
  return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

VstInt32 AudioEffectX::getHostLanguage() { return ToInt32(callHost(audioMasterGetLanguage)); }

bool AudioEffectX::getHostVendorString(char* text) {
  return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
  return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() { return ToInt32(callHost(audioMasterGetVendorVersion)); }

