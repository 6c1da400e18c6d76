/*
 * Runs one VST 2.4 plug-in instance from load to unload. Load finds the entry point and calls it,
 * then stores the host's address in the returned record, which is how the static callback finds
 * its Plugin again. Requests to the plug-in go through dispatch or the record's function pointers;
 * its calls back pass through answer, which tries the override, then the built-in answers, then
 * logs. Callbacks can arrive in the middle of a request, so mutex_ is not held while plug-in code
 * or the override runs. Blocks processed move the transport that later time requests report.
 */
#include "tools/plughost/PlugHost.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "tools/plughost/ModuleLoader.h"

namespace plughost {

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// The instance being created on this thread: its record does not point back
// at its host until the entry point has returned.
thread_local Plugin* creating = nullptr;

const char* const kHostCapabilities[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
                                         "receiveVstEvents", "receiveVstMidiEvent"};

// Writes limit + 1 bytes, as strncpy pads a short text with zeros up to limit and the terminator
// follows; ptr must have that much room.
void CopyText(void* ptr, const char* text, std::size_t limit) {
  if (ptr == nullptr) return;
  char* out = static_cast<char*>(ptr);
  std::strncpy(out, text, limit);
  out[limit] = '\0';
}

}  // namespace

std::unique_ptr<Plugin> Plugin::Load(const std::string& path, std::string* error, HostSettings settings) {
  std::string ignored;
  std::string& reason = error != nullptr ? *error : ignored;
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) {
    reason = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = "cannot open " + path + ": not a regular file";
    return nullptr;
  }
  std::string detail;
  void* library = OpenModule(path, &detail);
  if (library == nullptr) {
    reason = "cannot load " + path + ": " + detail;
    return nullptr;
  }
  // From here the Plugin owns the library: an early return destroys it, and with effect_ still
  // null that unloads the module without sending effClose.
  std::unique_ptr<Plugin> plugin(new Plugin());
  plugin->path_ = path;
  plugin->library_ = library;
  // The settings must be in place before the entry point runs, because a plug-in may already call
  // the host from inside it.
  plugin->settings_ = std::move(settings);

  EntryPoint entry = nullptr;
  // The first name found wins, so a module exporting both VSTPluginMain and main is entered
  // through VSTPluginMain.
  for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
    if (void* symbol = FindOwnSymbol(library, name)) {
      entry = reinterpret_cast<EntryPoint>(symbol);
      plugin->entryName_ = name;
      break;
    }
  }
  if (entry == nullptr) {
    reason = path + " is not a VST 2.4 plug-in: no entry point (VSTPluginMain, main or MAIN)";
    return nullptr;
  }
  creating = plugin.get();
  AEffect* effect = entry(&Plugin::HostCallback);
  creating = nullptr;
  if (effect == nullptr) {
    reason = "the plug-in " + path + " created no instance (its entry point returned null)";
    return nullptr;
  }
  if (effect->magic != kEffectMagic) {
    // Not a record we can trust to close: leave it alone.
    reason = "the plug-in " + path + " returned a record without the VST magic number";
    return nullptr;
  }
  if (effect->dispatcher == nullptr) {
    // Every request goes through it; without one the instance cannot even be closed.
    reason = "the plug-in " + path + " returned a record without a dispatcher";
    return nullptr;
  }
  // From now on callbacks carrying this record find their host on whatever thread they arrive;
  // creating served only the thread that ran the entry point.
  effect->resvd1 = reinterpret_cast<VstIntPtr>(plugin.get());
  plugin->effect_ = effect;
  return plugin;
}

// The instance must be closed first, since its dispatcher is code inside the module being
// unloaded. After an explicit close() the call here does nothing.
Plugin::~Plugin() {
  close();
  CloseModule(library_);
}

VstIntPtr VSTCALLBACK Plugin::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt) {
  // A call with a null effect, or with a record not yet linked, belongs to the instance being
  // created on this thread. With none being created there is no host to ask, and only the version
  // gets a nonzero reply.
  Plugin* host = effect != nullptr && effect->resvd1 != 0 ? reinterpret_cast<Plugin*>(effect->resvd1) : creating;
  if (host == nullptr) return opcode == audioMasterVersion ? kVstVersion : 0;
  return host->answer(effect, opcode, index, value, ptr, opt);
}

VstIntPtr Plugin::answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  CallbackRecord call;
  call.opcode = opcode;
  call.index = index;
  call.value = value;
  call.opt = opt;
  call.filterMask = opcode == audioMasterGetTime ? value : 0;
  call.withInstance = effect != nullptr;
  // Counted before the override is consulted, so requests it answers count too.
  if (opcode == audioMasterGetTime) ++timeRequests_;

  CallbackOverride callbackOverride;
  {
    // The override is copied under the lock and called outside it: mutex_ is not recursive, so an
    // override that calls transport() or callbacks() would otherwise deadlock. For the same reason
    // builtInAnswer takes the lock itself, case by case.
    std::lock_guard<std::mutex> lock(mutex_);
    callbackOverride = settings_.callbackOverride;
  }
  VstIntPtr result = 0;
  if (!(callbackOverride && callbackOverride(call, ptr, &result))) result = builtInAnswer(opcode, value, ptr);

  std::lock_guard<std::mutex> lock(mutex_);
  if (settings_.logCallbacks) {
    // The record is copied by value because the next request overwrites timeAnswer_. An override
    // that answers a time request must therefore return 0 or the address of a readable
    // VstTimeInfo.
    if (opcode == audioMasterGetTime && result != 0) {
      call.timeAnswered = true;
      call.time = *reinterpret_cast<const VstTimeInfo*>(result);
    }
    log_.push_back(call);
  }
  return result;
}

VstIntPtr Plugin::builtInAnswer(VstInt32 opcode, VstIntPtr value, void* ptr) {
  switch (opcode) {
    case audioMasterVersion: {
      std::lock_guard<std::mutex> lock(mutex_);
      return settings_.hostVersion;
    }
    case audioMasterGetTime: {
      std::lock_guard<std::mutex> lock(mutex_);
      return reinterpret_cast<VstIntPtr>(timeAnswer(value));
    }
    case audioMasterProcessEvents: {
      std::lock_guard<std::mutex> lock(mutex_);
      return settings_.processEventsAnswer;
    }
    case audioMasterGetSampleRate: {
      // Whatever a caller set, the answer is a whole number the plug-in can use.
      const float rate = sampleRate_.load();
      // 44100.5 is answered as 44100. NaN fails both comparisons and gives 0, and the upper bound
      // keeps the conversion within 32 bits.
      return rate >= 1.0f && rate < 1.0e9f ? static_cast<VstIntPtr>(rate) : 0;
    }
    case audioMasterGetBlockSize:
      return blockSize_.load();
    case audioMasterGetVendorString:
      CopyText(ptr, "plughost", kVstMaxVendorStrLen);
      return 1;
    case audioMasterGetProductString:
      CopyText(ptr, "plughost test host", kVstMaxProductStrLen);
      return 1;
    case audioMasterGetVendorVersion:
      return 1;
    case audioMasterGetLanguage:
      return kVstLangEnglish;
    case audioMasterCanDo:
      if (ptr == nullptr) return 0;
      // Names must match exactly, including case; an unlisted capability gets 0.
      for (const char* capability : kHostCapabilities) {
        if (std::strcmp(static_cast<const char*>(ptr), capability) == 0) return 1;
      }
      return 0;
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      return 1;
    default:
      return 0;
  }
}

// Returns the address of timeAnswer_, which stays valid as long as the Plugin but changes with the
// next answered request. A fixed record is returned whole, whatever the filter asks; only a
// running transport is computed below.
const VstTimeInfo* Plugin::timeAnswer(VstIntPtr filter) {
  switch (timeSource_) {
    case TimeSource::None:
      return nullptr;
    case TimeSource::Fixed:
      timeAnswer_ = timeInfo_;
      return &timeAnswer_;
    case TimeSource::Running:
      break;
  }
  const double rate = static_cast<double>(sampleRate_.load());
  VstTimeInfo info{};
  info.samplePos = transport_.samplePos;
  info.sampleRate = rate;
  info.tempo = transport_.tempo;
  info.timeSigNumerator = transport_.timeSigNumerator;
  info.timeSigDenominator = transport_.timeSigDenominator;
  info.nanoSeconds = static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  VstInt32 known = kVstNanosValid | kVstTempoValid | kVstTimeSigValid;
  if (rate > 0.0 && std::isfinite(rate)) {
    // Quarter notes since the start of the song.
    info.ppqPos = transport_.samplePos / rate * transport_.tempo / 60.0;
    known |= kVstPpqPosValid;
    if (transport_.timeSigNumerator > 0 && transport_.timeSigDenominator > 0) {
      // A bar holds numerator notes of 1/denominator: 4 * numerator / denominator quarters.
      const double bar = 4.0 * transport_.timeSigNumerator / transport_.timeSigDenominator;
      // Rounds down to the start of the current bar: in 4/4 a bar is 4 quarters, so position 6
      // gives 4; in 6/8 it is 3, so 7 gives 6. This assumes one time signature since frame 0.
      info.barStartPos = std::floor(info.ppqPos / bar) * bar;
      known |= kVstBarsValid;
    }
  }
  // The filter limits only the validity flags; computed fields are filled in even when not asked
  // for. The playing and changed flags are added regardless of the filter.
  info.flags = static_cast<VstInt32>(filter) & known;
  if (transport_.playing) info.flags |= kVstTransportPlaying;
  if (transportChanged_) info.flags |= kVstTransportChanged;
  // Only the first answer after setTransport carries the changed flag.
  transportChanged_ = false;
  timeAnswer_ = info;
  return &timeAnswer_;
}

// Called after the block has been processed, so time requests made during it see the position of
// its first frame. With 512-frame blocks from 0, the second block sees 512. Stopped transports and
// fixed records do not move.
void Plugin::playedFrames(VstInt32 frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (timeSource_ == TimeSource::Running && transport_.playing && frames > 0) {
    transport_.samplePos += static_cast<double>(frames);
  }
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (effect_ == nullptr) return 0;
  // A raw effClose is sent through close() so that effect_ is cleared; otherwise later calls would
  // use a record the plug-in has deleted.
  if (opcode == effClose) {
    close();
    return 0;
  }
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Plugin::open() { dispatch(effOpen); }

void Plugin::close() {
  if (effect_ == nullptr) return;
  AEffect* effect = effect_;
  // Cleared before the call, so a dispatch or second close made while the plug-in is closing finds
  // no instance and does nothing.
  effect_ = nullptr;
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void Plugin::setSampleRate(float rate) {
  // Stored first, so a plug-in that asks for the rate while handling the request gets the new one.
  // setBlockSize keeps the same order.
  sampleRate_ = rate;
  dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void Plugin::setBlockSize(VstInt32 frames) {
  blockSize_ = frames;
  dispatch(effSetBlockSize, 0, frames);
}

void Plugin::resume() { dispatch(effMainsChanged, 0, 1); }

void Plugin::suspend() { dispatch(effMainsChanged, 0, 0); }

// The zeroed buffer makes a request that writes nothing, or one on a closed instance, come back as
// an empty string. The optional result carries the dispatcher's own answer.
std::string Plugin::text(VstInt32 opcode, VstInt32 index, VstIntPtr value, VstIntPtr* result) {
  // Far more than any limit, so an overlong answer cannot overrun it.
  char buffer[256] = {};
  const VstIntPtr answered = dispatch(opcode, index, value, buffer);
  if (result != nullptr) *result = answered;
  buffer[sizeof buffer - 1] = '\0';
  return std::string(buffer);
}

std::string Plugin::effectName() { return text(effGetEffectName); }
std::string Plugin::vendorString() { return text(effGetVendorString); }
std::string Plugin::productString() { return text(effGetProductString); }
std::string Plugin::programName() { return text(effGetProgramName); }
std::string Plugin::parameterName(VstInt32 index) { return text(effGetParamName, index); }
std::string Plugin::parameterLabel(VstInt32 index) { return text(effGetParamLabel, index); }
std::string Plugin::parameterDisplay(VstInt32 index) { return text(effGetParamDisplay, index); }

std::string Plugin::programNameIndexed(VstInt32 program, bool* answered) {
  VstIntPtr result = 0;
  std::string name = text(effGetProgramNameIndexed, program, 0, &result);
  // Tells a program whose name is empty from a request the plug-in did not answer.
  if (answered != nullptr) *answered = result != 0;
  return name;
}

VstIntPtr Plugin::vendorVersion() { return dispatch(effGetVendorVersion); }
VstIntPtr Plugin::vstVersion() { return dispatch(effGetVstVersion); }
VstIntPtr Plugin::category() { return dispatch(effGetPlugCategory); }

VstIntPtr Plugin::canDo(const std::string& capability) {
  // dispatch takes a non-const pointer, so the name goes into a writable copy with its own
  // terminator.
  std::vector<char> query(capability.begin(), capability.end());
  query.push_back('\0');
  return dispatch(effCanDo, 0, 0, query.data());
}

// Parameters bypass the dispatcher and use the record's function pointers. A closed instance or a
// missing pointer reads as 0, and setParameter then does nothing.
float Plugin::getParameter(VstInt32 index) {
  return effect_ != nullptr && effect_->getParameter != nullptr ? effect_->getParameter(effect_, index) : 0.0f;
}

void Plugin::setParameter(VstInt32 index, float value) {
  if (effect_ != nullptr && effect_->setParameter != nullptr) effect_->setParameter(effect_, index, value);
}

// The plug-in stores the address of its own memory in data and returns the size in bytes. The
// bytes are copied at once, so the result does not depend on how long the plug-in keeps that
// memory.
std::vector<unsigned char> Plugin::getChunk(bool isPreset) {
  void* data = nullptr;
  const VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
  if (size <= 0 || data == nullptr) return {};
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}

VstIntPtr Plugin::setChunk(const std::vector<unsigned char>& chunk, bool isPreset) {
  // The plug-in may keep reading its argument while the call runs; a copy it may also modify.
  std::vector<unsigned char> copy(chunk);
  return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                  copy.empty() ? nullptr : copy.data());
}

bool Plugin::process(float** inputs, float** outputs, VstInt32 frames) {
  if (effect_ == nullptr || effect_->processReplacing == nullptr) return false;
  effect_->processReplacing(effect_, inputs, outputs, frames);
  playedFrames(frames);
  return true;
}

// Needs both the function pointer and the flag, since a plug-in declares double precision support
// through the flag. A refused block does not move the transport.
bool Plugin::processDouble(double** inputs, double** outputs, VstInt32 frames) {
  if (effect_ == nullptr || effect_->processDoubleReplacing == nullptr ||
      (effect_->flags & effFlagsCanDoubleReplacing) == 0) {
    return false;
  }
  effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
  playedFrames(frames);
  return true;
}

VstIntPtr Plugin::processEvents(VstEvents* events) { return dispatch(effProcessEvents, 0, 0, events); }

// The plug-in answers with a pointer to its own rectangle, which is copied out. A null rect just
// asks whether there is one.
bool Plugin::editorRect(ERect* rect) {
  ERect* answer = nullptr;
  if (dispatch(effEditGetRect, 0, 0, &answer) == 0 || answer == nullptr) return false;
  if (rect != nullptr) *rect = *answer;
  return true;
}

bool Plugin::editorOpen(void* window, VstIntPtr value) { return dispatch(effEditOpen, 0, value, window) != 0; }

void Plugin::editorIdle() { dispatch(effEditIdle); }

void Plugin::editorClose() { dispatch(effEditClose); }

void Plugin::setTimeInfo(const VstTimeInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeInfo_ = info;
  timeSource_ = TimeSource::Fixed;
}

// Replaces the position too, so resuming where playback stands means starting from a copy of
// transport() and changing only the other fields.
void Plugin::setTransport(const Transport& transport) {
  std::lock_guard<std::mutex> lock(mutex_);
  transport_ = transport;
  timeSource_ = TimeSource::Running;
  transportChanged_ = true;
}

// Leaves transport_ stored, but its position stands still until setTransport is called again.
void Plugin::clearTimeInfo() {
  std::lock_guard<std::mutex> lock(mutex_);
  timeSource_ = TimeSource::None;
}

Transport Plugin::transport() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transport_;
}

// An empty function restores the built-in answers. A callback already under way may still finish
// with the copy it took of the old one.
void Plugin::setCallbackOverride(CallbackOverride callbackOverride) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.callbackOverride = std::move(callbackOverride);
}

// Returns a copy, so the caller can go through it while the plug-in keeps adding records.
std::vector<CallbackRecord> Plugin::callbacks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

std::size_t Plugin::countCallbacks(VstInt32 opcode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t count = 0;
  for (const CallbackRecord& call : log_) count += call.opcode == opcode ? 1 : 0;
  return count;
}

// Resets what countCallbacks sees, but not timeRequests_, which keeps counting from creation.
void Plugin::clearCallbacks() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

}  // namespace plughost
