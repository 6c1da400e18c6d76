// A scripted stand-in for the shell: unit tests of the runtime and the effect
// set its answers and read back the calls the code under test made.
#pragma once

#include <string>
#include <vector>

#include "shell/TrellApi.h"

struct TrellImage {
  bool loaded = false;
  double width = 0.0;
  double height = 0.0;
};

class CTrell {
 public:
  explicit CTrell(void* effectObject = nullptr) : effect(effectObject) {}

  void* effect;

  // Answers.
  int numInputs = 2;
  double sampleRate = 44100.0;
  int blockSize = 1024;
  double tempo = 120.0;
  bool hasTimeInfo = true;
  double timeSigNumerator = 4.0;
  double timeSigDenominator = 4.0;
  int playing = 0;
  int recording = 0;
  double ppqPos = 0.0;
  bool hasEditor = true;
  int editorWidth = 200;
  int editorHeight = 200;
  int setFontAnswer = 1;
  int imageDrawAnswer = 1;

  // Calls, one text line each ("SetFont Courier New 11 0"), in order.
  std::vector<std::string> calls;
  int timeInfoRequests = 0;
  int invalidateCount = 0;

  bool Called(const std::string& line) const;
  int CountOf(const std::string& prefix) const;
};

// What the fake image functions answer, process-wide (images have no shell).
struct FakeImageScript {
  bool resourceLoads = true;
  bool fileLoads = true;
  double width = 200.0;
  double height = 200.0;
  int created = 0;
  int freed = 0;
  std::vector<std::string> calls;
};
FakeImageScript& FakeImages();
void ResetFakeImages();
