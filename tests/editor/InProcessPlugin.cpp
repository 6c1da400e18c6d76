/*
 * Builds a plug-in instance in the test process and passes host calls to its dispatcher. The
 * constructor makes the effect object, wraps it in a shell and takes the AEffect from that shell.
 * If the shell cannot be made, all three pointers are null and dispatch returns 0.
 */
#include "tests/editor/InProcessPlugin.h"

#include "runtime/TrellHandlers.h"
#include "shell/TrellCreate.h"

namespace trelltest {

namespace {
VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}
}  // namespace

// The same steps as VSTPluginMain.
InProcessPlugin::InProcessPlugin() {
  TrellCallbacks callbacks;
  InitTrellCallbacks(&callbacks);
  runtime = new TMorvaneEffect();
  shell = Trell_Create(runtime, &callbacks, &Host, 1, static_cast<int>(runtime->SliderRecords.size()));
  if (shell == nullptr) {
    // Without a shell there is no effClose to end the instance, so the effect object is deleted
    // here.
    delete runtime;
    runtime = nullptr;
    return;
  }
  runtime->Shell = shell;
  effect = Trell_GetAEffect(shell);
}

InProcessPlugin::~InProcessPlugin() {
  if (effect != nullptr) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr InProcessPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect != nullptr ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

void InProcessPlugin::start() {
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  dispatch(effSetBlockSize, 0, 512);
  // Resume comes last, once the rate and block size are set.
  dispatch(effMainsChanged, 0, 1);
}

}  // namespace trelltest
