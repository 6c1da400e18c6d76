/*
 * The code joins the C-style AEffect record the host holds to a C++ object with virtual methods.
 * The constructor fills the record with static trampolines and a pointer back to the object; each
 * trampoline except the accumulating process call recovers the object from there and forwards to a
 * virtual method. Opcodes go through dispatcher, which checks pointers and ranges before it calls
 * on. Requests to the host travel the other way through callHost. The object lives until effClose
 * deletes it, and the record, being a member, goes with it.
 */
#include "platform/vst/AudioEffect.h"

#include <cstdint>
#include <cstring>

namespace {

// The cast is valid because the constructor stored this as an AudioEffect pointer. A null record
// or a null object gives null, which the trampolines answer with 0 or by doing nothing.
AudioEffect* EffectOf(AEffect* e) { return e != nullptr ? static_cast<AudioEffect*>(e->object) : nullptr; }

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMasterIn, VstInt32 numProgramsIn, VstInt32 numParamsIn)
    : audioMaster(audioMasterIn),
      numPrograms(numProgramsIn > 0 ? numProgramsIn : 0),
      numParams(numParamsIn > 0 ? numParamsIn : 0) {
  // The host may read any byte of the record, the reserved tail included.
  std::memset(&cEffect, 0, sizeof cEffect);
  // The zeroed record starts with no flags and no initial delay; derived classes announce their
  // abilities later through the setters.
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = &AudioEffect::dispatchEffectClass;
  cEffect.process = &AudioEffect::processClass;
  cEffect.setParameter = &AudioEffect::setParameterClass;
  cEffect.getParameter = &AudioEffect::getParameterClass;
  // These take the members, already raised to at least 0, so a negative count never reaches the
  // host.
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = kPlaceholderUniqueID;
  cEffect.version = 1;
  cEffect.processReplacing = &AudioEffect::processClassReplacing;
  cEffect.processDoubleReplacing = &AudioEffect::processClassDoubleReplacing;
}

AudioEffect::~AudioEffect() {
  delete editor;
  editor = nullptr;
}

// Clamping keeps the sign and the sense of size: 0x100000000 becomes INT32_MAX, where a plain cast
// would give 0.
VstInt32 AudioEffect::ToInt32(VstIntPtr value) {
  const int64_t wide = static_cast<int64_t>(value);  // compares cleanly on 32-bit targets too
  if (wide > INT32_MAX) return INT32_MAX;
  if (wide < INT32_MIN) return INT32_MIN;
  return static_cast<VstInt32>(wide);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state) {
    cEffect.flags |= flag;
  } else {
    cEffect.flags &= ~flag;
  }
}

// The flag follows the pointer, so passing null also withdraws the editor from the host's view.
// The destructor deletes the editor, which therefore must come from new.
void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  setFlag(effFlagsHasEditor, newEditor != nullptr);
}

// Without a callback each request answers 0, so callers must accept 0 as "no answer".
VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (audioMaster == nullptr) return 0;
  return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

// The value is applied to the plug-in first and then reported, so a host that reads the parameter
// back during the call sees the new one. It travels in opt.
void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// A missing callback also ends up as version 1, since callHost answers 0 then.
VstInt32 AudioEffect::getMasterVersion() {
  const VstInt32 version = ToInt32(callHost(audioMasterVersion));
  return version != 0 ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() { return ToInt32(callHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      // close() has to run first, while the derived object is still whole. The object must have
      // been created with new, and nothing after this line may touch a member.
      delete this;  // the host no longer touches the record
      return 1;
    case effSetProgram:
      // With 16 programs, 0 to 15 pass; with none, every request is ignored. The test uses the
      // full-width value, so the cast loses nothing.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (text != nullptr) setProgramName(text);
      return 0;
    case effGetProgramName:
      if (text != nullptr) getProgramName(text);
      return 0;
    case effGetParamLabel:
      if (text != nullptr) getParameterLabel(index, text);
      return 0;
    case effGetParamDisplay:
      if (text != nullptr) getParameterDisplay(index, text);
      return 0;
    case effGetParamName:
      if (text != nullptr) getParameterName(index, text);
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(ToInt32(value));
      return 0;
    case effMainsChanged:
      if (value == 0) {
        suspend();
      } else {
        resume();
      }
      return 0;
    case effEditGetRect: {
      if (editor == nullptr || ptr == nullptr) return 0;
      // The host's pointer is written only when the editor both reports success and supplies a
      // rectangle; otherwise it stays untouched.
      ERect* rect = nullptr;
      if (!editor->getRect(&rect) || rect == nullptr) return 0;
      *static_cast<ERect**>(ptr) = rect;
      return 1;
    }
    case effEditOpen:
      return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor != nullptr) editor->close();
      return 0;
    case effEditIdle:
      if (editor != nullptr) editor->idle();
      return 0;
    case effIdentify:
      // Deprecated, but some hosts still ask before anything else.
      return VstFourCharCode('N', 'v', 'E', 'f');
    case effGetChunk:
      if (ptr == nullptr) return 0;
      // A nonzero index asks for the current preset alone, zero for the whole bank. The result is
      // the byte count.
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      // A size the record cannot carry, or no data, is not handed on.
      if (ptr == nullptr || value < 0 || static_cast<VstIntPtr>(ToInt32(value)) != value) return 0;
      // The cast is exact here: a size such as 0x100000005 would clamp to a different number and
      // has been turned away. A size of 0 still passes.
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
      return 0;
  }
}

VstIntPtr VSTCALLBACK AudioEffect::dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                                       VstIntPtr value, void* ptr, float opt) {
  AudioEffect* effect = EffectOf(e);
  return effect != nullptr ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

// The accumulating process call of old hosts is not supported: it does nothing.
void VSTCALLBACK AudioEffect::processClass(AEffect*, float**, float**, VstInt32) {}

void VSTCALLBACK AudioEffect::processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                                    VstInt32 sampleFrames) {
  if (AudioEffect* effect = EffectOf(e)) effect->processReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK AudioEffect::processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                                          VstInt32 sampleFrames) {
  if (AudioEffect* effect = EffectOf(e)) effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value) {
  if (AudioEffect* effect = EffectOf(e)) effect->setParameter(index, value);
}

float VSTCALLBACK AudioEffect::getParameterClass(AEffect* e, VstInt32 index) {
  AudioEffect* effect = EffectOf(e);
  return effect != nullptr ? effect->getParameter(index) : 0.0f;
}
