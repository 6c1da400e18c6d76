// The plug-in file's entry points: one complete, independent instance per
// call. DllMain (DllMain.cpp) has recorded the module handle before any runs.
#include "effect/TMorvaneEffect.h"
#include "runtime/ProcessingHandlers.h"
#include "runtime/TrellHandlers.h"
#include "shell/TrellCreate.h"

// On Windows the module-definition file names the exports.
#define TRELL_EXPORT extern "C" __attribute__((visibility("default")))

TRELL_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
  TrellCallbacks callbacks;
  InitTrellCallbacks(&callbacks);
  // The same processing handlers, compiled for this effect: its sample
  // section is inlined into the frame loop instead of called per frame.
  callbacks.OnProcessReplacing = OnProcessReplacingFor<TMorvaneEffect>;
  callbacks.OnProcessDoubleReplacing = OnProcessDoubleReplacingFor<TMorvaneEffect>;
  TMorvane* effect = new TMorvaneEffect();
  const int numParams = static_cast<int>(effect->SliderRecords.size());
  CTrell* shell = Trell_Create(effect, &callbacks, audioMaster, 1, numParams);
  if (shell == nullptr) {
    delete effect;
    return nullptr;
  }
  effect->Shell = shell;
  return Trell_GetAEffect(shell);
}

#ifndef _WIN32
// Older Linux hosts look for "main": a second name of the same entry point,
// one address under two symbols. A C++ function cannot be called main, so the
// name is given as an asm label on an alias.
TRELL_EXPORT AEffect* VSTCALLBACK VSTPluginMainAlias(audioMasterCallback audioMaster) asm("main")
    __attribute__((alias("VSTPluginMain")));
#endif

TRELL_EXPORT AEffect* VSTCALLBACK MAIN(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
