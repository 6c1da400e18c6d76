// The effect joined to the scripted shell, opened as a host opens it.
#pragma once

#include "effect/TMorvaneEffect.h"
#include "runtime/WallClock.h"
#include "tests/runtime/FakeTrell.h"

struct EffectRig {
  TMorvaneEffect* effect = new TMorvaneEffect;
  CTrell shell{static_cast<TMorvane*>(effect)};
  explicit EffectRig(bool open = true) {
    effect->Shell = &shell;
    if (open) effect->DoOpen();
  }
  ~EffectRig() { delete effect; }
  EffectRig(const EffectRig&) = delete;
  EffectRig& operator=(const EffectRig&) = delete;

  // One frame through the sample section; returns the two outputs.
  std::pair<double, double> Frame(double left, double right) {
    effect->Samples[0] = left;
    effect->Samples[1] = right;
    effect->DoSample();
    return {effect->Samples[0], effect->Samples[1]};
  }
};
