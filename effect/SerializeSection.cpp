// The state: sliders 1 to 64 through record 0, in either direction.
#include "effect/TMorvaneEffect.h"
#include "runtime/ValueRules.h"

void TMorvaneEffect::DoSerialize() {
  value::Store(SerializeIndex, 1.0);
  value::CappedDoWhile(
      [this] {
        TransferValue(0, Slider(SerializeIndex));
        SerializeIndex = SerializeIndex + value::Sanitize(1.0);
      },
      [this] { return value::Condition(SerializeIndex <= 64.0); });
}
