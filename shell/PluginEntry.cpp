// The plug-in file's entry points. The module-load hook calls DllMain with the
// library's handle for every load notification; it records the handle that
// the module file name and the embedded resources are looked up by.
#include <cstdint>

#include "platform/os/OsServices.h"

extern "C" int DllMain(os::ModuleHandle module, uint32_t /*reason*/, void* /*reserved*/) {
  hInstance = module;
  return 1;
}

// ---------------------------------------------------------------------------
// The VST 2.4 entry point: one complete, independent instance per call.

#include "effect/TMorvaneEffect.h"
#include "runtime/TrellHandlers.h"
#include "shell/TrellCreate.h"

#define TRELL_EXPORT extern "C" __attribute__((visibility("default")))

TRELL_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
  TrellCallbacks callbacks;
  InitTrellCallbacks(&callbacks);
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
