// In-memory files of float values. Record 0 carries the state chunk; a named
// record in write mode is written out as a data file when it is closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/CMorvaneStrings.h"

enum FileMode : int32_t { FileModeClosed = 0, FileModeRead = 1, FileModeWrite = 2 };

// The first float of every state chunk.
constexpr float StateChunkMarker = -1000.0f;

struct FileRecord {
  std::string Name;  // relative to the plug-in's folder; empty: never written to disk
  int32_t Position = 0;
  std::vector<float> Data;
  int32_t Mode = FileModeClosed;
};

// Shown the path of every data file CloseFile is about to open for writing,
// so tests see an attempt that fails as well; null: nobody is shown.
using DataFileObserver = void (*)(const std::string& path);
void SetDataFileObserverForTesting(DataFileObserver observer);

class CMorvaneFiles : public CMorvaneStrings {
 public:
  // Moves one value between `value` and record `handle` in the record's direction.
  void TransferValue(int handle, double& value);
  // Writes a named record in write mode to its data file, then resets it.
  void CloseFile(int handle);

  std::vector<FileRecord> Files = std::vector<FileRecord>(1);

 protected:
  ~CMorvaneFiles();

 private:
  FileRecord* Record(int handle);
};
