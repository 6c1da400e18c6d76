// The plug-in file's entry points. The module-load hook calls DllMain with the
// library's handle for every load notification; it records the handle that
// the module file name and the embedded resources are looked up by.
#include <cstdint>

#include "platform/os/OsServices.h"

extern "C" int DllMain(os::ModuleHandle module, uint32_t /*reason*/, void* /*reserved*/) {
  hInstance = module;
  return 1;
}
