// The plug-in as the host sees it: forwards every request that concerns the
// effect to the runtime's handler table, answers the MIDI capability itself,
// keeps received MIDI in a ring and holds what the flat API needs per instance
// (the draw context of the paint in progress and the font cache).
#pragma once

#include <vector>

#include "platform/gui/CFontDesc.h"
#include "platform/vst/AudioEffectX.h"
#include "shell/TrellApi.h"

namespace VSTGUI {
class CDrawContext;
}

class CTrell : public AudioEffectX {
 public:
  static constexpr int kMidiRingSize = 1000;

  CTrell(void* effect, const TrellCallbacks& callbacks, audioMasterCallback host, VstInt32 programCount,
         VstInt32 parameterCount);
  ~CTrell() override;

  void open() override;
  void close() override;
  void suspend() override;
  void resume() override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  VstInt32 processEvents(VstEvents* events) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;

  // Public so that the flat API files reach them.
  void* effect;
  VSTGUI::CDrawContext* drawContext = nullptr;  // set only while a paint is in progress
  int midiWriteIndex = 0;                       // moved only by processEvents
  int midiReadIndex = 0;                        // moved only by Trell_ReceiveMidi
  std::vector<VSTGUI::CFontDesc*> fontCache;    // each entry holds one reference
  std::vector<VstMidiEvent> midiRing;           // sized once by Trell_Create
  TrellCallbacks callbacks;
};
