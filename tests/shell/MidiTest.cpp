/*
 * Tests MIDI in both directions. Events that a host delivers with effProcessEvents go into the
 * shell's ring and come out one at a time through Trell_ReceiveMidi; Trell_SendMidi and
 * Trell_SendSysEx wrap their arguments in an event list for the host callback, which copies the
 * events for inspection. Some tests set or read the ring's two indices directly to reach wrapping
 * and overrun.
 */
#include <cstring>
#include <vector>

#include "ShellFixture.h"

namespace shelltest {
namespace {

// The casts keep the low eight bits, so where char is signed 0x90 is stored as -112. Value
// initialisation zeroes the fields that are not set here.
VstMidiEvent Midi(int delta, int status, int data1, int data2) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof event;
  event.deltaFrames = delta;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  return event;
}

// An event list as hosts build it: the header followed by as many pointers as events.
class EventList {
 public:
  void add(VstEvent* event) { pointers_.push_back(event); }
  VstEvents* get() {
    // Reserves two slots more than there are events, all zero, so a list of one event has three
    // slots and the last two are null. Each call rebuilds the storage, so a pointer from an
    // earlier get() must not be used again.
    storage_.assign(offsetof(VstEvents, events) + (pointers_.size() + 2) * sizeof(VstEvent*), 0);
    auto* list = reinterpret_cast<VstEvents*>(storage_.data());
    list->numEvents = static_cast<VstInt32>(pointers_.size());
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!pointers_.empty()) {
      std::memcpy(storage_.data() + offsetof(VstEvents, events), pointers_.data(),
                  pointers_.size() * sizeof(VstEvent*));
    }
    return list;
  }

 private:
  // Not owned: the events must outlive the use of the list.
  std::vector<VstEvent*> pointers_;
  std::vector<unsigned char> storage_;
};

class MidiTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Create(TrellCallbacks{});
  }
  // The list points into the caller's vector and its storage ends with this call, so what Take
  // reads later must not depend on the list.
  void Deliver(std::vector<VstMidiEvent>& events) {
    EventList list;
    for (VstMidiEvent& event : events) list.add(reinterpret_cast<VstEvent*>(&event));
    EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, list.get()), 1);
  }
  struct Taken {
    int result, delta, b0, b1, b2;
  };
  Taken Take() {
    Taken t{};
    t.result = Trell_ReceiveMidi(shell, &t.delta, &t.b0, &t.b1, &t.b2);
    return t;
  }
};

TEST_F(MidiTest, EmptyRingAnswersZeroAndClearsTheOutputs) {
  // Nonzero start values show that an empty ring writes zeros, while a null shell, tried below,
  // leaves the outputs alone.
  int delta = 9, b0 = 9, b1 = 9, b2 = 9;
  EXPECT_EQ(Trell_ReceiveMidi(shell, &delta, &b0, &b1, &b2), 0);
  EXPECT_EQ(delta, 0);
  EXPECT_EQ(b0, 0);
  EXPECT_EQ(b1, 0);
  EXPECT_EQ(b2, 0);
  delta = 9;
  EXPECT_EQ(Trell_ReceiveMidi(nullptr, &delta, &b0, &b1, &b2), 0);
  EXPECT_EQ(delta, 9);  // a null shell writes nothing
}

TEST_F(MidiTest, NoteOnComesOutOnceWithUnsignedBytes) {
  std::vector<VstMidiEvent> events = {Midi(17, 0x90, 60, 100)};
  Deliver(events);
  const Taken t = Take();
  EXPECT_EQ(t.result, 1);
  EXPECT_EQ(t.delta, 17);
  EXPECT_EQ(t.b0, 144);
  EXPECT_EQ(t.b1, 60);
  EXPECT_EQ(t.b2, 100);
  // Reading consumes the event, so a second read finds the ring empty.
  EXPECT_EQ(Take().result, 0);
}

TEST_F(MidiTest, OnlyMidiEventsAreKeptInListOrder) {
  VstMidiEvent first = Midi(1, 0x80, 10, 0);
  VstMidiEvent second = Midi(2, 0xB0, 7, 127);
  char dump[] = {static_cast<char>(0xF0), 0x7E, static_cast<char>(0xF7)};
  VstMidiSysexEvent sysex{};
  sysex.type = kVstSysExType;
  sysex.byteSize = 32;
  sysex.dumpBytes = 3;
  sysex.sysexDump = dump;
  EventList list;
  list.add(reinterpret_cast<VstEvent*>(&first));
  list.add(reinterpret_cast<VstEvent*>(&sysex));
  list.add(reinterpret_cast<VstEvent*>(&second));
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, list.get()), 1);
  // Three events were delivered but the index moved by two: the one in the middle took no entry.
  EXPECT_EQ(shell->midiWriteIndex, 2);
  const Taken a = Take();
  const Taken b = Take();
  EXPECT_EQ(a.delta, 1);
  EXPECT_EQ(a.b0, 0x80);
  EXPECT_EQ(b.delta, 2);
  EXPECT_EQ(b.b2, 127);
  EXPECT_EQ(Take().result, 0);

  EventList empty;
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, empty.get()), 1);
  EXPECT_EQ(shell->midiWriteIndex, 2);
}

TEST_F(MidiTest, OverrunLosesTheOldestEvents) {
  // The ring has 1000 entries and equal indices mean empty. After 999 events all are readable; the
  // 1000th brings the write index back to the read index, so nothing is. With 1001, event 1000 has
  // replaced event 0 in entry 0 and is the only one read.
  const struct {
    int delivered;
    std::vector<int> readable;  // deltaFrames of what can be read
  } cases[] = {{999, {}}, {1000, {}}, {1001, {1000}}, {1003, {1000, 1001, 1002}}};
  for (const auto& c : cases) {
    shell->midiReadIndex = shell->midiWriteIndex = 0;
    std::vector<VstMidiEvent> events;
    for (int i = 0; i < c.delivered; ++i) events.push_back(Midi(i, 0x90, 1, 1));
    Deliver(events);
    std::vector<int> read;
    for (Taken t = Take(); t.result == 1; t = Take()) read.push_back(t.delta);
    // The table leaves readable empty for this case, so only the number of events is compared.
    if (c.delivered == 999) {
      EXPECT_EQ(read.size(), 999u);  // the most the ring holds
    } else {
      EXPECT_EQ(read, c.readable) << c.delivered;
    }
  }
}

TEST_F(MidiTest, IndicesWrapFromTheLastEntryToTheFirst) {
  // Equal indices make the ring empty with entry 999 next, so the first event lands there and the
  // second in entry 0.
  shell->midiReadIndex = shell->midiWriteIndex = 999;
  std::vector<VstMidiEvent> events = {Midi(5, 0x90, 1, 2), Midi(6, 0x90, 3, 4)};
  Deliver(events);
  EXPECT_EQ(shell->midiWriteIndex, 1);
  EXPECT_EQ(shell->midiRing[999].deltaFrames, 5);
  EXPECT_EQ(shell->midiRing[0].deltaFrames, 6);
  EXPECT_EQ(Take().delta, 5);
  EXPECT_EQ(shell->midiReadIndex, 0);
  EXPECT_EQ(Take().delta, 6);
  EXPECT_EQ(shell->midiReadIndex, 1);
}

TEST_F(MidiTest, LifecycleLeavesUnreadEventsInPlace) {
  std::vector<VstMidiEvent> events = {Midi(3, 0x90, 1, 2)};
  Deliver(events);
  // Switching off, on again and opening must not reset the indices.
  Dispatch(effMainsChanged, 0, 0);
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effOpen);
  EXPECT_EQ(Take().delta, 3);
}

TEST_F(MidiTest, SendMidiBuildsOneEventFromTheLowBytes) {
  // Only the low byte survives: 0x190 becomes 0x90, 0x13C becomes 0x3C and -1 becomes 0xFF.
  EXPECT_TRUE(Trell_SendMidi(shell, 12, 0x190, 0x13C, -1));
  ASSERT_EQ(host.sentMidi.size(), 1u);
  const VstMidiEvent& sent = host.sentMidi[0];
  EXPECT_EQ(sent.type, kVstMidiType);
  EXPECT_EQ(sent.byteSize, 32);
  EXPECT_EQ(sent.deltaFrames, 12);
  EXPECT_EQ(sent.flags, 0);
  EXPECT_EQ(sent.noteLength, 0);
  EXPECT_EQ(sent.noteOffset, 0);
  EXPECT_EQ(static_cast<unsigned char>(sent.midiData[0]), 0x90);
  EXPECT_EQ(static_cast<unsigned char>(sent.midiData[1]), 0x3C);
  EXPECT_EQ(static_cast<unsigned char>(sent.midiData[2]), 0xFF);
  EXPECT_EQ(sent.midiData[3], 0);
  EXPECT_EQ(sent.detune, 0);
  EXPECT_EQ(sent.noteOffVelocity, 0);
  EXPECT_EQ(host.sentListSizes, std::vector<VstInt32>{1});
  // The slot after the single event has to exist and be null, since the host callback reads it.
  EXPECT_EQ(host.sentSecondPointers, std::vector<VstEvent*>{nullptr});
  EXPECT_EQ(host.calls.back().opcode, audioMasterProcessEvents);
}

TEST_F(MidiTest, SendSysExHandsOverTheCallersDump) {
  char dump[] = {static_cast<char>(0xF0), 1, 2, static_cast<char>(0xF7)};
  EXPECT_TRUE(Trell_SendSysEx(shell, 4, dump, 4));
  ASSERT_EQ(host.sentSysEx.size(), 1u);
  const VstMidiSysexEvent& sent = host.sentSysEx[0];
  EXPECT_EQ(sent.type, kVstSysExType);
  EXPECT_EQ(sent.byteSize, 32);
  EXPECT_EQ(sent.deltaFrames, 4);
  EXPECT_EQ(sent.flags, 0);
  EXPECT_EQ(sent.dumpBytes, 4);
  // Pointer equality: the dump is passed on without a copy, so the caller's buffer must stay valid
  // during the send.
  EXPECT_EQ(sent.sysexDump, dump);
  EXPECT_EQ(sent.resvd1, 0);
  EXPECT_EQ(sent.resvd2, 0);
}

TEST_F(MidiTest, SendingFailsUnlessTheHostAnswersOne) {
  char dump[] = {0};
  // 2 and -1 are nonzero yet count as failure; success is exactly 1.
  const VstIntPtr answers[] = {0, 2, -1};
  for (VstIntPtr answer : answers) {
    host.eventsAnswer = answer;
    EXPECT_FALSE(Trell_SendMidi(shell, 0, 0x90, 1, 1)) << answer;
    EXPECT_FALSE(Trell_SendSysEx(shell, 0, dump, 1)) << answer;
  }
  // With the host willing again, only the null shell can cause the failures below.
  host.eventsAnswer = 1;
  EXPECT_FALSE(Trell_SendMidi(nullptr, 0, 0x90, 1, 1));
  EXPECT_FALSE(Trell_SendSysEx(nullptr, 0, dump, 1));
}

}  // namespace
}  // namespace shelltest
