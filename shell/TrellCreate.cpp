#include "shell/TrellCreate.h"

#include "shell/CTrell.h"

CTrell* Trell_Create(void* effect, const TrellCallbacks* callbacks, audioMasterCallback audioMaster,
                     int numPrograms, int numParams) {
  // A host that does not tell its version (or no host at all) gets nothing.
  if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
    return nullptr;
  }
  TrellCallbacks table{};
  if (callbacks != nullptr) table = *callbacks;
  CTrell* shell = new CTrell(effect, table, audioMaster, numPrograms, numParams);
  shell->midiRing.assign(CTrell::kMidiRingSize, VstMidiEvent{});
  shell->canProcessReplacing(true);
  shell->canDoubleReplacing(true);
  if (auto handler = shell->callbacks.OnCreate) handler(shell);
  return shell;
}
