// A shell built by Trell_Create over a table of recording handlers and a
// scripted host callback.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/CTrell.h"
#include "shell/TrellCreate.h"

namespace shelltest {

struct HostCall {
  AEffect* effect;
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  void* ptr;
  float opt;
};

// What the scripted host answers and what it was asked.
struct ScriptedHost {
  VstIntPtr version = 2400;
  VstTimeInfo* timeInfo = nullptr;  // answer to audioMasterGetTime
  VstIntPtr eventsAnswer = 1;
  VstIntPtr otherAnswer = 0;
  std::vector<HostCall> calls;
  std::vector<VstMidiEvent> sentMidi;
  std::vector<VstMidiSysexEvent> sentSysEx;
  std::vector<VstInt32> sentListSizes;
  std::vector<VstEvent*> sentSecondPointers;
  std::size_t count(VstInt32 opcode) const;
};

extern ScriptedHost host;
extern std::vector<std::string> journal;  // handler calls in order
extern TrellCallbacks recordingTable;     // every slot records into the journal

VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the shell from the given table; fails the test when none is made.
  CTrell* Create(const TrellCallbacks& table);
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  CTrell* shell = nullptr;
};

}  // namespace shelltest
