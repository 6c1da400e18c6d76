// The link from the effect object to the shell that hosts it.
#pragma once

#include "runtime/CMorvaneMemory.h"
#include "shell/TrellApi.h"

class CMorvaneTrell : public CMorvaneMemory {
 public:
  // Not owned. Null until the entry point has stored the shell that
  // Trell_Create returned; handlers use the shell they are given instead.
  CTrell* Shell = nullptr;
};
