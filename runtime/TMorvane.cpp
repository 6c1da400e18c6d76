#include "runtime/TMorvane.h"

#include <cstdint>
#include <cstring>

#include "platform/os/OsServices.h"
#include "runtime/ValueRules.h"
#include "transform/FFTTables.h"

TMorvane::TMorvane() {
  FFTInit();
  TMorvane::DoOpen();  // the constructor runs its own body, never an override
}

TMorvane::~TMorvane() = default;

void TMorvane::DoOpen() {
  Clear();
  ClearStrings();
  LastRedrawTime = 0;
}

void TMorvane::DoResume() {
  DoInitialize();
  DoSliderChange();
}

int32_t TMorvane::DoInitializeOnce() {
  if (InitCount == 0) DoInitialize();
  // Saturates rather than overflowing: a host that reloads its state in an
  // endless loop must not reach undefined behaviour.
  if (InitCount < INT32_MAX) ++InitCount;
  return InitCount;
}

void TMorvane::DoEditorIdle() {
  if (!(RedrawRate > 0.0)) return;
  // A wrapping 32-bit difference, taken without signed overflow.
  const auto elapsed = static_cast<int32_t>(static_cast<uint32_t>(os::MillisecondClock()) -
                                            static_cast<uint32_t>(LastRedrawTime));
  if (static_cast<double>(elapsed) > 1000.0 / RedrawRate) {
    Trell_InvalidateEditor(Shell);
    LastRedrawTime = os::MillisecondClock();
  }
}

int32_t TMorvane::DoGetStateChunk(void** data, bool /*isPreset*/) {
  CloseFile(0);
  FileRecord& record = Files[0];
  record.Mode = FileModeWrite;
  record.Data.clear();
  record.Position = 0;
  double marker = StateChunkMarker;
  TransferValue(0, marker);
  DoSerialize();
  if (record.Data.size() <= 1) return 0;
  if (data != nullptr) *data = record.Data.data();
  return static_cast<int32_t>(record.Data.size() * sizeof(float));
}

int32_t TMorvane::DoSetStateChunk(void* bytes, int32_t byteSize, bool /*isPreset*/) {
  const std::size_t count = (bytes != nullptr && byteSize > 0) ? static_cast<std::size_t>(byteSize) / sizeof(float) : 0;
  FileRecord& record = Files[0];
  // A host may hand back the very chunk the last save gave it, which lives in
  // record 0: take the floats out before the record is reset.
  // Compared as addresses: the host's pointer and ours need not belong to one object.
  const auto first = reinterpret_cast<std::uintptr_t>(bytes);
  const auto own = reinterpret_cast<std::uintptr_t>(record.Data.data());
  const bool aliased = count > 0 && record.Data.data() != nullptr && first >= own &&
                       first - own < record.Data.capacity() * sizeof(float);
  std::vector<float> loaded;
  if (aliased) {
    loaded.resize(count);
    std::memcpy(loaded.data(), bytes, count * sizeof(float));
  }
  CloseFile(0);
  record.Mode = FileModeRead;
  record.Position = 0;
  if (aliased) {
    record.Data.swap(loaded);
  } else {
    record.Data.resize(count);
    if (count > 0) std::memcpy(record.Data.data(), bytes, count * sizeof(float));
  }
  double marker = 0.0;
  if (record.Data.empty()) return byteSize;
  TransferValue(0, marker);
  if (!(marker == static_cast<double>(StateChunkMarker))) return byteSize;
  DoInitializeOnce();
  DoSerialize();
  DoSliderChange();
  return byteSize;
}
