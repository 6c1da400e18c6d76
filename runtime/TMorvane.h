// The last runtime class: the virtual operations through which every request
// reaches the effect, with their defaults.
#pragma once

#include <cstdint>

#include "runtime/CMorvaneMouse.h"

class TMorvane : public CMorvaneMouse {
 public:
  TMorvane();
  // Releases images and fonts, closes the files, then frees the tables, in
  // that order (the base classes' destructors run derived-first).
  virtual ~TMorvane();

  TMorvane(const TMorvane&) = delete;
  TMorvane& operator=(const TMorvane&) = delete;

  void DoBlock() override {}
  // Clears the memory blocks and the strings, restarts the redraw clock. An
  // effect's override runs this body first.
  virtual void DoOpen();
  virtual void DoClose() {}
  virtual void DoSuspend() {}
  // The initialisation section, then the slider-change section.
  virtual void DoResume();
  virtual void DoInitialize() {}
  // Runs DoInitialize on the first call only; returns the number of calls so far.
  virtual int32_t DoInitializeOnce();
  virtual void DoDraw() {}
  // Asks the shell for a redraw when the redraw rate allows one.
  virtual void DoEditorIdle();
  virtual void DoSerialize() {}
  // Loads a state chunk into record 0 and restores it when it carries the
  // marker. Returns the byte count it was given.
  virtual int32_t DoSetStateChunk(void* bytes, int32_t byteSize, bool isPreset);
  // Builds the state chunk in record 0 and hands its address to the host.
  // Returns its byte size, or 0 when the serialisation section saved nothing.
  virtual int32_t DoGetStateChunk(void** data, bool isPreset);

  int32_t LastRedrawTime = 0;  // millisecond clock after the last redraw request
  int32_t InitCount = 0;       // DoInitializeOnce calls so far; never reset
};
