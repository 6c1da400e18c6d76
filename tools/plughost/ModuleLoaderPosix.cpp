#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "tools/plughost/ModuleLoader.h"

namespace plughost {

void* OpenModule(const std::string& path, std::string* error) {
  // A path without a slash would make dlopen search the library path instead.
  const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
  void* module = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* detail = dlerror();
    *error = detail != nullptr ? detail : "unknown error";
  }
  return module;
}

void* FindOwnSymbol(void* module, const char* name) {
  // dlsym also searches the libraries the file depends on: a symbol found in
  // another file does not count.
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) return nullptr;
  link_map* map = nullptr;
  Dl_info info{};
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || dladdr(symbol, &info) == 0 ||
      info.dli_fname == nullptr || map->l_name == nullptr || std::strcmp(info.dli_fname, map->l_name) != 0) {
    return nullptr;
  }
  return symbol;
}

void CloseModule(void* module) {
  if (module != nullptr) dlclose(module);
}

}  // namespace plughost
