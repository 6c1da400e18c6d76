// One plug-in instance made inside the test program the way the entry point
// makes it, driven through its AEffect dispatcher like a host, with the
// effect object in reach for checks.
#pragma once

#include "effect/TMorvaneEffect.h"
#include "platform/vst/VstAbi.h"
#include "shell/CTrell.h"

namespace trelltest {

class InProcessPlugin {
 public:
  InProcessPlugin();
  ~InProcessPlugin();  // effClose: the instance deletes itself
  InProcessPlugin(const InProcessPlugin&) = delete;
  InProcessPlugin& operator=(const InProcessPlugin&) = delete;

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  // open, 44100 Hz, 512 frames, resume: what a DAW does before showing it.
  void start();

  AEffect* effect = nullptr;
  CTrell* shell = nullptr;
  TMorvaneEffect* runtime = nullptr;
};

}  // namespace trelltest
