// The shell factory: joins an effect object to a new shell. Kept apart from
// the flat API because it needs the host callback type of the VST interface.
#pragma once

#include "platform/vst/VstAbi.h"
#include "shell/TrellApi.h"

// Null when the host answers 0 to the version query (nothing is built then).
// The table is copied whole; the caller's may go away right after the call.
CTrell* Trell_Create(void* effect, const TrellCallbacks* callbacks, audioMasterCallback audioMaster,
                     int numPrograms, int numParams);
