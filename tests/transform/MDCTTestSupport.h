// Lookups made by tests are released again, so that leak checkers see only
// real leaks. MDCTInit allocates the record and its arrays with calloc.
#pragma once

#include <cstdlib>
#include <memory>

#include "transform/MDCT.h"

namespace transformtest {

struct LookupRelease {
  void operator()(MDCTLookup* l) const {
    if (l == nullptr) return;
    std::free(l->Trig);
    std::free(l->BitReverse);
    std::free(l->Work);
    std::free(l->Window);
    std::free(l);
  }
};
using LookupPtr = std::unique_ptr<MDCTLookup, LookupRelease>;

inline LookupPtr MakeLookup(int n) { return LookupPtr(MDCTInit(n)); }

}  // namespace transformtest
