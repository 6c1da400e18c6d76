// DllMain hears of every load notification of the plug-in file (from the
// Windows loader, or on Linux from the module-load hook) with the module's
// handle. It records the handle that the module file name and the embedded
// resources are looked up by, for every reason, and never refuses.
#include <cstdint>

#include "platform/os/OsServices.h"

extern "C" int TRELL_DLLMAIN_CALL DllMain(os::ModuleHandle module, uint32_t /*reason*/, void* /*reserved*/) {
  hInstance = module;
  return 1;
}
