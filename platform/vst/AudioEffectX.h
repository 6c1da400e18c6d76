// The 2.x extensions of the plug-in base class: capabilities, names, events,
// time information, categories and the editor's key events.
#pragma once

#include "platform/vst/AudioEffect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback host, VstInt32 programCount, VstInt32 parameterCount)
      : AudioEffect(host, programCount, parameterCount) {}

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Asks the host for MIDI when the plug-in is a synth or says it receives MIDI.
  void resume() override;

  virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }
  virtual VstInt32 canDo(char* /*text*/) { return 0; }  // 1 yes, -1 no, 0 don't know

  virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstInt32 getVstVersion() { return kVstVersion; }
  virtual VstPlugCategory getPlugCategory();

  virtual void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }

  // Host services.
  virtual VstTimeInfo* getTimeInfo(VstInt32 filter);  // null when the host gives none
  virtual bool sendVstEventsToHost(VstEvents* events);  // true when the host answers 1
  virtual void wantEvents(VstInt32 filter = 1);
  virtual bool updateDisplay();
  virtual VstInt32 getHostLanguage();
  virtual bool getHostVendorString(char* text);
  virtual bool getHostProductString(char* text);
  virtual VstInt32 getHostVendorVersion();
};
