// The MIDI ring: events the host delivers wait here until the effect takes
// them one at a time; single messages and SysEx dumps go back to the host.
#include "shell/CTrell.h"

namespace {

int NextRingIndex(int index, std::size_t ringSize) {
  ++index;
  return static_cast<std::size_t>(index) >= ringSize ? 0 : index;
}

void Store(int* output, int value) {
  if (output != nullptr) *output = value;
}

}  // namespace

// Unread entries are overwritten when events arrive faster than they are taken.
VstInt32 CTrell::processEvents(VstEvents* events) {
  if (events == nullptr || midiRing.empty()) return 1;
  // Hosts allocate as many event pointers as they send, past the declared two.
  VstEvent* const* list = events->events;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = list[i];
    if (event == nullptr || event->type != kVstMidiType) continue;
    midiRing[static_cast<std::size_t>(midiWriteIndex)] = *reinterpret_cast<const VstMidiEvent*>(event);
    midiWriteIndex = NextRingIndex(midiWriteIndex, midiRing.size());
  }
  return 1;
}

int Trell_ReceiveMidi(CTrell* shell, int* deltaFrames, int* byte0, int* byte1, int* byte2) {
  if (shell == nullptr) return 0;
  if (shell->midiReadIndex == shell->midiWriteIndex || shell->midiRing.empty()) {
    Store(deltaFrames, 0);
    Store(byte0, 0);
    Store(byte1, 0);
    Store(byte2, 0);
    return 0;
  }
  const VstMidiEvent& event = shell->midiRing[static_cast<std::size_t>(shell->midiReadIndex)];
  Store(deltaFrames, event.deltaFrames);
  Store(byte0, static_cast<unsigned char>(event.midiData[0]));
  Store(byte1, static_cast<unsigned char>(event.midiData[1]));
  Store(byte2, static_cast<unsigned char>(event.midiData[2]));
  shell->midiReadIndex = NextRingIndex(shell->midiReadIndex, shell->midiRing.size());
  return 1;
}

namespace {

// Hands one event to the host in a list that lives only for the call.
bool SendOneEvent(CTrell* shell, VstEvent* event) {
  VstEvents list{};
  list.numEvents = 1;
  list.reserved = 0;
  list.events[0] = event;
  list.events[1] = nullptr;
  return shell->sendVstEventsToHost(&list);
}

char LowByte(int value) { return static_cast<char>(static_cast<unsigned char>(value & 0xFF)); }

}  // namespace

bool Trell_SendMidi(CTrell* shell, int deltaFrames, int byte0, int byte1, int byte2) {
  if (shell == nullptr) return false;
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = static_cast<VstInt32>(sizeof(VstMidiEvent));
  event.deltaFrames = deltaFrames;
  event.midiData[0] = LowByte(byte0);
  event.midiData[1] = LowByte(byte1);
  event.midiData[2] = LowByte(byte2);
  event.midiData[3] = 0;
  return SendOneEvent(shell, reinterpret_cast<VstEvent*>(&event));
}

bool Trell_SendSysEx(CTrell* shell, int deltaFrames, char* dump, int length) {
  if (shell == nullptr) return false;
  VstMidiSysexEvent event{};
  event.type = kVstSysExType;
  event.byteSize = 32;  // as hosts expect, whatever the pointer width
  event.deltaFrames = deltaFrames;
  event.dumpBytes = length;
  event.sysexDump = dump;
  return SendOneEvent(shell, reinterpret_cast<VstEvent*>(&event));
}
