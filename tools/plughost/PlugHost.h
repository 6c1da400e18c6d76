// A small VST 2.4 host: loads a plug-in file, creates one instance through its
// entry point, answers its host callback as a DAW would and drives it through
// the dispatcher and the processing functions only. Every callback received is
// logged, so tests can check what the plug-in asked of its host.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst/VstAbi.h"

namespace plughost {

// One call the plug-in made to the host.
struct CallbackRecord {
  VstInt32 opcode = 0;
  VstInt32 index = 0;
  VstIntPtr value = 0;
  float opt = 0.0f;
  VstIntPtr filterMask = 0;   // audioMasterGetTime only: the fields asked for
  bool withInstance = false;  // false when the AEffect argument was null
  // audioMasterGetTime only: whether a record was answered, and what it said.
  bool timeAnswered = false;
  VstTimeInfo time{};
};

// A transport as a DAW runs one. Every time request is answered with the
// position, tempo and time signature, and with the validity flags of the
// fields the request asks for; while playing, the position moves on by each
// block the plug-in processes.
struct Transport {
  double tempo = 120.0;  // beats (quarter notes) per minute
  VstInt32 timeSigNumerator = 4;
  VstInt32 timeSigDenominator = 4;
  bool playing = false;
  double samplePos = 0.0;  // frames since the start of the song
};

// Replaces the host's answer to a callback: return true and set *answer.
using CallbackOverride =
    std::function<bool(const CallbackRecord& call, void* ptr, VstIntPtr* answer)>;

struct HostSettings {
  VstIntPtr hostVersion = kVstVersion;  // answer to audioMasterVersion
  VstIntPtr processEventsAnswer = 1;    // answer to audioMasterProcessEvents
  CallbackOverride callbackOverride;    // consulted before the built-in answers
  // The log grows by a few records per processed block: long command-line runs go without it.
  bool logCallbacks = true;
};

class Plugin {
 public:
  // Loads the file and creates an instance; null with a one-line reason in
  // *error when the file, its entry point or the instance is unusable.
  static std::unique_ptr<Plugin> Load(const std::string& path, std::string* error,
                                      HostSettings settings = HostSettings());
  ~Plugin();  // closes the instance if it is still alive, then unloads the file
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // The instance's record; null once it has been closed.
  AEffect* effect() const { return effect_; }
  const std::string& path() const { return path_; }
  const std::string& entryPointName() const { return entryName_; }

  // Any request; 0 once the instance is closed.
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  void open();
  void close();  // effClose: the plug-in deletes itself and its record
  void setSampleRate(float rate);
  void setBlockSize(VstInt32 frames);
  void resume();
  void suspend();
  float sampleRate() const { return sampleRate_; }
  VstInt32 blockSize() const { return blockSize_; }

  // Texts the plug-in writes into a host buffer (of 256 zeroed bytes).
  std::string effectName();
  std::string vendorString();
  std::string productString();
  std::string programName();
  std::string programNameIndexed(VstInt32 program, bool* answered = nullptr);
  std::string parameterName(VstInt32 index);
  std::string parameterLabel(VstInt32 index);
  std::string parameterDisplay(VstInt32 index);
  VstIntPtr vendorVersion();
  VstIntPtr vstVersion();
  VstIntPtr category();
  VstIntPtr canDo(const std::string& capability);

  float getParameter(VstInt32 index);
  void setParameter(VstInt32 index, float value);

  // The state chunk (bank when isPreset is false); empty when there is none.
  std::vector<unsigned char> getChunk(bool isPreset = false);
  VstIntPtr setChunk(const std::vector<unsigned char>& chunk, bool isPreset = false);

  // One block with the caller's buffers; false when the instance cannot do it.
  bool process(float** inputs, float** outputs, VstInt32 frames);
  bool processDouble(double** inputs, double** outputs, VstInt32 frames);
  VstIntPtr processEvents(VstEvents* events);

  // The editor: false without one (or when it refuses).
  bool editorRect(ERect* rect);
  bool editorOpen(void* window, VstIntPtr value = 0);
  void editorIdle();
  void editorClose();

  // The answer to audioMasterGetTime: the given record as it is, a running
  // transport, or none (null).
  void setTimeInfo(const VstTimeInfo& info);
  void setTransport(const Transport& transport);
  void clearTimeInfo();
  // The transport as it stands, its position moved on by the blocks played.
  Transport transport() const;
  // Time requests received so far, counted also when the log is off.
  std::size_t timeRequests() const { return timeRequests_.load(); }

  void setCallbackOverride(CallbackOverride callbackOverride);

  // The callbacks received so far (creation included), in order; none when
  // the settings turned the log off.
  std::vector<CallbackRecord> callbacks() const;
  std::size_t countCallbacks(VstInt32 opcode) const;
  void clearCallbacks();

  // The host callback every instance of this host is given.
  static VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);

 private:
  Plugin() = default;
  VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  VstIntPtr builtInAnswer(VstInt32 opcode, VstIntPtr value, void* ptr);
  const VstTimeInfo* timeAnswer(VstIntPtr filter);  // with mutex_ held
  void playedFrames(VstInt32 frames);
  std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, VstIntPtr* result = nullptr);

  std::string path_;
  std::string entryName_;
  void* library_ = nullptr;
  AEffect* effect_ = nullptr;
  std::atomic<float> sampleRate_{44100.0f};
  std::atomic<VstInt32> blockSize_{512};
  std::atomic<std::size_t> timeRequests_{0};

  mutable std::mutex mutex_;  // guards everything below
  HostSettings settings_;
  std::vector<CallbackRecord> log_;
  enum class TimeSource { None, Fixed, Running } timeSource_ = TimeSource::None;
  VstTimeInfo timeInfo_{};
  Transport transport_;
  bool transportChanged_ = false;  // since the last answer
  VstTimeInfo timeAnswer_{};       // what the plug-in reads; refreshed on every request
};

}  // namespace plughost
