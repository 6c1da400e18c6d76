#include "transform/ComplexMultiply.h"

#include "transform/ComplexVector.h"

namespace {

// (p + iq)(r + is) = (p r - q s) + i(p s + r q), as a vector expression with
// the same operations: lane products, then one add with a negated term.
inline cvec::V Product(cvec::V a, cvec::V b) { return cvec::Mul(a, cvec::MakeFactor(b)); }

inline bool CountAccepted(int count) { return count >= 2 && (count & 1) == 0; }

}  // namespace

// Each step reads both values of both operands before it writes, so dest may
// be the same array as an operand.
void ComplexMultiplyInPlace(Complex* dest, const Complex* src, int count) {
  if (!CountAccepted(count)) return;
  for (int k = 0; k < count; k += 2) {
    const cvec::V d0 = cvec::Load(dest + k), d1 = cvec::Load(dest + k + 1);
    const cvec::V s0 = cvec::Load(src + k), s1 = cvec::Load(src + k + 1);
    cvec::Store(dest + k, Product(d0, s0));
    cvec::Store(dest + k + 1, Product(d1, s1));
  }
}

void ComplexMultiply(Complex* dest, const Complex* a, const Complex* b, int count) {
  if (!CountAccepted(count)) return;
  for (int k = 0; k < count; k += 2) {
    const cvec::V a0 = cvec::Load(a + k), a1 = cvec::Load(a + k + 1);
    const cvec::V b0 = cvec::Load(b + k), b1 = cvec::Load(b + k + 1);
    cvec::Store(dest + k, Product(a0, b0));
    cvec::Store(dest + k + 1, Product(a1, b1));
  }
}

void ComplexMultiplyAdd(Complex* dest, const Complex* a, const Complex* b, int count) {
  if (!CountAccepted(count)) return;
  for (int k = 0; k < count; k += 2) {
    const cvec::V a0 = cvec::Load(a + k), a1 = cvec::Load(a + k + 1);
    const cvec::V b0 = cvec::Load(b + k), b1 = cvec::Load(b + k + 1);
    const cvec::V d0 = cvec::Load(dest + k), d1 = cvec::Load(dest + k + 1);
    cvec::Store(dest + k, cvec::Add(d0, Product(a0, b0)));
    cvec::Store(dest + k + 1, cvec::Add(d1, Product(a1, b1)));
  }
}
