/*
 * Moves values in and out of in-memory float records and turns a named write record into a file of
 * bytes when it closes. TransferValue follows the record's Mode and Position, so one sequence of
 * calls can serve both saving and loading. CloseFile then resets the record for reuse, and the
 * destructor closes them all.
 */
#include "runtime/CMorvaneFiles.h"

#include <atomic>
#include <cstdio>

#include "platform/NumericNarrowing.h"
#include "runtime/Paths.h"
#include "runtime/ValueRules.h"

namespace {
std::atomic<DataFileObserver> dataFileObserver{nullptr};
}  // namespace

void SetDataFileObserverForTesting(DataFileObserver observer) { dataFileObserver.store(observer); }

CMorvaneFiles::~CMorvaneFiles() {
  for (std::size_t handle = 0; handle < Files.size(); ++handle) CloseFile(static_cast<int>(handle));
}

FileRecord* CMorvaneFiles::Record(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= Files.size()) return nullptr;
  return &Files[static_cast<std::size_t>(handle)];
}

void CMorvaneFiles::TransferValue(int handle, double& value) {
  FileRecord* record = Record(handle);
  if (record == nullptr || record->Position < 0) return;
  const std::size_t position = static_cast<std::size_t>(record->Position);
  if (record->Mode == FileModeWrite) {
    // Grows just enough to hold this position; slots skipped over become 0.
    if (record->Data.size() < position + 1) record->Data.resize(position + 1, 0.0f);
    record->Data[position] = ToSinglePrecision(value);
    ++record->Position;
  } else if (record->Mode == FileModeRead) {
    // At the end of the data, value and Position stay as they are, so the caller keeps what it
    // had.
    if (position < record->Data.size()) {
      value = static_cast<double>(record->Data[position]);
      ++record->Position;
    }
  }
}

void CMorvaneFiles::CloseFile(int handle) {
  FileRecord* record = Record(handle);
  if (record == nullptr) return;
  if (record->Mode == FileModeWrite && !record->Name.empty()) {
    const std::string path = ModulePath(record->Name);
    if (DataFileObserver observer = dataFileObserver.load()) observer(path);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      for (const float stored : record->Data) {
        const int32_t whole = value::RoundToInt(static_cast<double>(stored));
        // Keeps the low byte: 65 is written as 65, 256 as 0 and -1 as 255.
        std::fputc(static_cast<int>(static_cast<uint32_t>(whole) & 0xFFu), file);
      }
      std::fclose(file);
    }
  }
  record->Name.clear();
  record->Position = 0;
  record->Data.clear();  // keeps the storage, so a save of the same size allocates nothing
  record->Mode = FileModeClosed;
}
