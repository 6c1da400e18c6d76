// A small effect for runtime tests: counts the operations the runtime runs,
// transforms samples in a way a test can predict, and serialises a chosen
// number of sliders.
#pragma once

#include <string>
#include <vector>

#include "runtime/TMorvane.h"
#include "tests/runtime/FakeTrell.h"

class TestEffect : public TMorvane {
 public:
  ~TestEffect() override {
    if (destroyed != nullptr) *destroyed = true;
  }
  void DoSliderChange() override { log.push_back("SliderChange"); }
  void DoSuspend() override { log.push_back("Suspend"); }
  void DoClose() override { log.push_back("Close"); }
  void DoBlock() override {
    ++blocks;
    log.push_back("Block");
  }
  // Every channel c becomes 2 * input + c, so outputs show which channels ran.
  void DoSample() override {
    ++frames;
    for (int c = 0; c < touchedChannels; ++c) Samples[c] = 2.0 * Samples[c] + c;
  }
  void DoInitialize() override {
    ++initializations;
    log.push_back("Initialize");
  }
  void DoSerialize() override {
    log.push_back("Serialize");
    for (int k = 1; k <= serializedSliders; ++k) TransferValue(0, Slider(k));
  }
  void DoDraw() override { ++draws; }

  int blocks = 0;
  int frames = 0;
  int initializations = 0;
  int draws = 0;
  int touchedChannels = 64;
  int serializedSliders = 3;
  std::vector<std::string> log;
  bool* destroyed = nullptr;  // set to true by the destructor
};

// An effect object joined to a fake shell, as the entry point joins them.
struct TestRig {
  TestEffect* effect = new TestEffect;
  CTrell shell{static_cast<TMorvane*>(effect)};
  TestRig() { effect->Shell = &shell; }
  ~TestRig() { delete effect; }
  TestRig(const TestRig&) = delete;
  TestRig& operator=(const TestRig&) = delete;
};
