#include "transform/ComplexMultiply.h"

#include "transform/ComplexVector.h"

namespace {

using C1 = simd_base::C1;
using V = C1::V;

// (p + iq)(r + is) = (p r - q s) + i(p s + r q), as a vector expression with
// the same operations: lane products, then one add with a negated term.
inline V Product(V a, V b) { return C1::Mul(a, C1::MakeFactor(b)); }

inline bool CountAccepted(int count) { return count >= 2 && (count & 1) == 0; }

}  // namespace

// Each step reads both values of both operands before it writes, so dest may
// be the same array as an operand.
void ComplexMultiplyInPlace(Complex* dest, const Complex* src, int count) {
  if (!CountAccepted(count)) return;
  for (int k = 0; k < count; k += 2) {
    const V d0 = C1::Load(dest + k), d1 = C1::Load(dest + k + 1);
    const V s0 = C1::Load(src + k), s1 = C1::Load(src + k + 1);
    C1::Store(dest + k, Product(d0, s0));
    C1::Store(dest + k + 1, Product(d1, s1));
  }
}

void ComplexMultiply(Complex* dest, const Complex* a, const Complex* b, int count) {
  if (!CountAccepted(count)) return;
  for (int k = 0; k < count; k += 2) {
    const V a0 = C1::Load(a + k), a1 = C1::Load(a + k + 1);
    const V b0 = C1::Load(b + k), b1 = C1::Load(b + k + 1);
    C1::Store(dest + k, Product(a0, b0));
    C1::Store(dest + k + 1, Product(a1, b1));
  }
}

void ComplexMultiplyAdd(Complex* dest, const Complex* a, const Complex* b, int count) {
  if (!CountAccepted(count)) return;
  for (int k = 0; k < count; k += 2) {
    const V a0 = C1::Load(a + k), a1 = C1::Load(a + k + 1);
    const V b0 = C1::Load(b + k), b1 = C1::Load(b + k + 1);
    const V d0 = C1::Load(dest + k), d1 = C1::Load(dest + k + 1);
    C1::Store(dest + k, C1::Add(d0, Product(a0, b0)));
    C1::Store(dest + k + 1, C1::Add(d1, Product(a1, b1)));
  }
}
