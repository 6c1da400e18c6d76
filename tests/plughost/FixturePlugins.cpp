// Small plug-in files for the test host's tests, one per compile definition:
// a working gain built on our VST 2.4 base classes, and files that are broken
// in the ways a host has to survive.
#include <cstdio>
#include <cstring>

#include "platform/vst/AudioEffectX.h"

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(FIXTURE_GAIN)

namespace {

// Two channels in and out; out = in * 2 * gain. The state chunk is the gain as
// a float; the label of parameter 0 shows the last tempo the host reported.
class FixtureGain : public AudioEffectX {
 public:
  explicit FixtureGain(audioMasterCallback host) : AudioEffectX(host, 1, 1) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(VstFourCharCode('F', 'x', 'G', 'n'));
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
  }
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
    readTempo();
    for (int c = 0; c < 2; ++c) {
      for (VstInt32 i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] * 2.0f * gain;
    }
  }
  void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) override {
    readTempo();
    for (int c = 0; c < 2; ++c) {
      for (VstInt32 i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] * 2.0 * gain;
    }
  }
  void setParameter(VstInt32 index, float value) override {
    if (index == 0) gain = value;
  }
  float getParameter(VstInt32 index) override { return index == 0 ? gain : 0.0f; }
  void getParameterName(VstInt32, char* text) override { std::strcpy(text, "Gain"); }
  void getParameterLabel(VstInt32, char* text) override { std::snprintf(text, 9, "%.0f", tempo > -1e6 && tempo < 1e6 ? tempo : 0.0); }
  void getParameterDisplay(VstInt32, char* text) override { std::snprintf(text, 9, "%.2f", gain * 2.0f); }
  bool getEffectName(char* text) override { return std::strcpy(text, "Fixture Gain") != nullptr; }
  bool getVendorString(char* text) override { return std::strcpy(text, "Fixture Vendor") != nullptr; }
  bool getProductString(char* text) override { return std::strcpy(text, "Fixture Product") != nullptr; }
  VstInt32 getVendorVersion() override { return 3; }
  bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override {
    if (index != 0) return false;
    std::strcpy(text, "Only");
    return true;
  }
  VstInt32 canDo(char* text) override { return std::strcmp(text, "receiveVstTimeInfo") == 0 ? 1 : -1; }
  VstInt32 getChunk(void** data, bool) override {
    chunk = gain;
    *data = &chunk;
    return sizeof chunk;
  }
  VstInt32 setChunk(void* data, VstInt32 size, bool) override {
    if (size != sizeof gain) return 0;
    std::memcpy(&gain, data, sizeof gain);
    return 1;
  }

 private:
  void readTempo() {
    if (const VstTimeInfo* info = getTimeInfo(kVstTempoValid)) tempo = info->tempo;
  }
  float gain = 0.5f;
  float chunk = 0.0f;
  double tempo = 0.0;
};

}  // namespace

FIXTURE_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
  if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return (new FixtureGain(host))->getAeffect();
}

#elif defined(FIXTURE_NULL)

FIXTURE_EXPORT AEffect* VSTPluginMain(audioMasterCallback) { return nullptr; }

#elif defined(FIXTURE_BAD_MAGIC)

FIXTURE_EXPORT AEffect* VSTPluginMain(audioMasterCallback) {
  static AEffect record{};  // magic left 0
  return &record;
}

#elif defined(FIXTURE_NO_DISPATCHER)

FIXTURE_EXPORT AEffect* VSTPluginMain(audioMasterCallback) {
  static AEffect record{};
  record.magic = kEffectMagic;  // but nothing to send requests to
  return &record;
}

#elif defined(FIXTURE_OS_PROBE)

// The plug-in file's own DllMain (linked in from the shell) and probes the
// test reads through the file's exports.
#include <string>

#include "platform/os/OsServices.h"

FIXTURE_EXPORT void* ProbeInstance() { return hInstance; }
FIXTURE_EXPORT const char* ProbeFileName() {
  static std::string name;
  name = os::ModuleFileNameOf(hInstance);
  return name.c_str();
}
FIXTURE_EXPORT int ProbeFunction() { return 0; }

#elif defined(FIXTURE_NO_ENTRY)

FIXTURE_EXPORT int FixtureSomethingElse() { return 1; }

#endif
