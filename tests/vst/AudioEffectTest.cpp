/*
 * Drives an effect through its AEffect record the way a host does and checks what reaches the
 * effect, its editor and the host. Requests go through the record's dispatcher pointer into a
 * TestEffect, which notes calls in events or in its own fields. Calls in the other direction land
 * in ScriptedHost, which logs them in hostCalls and answers from hostAnswers. These three are
 * globals, so the fixture resets them before it builds each effect. Closing an effect deletes it,
 * which is why a flag outside the object records its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/vst/AudioEffectX.h"

namespace {

// The host side: answers scripted per opcode and records every call.
struct HostCall {
  // Arguments are kept exactly as passed. For ptr that means the address only, so what it points
  // to must still be alive if a test wants to read it.
  AEffect* effect;
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  void* ptr;
  float opt;
};
// The host callback is a plain function pointer without a context argument, so its log and its
// answers have to be globals.
std::vector<HostCall> hostCalls;
VstIntPtr hostAnswers[64];

VstIntPtr VSTCALLBACK ScriptedHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  hostCalls.push_back({effect, opcode, index, value, ptr, opt});
  // An opcode outside the table answers 0 instead of reading past the array, the same as an opcode
  // that no test has scripted.
  return opcode >= 0 && opcode < 64 ? hostAnswers[opcode] : 0;
}

std::vector<std::string> events;  // what the effect and editor saw, in order

// An editor that logs its calls and returns scripted answers. The optional deleted flag belongs to
// the test and can be read after the editor is gone.
class TestEditor : public AEffEditor {
 public:
  explicit TestEditor(AudioEffect* owner, bool* deleted = nullptr) : AEffEditor(owner), deleted_(deleted) {}
  ~TestEditor() override {
    if (deleted_ != nullptr) *deleted_ = true;
  }
  bool getRect(ERect** out) override {
    *out = &rect;
    // Hands out the address of its own member, so the test can recognise the pointer that comes
    // back through the dispatcher.
    return true;
  }
  bool open(void* window) override {
    openedWith = window;
    return openAnswer;
  }
  void close() override { events.push_back("editor close"); }
  void idle() override { events.push_back("editor idle"); }
  // Key down answers true and key up false, so that both answers can be followed back to the host
  // as 1 and 0.
  bool onKeyDown(VstKeyCode& key) override {
    lastKey = key;
    events.push_back("key down");
    return true;
  }
  bool onKeyUp(VstKeyCode& key) override {
    lastKey = key;
    events.push_back("key up");
    return false;
  }

  ERect rect{0, 0, 120, 300};
  void* openedWith = nullptr;
  bool openAnswer = true;
  VstKeyCode lastKey{};

 private:
  bool* deleted_;
};

// An effect with 3 programs and 2 parameters whose overrides record what they are given and return
// distinctive values, so a test can tell that the answer came from here.
class TestEffect : public AudioEffectX {
 public:
  TestEffect(audioMasterCallback host, bool* deleted = nullptr) : AudioEffectX(host, 3, 2), deleted_(deleted) {}
  ~TestEffect() override {
    // The destructor is logged too, which lets a test check that close comes before deletion.
    events.push_back("deleted");
    if (deleted_ != nullptr) *deleted_ = true;
  }
  void processReplacing(float**, float**, VstInt32) override {}
  void open() override { events.push_back("open"); }
  void close() override { events.push_back("close"); }
  void suspend() override { events.push_back("suspend"); }
  void resume() override {
    events.push_back("resume");
    // The base version has to run as well, because the test of the MIDI request depends on it.
    AudioEffectX::resume();
  }
  // Only the question about receiving MIDI gets the scripted answer; other strings answer 0.
  VstInt32 canDo(char* text) override { return std::strcmp(text, "receiveVstMidiEvent") == 0 ? midiAnswer : 0; }
  VstInt32 getChunk(void** data, bool isPreset) override {
    *data = chunk;
    chunkWasPreset = isPreset;
    // The answer is the chunk's size in bytes, while the data stays owned by the effect.
    return 4;
  }
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
    chunkSet = data;
    chunkSize = byteSize;
    chunkWasPreset = isPreset;
    // 7 differs from the byte count the test passes, which proves that the effect's own answer is
    // returned and not the size.
    return 7;
  }
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override {
    gotCategory = category;
    gotIndex = index;
    std::strcpy(text, "P");
    return true;
  }
  void setParameter(VstInt32 index, float value) override {
    // std::to_string prints six decimals, so 0.25 appears in the log as 0.250000.
    events.push_back("setParameter " + std::to_string(index) + " " + std::to_string(value));
  }
  using AudioEffect::callHost;
  float rate() { return sampleRate; }

  VstInt32 midiAnswer = 0;
  char chunk[4] = {1, 2, 3, 4};
  void* chunkSet = nullptr;
  VstInt32 chunkSize = 0;
  bool chunkWasPreset = false;
  VstInt32 gotCategory = -1;
  VstInt32 gotIndex = -1;

 private:
  bool* deleted_;
};

class AudioEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hostCalls.clear();
    events.clear();
    std::memset(hostAnswers, 0, sizeof hostAnswers);
    // The logs are cleared before construction, so a host call made by the constructor would also
    // show up in the tests that expect none.
    effect = new TestEffect(&ScriptedHost, &deleted);
    e = effect->getAeffect();
  }
  void TearDown() override {
    // Tests that close or delete the effect themselves have set the flag, and a second delete
    // would be undefined behaviour.
    if (!deleted) delete effect;
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    // Calls through the function pointer in the record, so the static entry point is exercised
    // along with the virtual dispatcher. It must not be used once effClose has deleted the effect.
    return e->dispatcher(e, opcode, index, value, ptr, opt);
  }

  bool deleted = false;
  TestEffect* effect = nullptr;
  AEffect* e = nullptr;
};

TEST_F(AudioEffectTest, RecordHoldsTheConstructionDefaults) {
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->object, effect);
  EXPECT_EQ(e->numPrograms, 3);
  EXPECT_EQ(e->numParams, 2);
  EXPECT_EQ(e->numInputs, 1);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->uniqueID, 0x4E6F4566);  // 'NoEf'
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->ioRatio, 1.0f);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(e->resvd1, 0);
  EXPECT_EQ(e->resvd2, 0);
  EXPECT_NE(e->process, nullptr);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->processDoubleReplacing, nullptr);
  // All 56 reserved bytes have to be zero, not just the named fields.
  EXPECT_EQ(std::vector<char>(e->future, e->future + 56), std::vector<char>(56, 0));
  EXPECT_EQ(effect->getSampleRate(), 44100.0f);
  EXPECT_EQ(effect->getBlockSize(), 1024);
  EXPECT_EQ(dispatch(effGetProgram), 0);
  EXPECT_EQ(dispatch(effGetVstVersion), 2400);
  EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategUnknown);
}

TEST_F(AudioEffectTest, SetProgramOnlyBelowTheProgramCount) {
  // The cases build on one another: 3 and -1 are refused and leave program 2 selected. The last
  // value does not fit in 32 bits and must leave program 0 selected.
  const struct {
    VstIntPtr requested;
    VstInt32 expected;
  } cases[] = {{2, 2}, {3, 2}, {-1, 2}, {0, 0}, {static_cast<VstIntPtr>(INT64_C(1) << 40), 0}};
  for (const auto& c : cases) {
    dispatch(effSetProgram, 0, c.requested);
    EXPECT_EQ(dispatch(effGetProgram), c.expected) << c.requested;
  }
}

TEST_F(AudioEffectTest, SampleRateAndBlockSizeReachTheEffect) {
  // The sample rate travels in the float argument, the block size in the value argument.
  dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  dispatch(effSetBlockSize, 0, 256);
  EXPECT_EQ(effect->getSampleRate(), 96000.0f);
  EXPECT_EQ(effect->getBlockSize(), 256);
}

TEST_F(AudioEffectTest, MainsChangedSuspendsOnZeroAndResumesOtherwise) {
  dispatch(effMainsChanged, 0, 1);
  dispatch(effMainsChanged, 0, 0);
  // Any nonzero value means on, not just 1.
  dispatch(effMainsChanged, 0, 7);
  EXPECT_EQ(events, (std::vector<std::string>{"resume", "suspend", "resume"}));
}

TEST_F(AudioEffectTest, ResumeAsksForMidiOnlyFromSynthsOrMidiReceivers) {
  // A synth asks whatever canDo says. Other effects ask only when the answer is exactly 1, so
  // neither -1 nor 2 is enough.
  const struct {
    bool synth;
    VstInt32 canDoAnswer;
    bool asks;
  } cases[] = {{false, 0, false}, {false, -1, false}, {false, 1, true}, {true, 0, true}, {false, 2, false}};
  for (const auto& c : cases) {
    // One effect serves all cases, so the log must be emptied to count the requests of this case
    // alone.
    hostCalls.clear();
    effect->isSynth(c.synth);
    effect->midiAnswer = c.canDoAnswer;
    dispatch(effMainsChanged, 0, 1);
    int wantMidi = 0;
    for (const HostCall& call : hostCalls) {
      if (call.opcode == audioMasterWantMidi) {
        ++wantMidi;
        EXPECT_EQ(call.value, 1);
        EXPECT_EQ(call.effect, e);
      }
    }
    EXPECT_EQ(wantMidi, c.asks ? 1 : 0) << c.synth << " " << c.canDoAnswer;
  }
  // isSynth does two things, both checked here: it changes the reported category and sets the flag
  // in the record.
  effect->isSynth(true);
  EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);
  EXPECT_EQ(e->flags & effFlagsIsSynth, effFlagsIsSynth);
}

TEST_F(AudioEffectTest, ChunksCarryThePresetFlagInIndexAndTheSizeInValue) {
  void* data = nullptr;
  // Index 1 asks for a single preset and index 0, used below, for the whole bank. The effect
  // writes its chunk pointer through the pointer argument.
  EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), 4);
  EXPECT_EQ(data, effect->chunk);
  EXPECT_TRUE(effect->chunkWasPreset);
  char bytes[9] = {};
  EXPECT_EQ(dispatch(effSetChunk, 0, 9, bytes), 7);
  // The effect receives the host's own buffer, not a copy.
  EXPECT_EQ(effect->chunkSet, bytes);
  EXPECT_EQ(effect->chunkSize, 9);
  EXPECT_FALSE(effect->chunkWasPreset);
}

TEST_F(AudioEffectTest, UnusableChunkRequestsAreNotHandedOn) {
  char bytes[4] = {};
  // Null data, a negative size and a null place for the result must be stopped in the dispatcher.
  // TestEffect's getChunk writes through its argument unchecked and would crash on the last.
  EXPECT_EQ(dispatch(effSetChunk, 0, 4, nullptr), 0);
  EXPECT_EQ(dispatch(effSetChunk, 0, -1, bytes), 0);
  EXPECT_EQ(dispatch(effGetChunk, 0, 0, nullptr), 0);
  EXPECT_EQ(effect->chunkSet, nullptr);
}

TEST_F(AudioEffectTest, ProgramNameIndexedTakesCategoryFromValueAndProgramFromIndex) {
  char text[32] = {};
  // The two numbers are easily swapped: index 2 is the program and value 5 the category, though
  // the method takes the category first.
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, 2, 5, text), 1);
  EXPECT_EQ(effect->gotIndex, 2);
  EXPECT_EQ(effect->gotCategory, 5);
  EXPECT_STREQ(text, "P");
}

// Every opcode the base classes do not handle answers 0 and leaves the buffer alone.
TEST_F(AudioEffectTest, UnhandledOpcodesAnswerZeroAndWriteNothing) {
  // Opcodes with an answer or effect of their own. Editor opcodes are not listed, because without
  // an editor they too must answer 0.
  const VstInt32 handled[] = {effOpen,        effClose,         effSetProgram,   effGetProgram,
                              effSetSampleRate, effSetBlockSize, effMainsChanged, effGetChunk,
                              effSetChunk,    effGetProgramNameIndexed, effGetPlugCategory, effCanDo,
                              effGetVstVersion, effIdentify};
  for (VstInt32 opcode = 0; opcode <= 90; ++opcode) {
    if (std::find(std::begin(handled), std::end(handled), opcode) != std::end(handled)) continue;
    unsigned char buffer[512];
    // The fill pattern reveals writes: all 512 bytes must still hold 0xA5 after the call.
    std::memset(buffer, 0xA5, sizeof buffer);
    EXPECT_EQ(dispatch(opcode, 1, 1, buffer, 1.0f), 0) << "opcode " << opcode;
    EXPECT_EQ(std::count(buffer, buffer + sizeof buffer, 0xA5), 512) << "opcode " << opcode;
  }
  EXPECT_TRUE(hostCalls.empty());
}

TEST_F(AudioEffectTest, IdentifyAnswersNvEf) {
  EXPECT_EQ(dispatch(effIdentify, 0, 0, nullptr, 0.0f), 0x4E764566);
  EXPECT_TRUE(hostCalls.empty());
}

TEST_F(AudioEffectTest, EditorRequestsWithoutAnEditorLeaveThePointerAlone) {
  // A pointer to a real object shows that the request neither sets the host's variable nor clears
  // it to null.
  ERect sentinel{};
  ERect* rect = &sentinel;
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect, &sentinel);
  EXPECT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 0);
  EXPECT_EQ(dispatch(effEditKeyDown, 'a', VKEY_SPACE, nullptr, 1.0f), 0);
  EXPECT_EQ(e->flags & effFlagsHasEditor, 0);
}

TEST_F(AudioEffectTest, EditorRequestsReachTheEditor) {
  bool editorDeleted = false;
  auto* editor = new TestEditor(effect, &editorDeleted);
  // The effect deletes the editor it holds when it is destroyed, so the test must not delete this
  // one itself.
  effect->setEditor(editor);
  EXPECT_EQ(effect->getEditor(), editor);
  EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor);

  ERect* rect = nullptr;
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect, &editor->rect);
  EXPECT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 1);
  EXPECT_EQ(editor->openedWith, reinterpret_cast<void*>(0x1234));
  editor->openAnswer = false;
  EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0);
  dispatch(effEditIdle);
  dispatch(effEditClose);

  // The character arrives in index, the virtual key in value and the modifier bits as a float in
  // opt; the dispatcher gathers them into one VstKeyCode.
  EXPECT_EQ(dispatch(effEditKeyDown, 'q', VKEY_RETURN, nullptr, float(MODIFIER_SHIFT | MODIFIER_CONTROL)), 1);
  EXPECT_EQ(editor->lastKey.character, 'q');
  EXPECT_EQ(editor->lastKey.virt, VKEY_RETURN);
  EXPECT_EQ(editor->lastKey.modifier, MODIFIER_SHIFT | MODIFIER_CONTROL);
  // A modifier that is not a byte counts as none; the editor's "unused" answer is 0.
  EXPECT_EQ(dispatch(effEditKeyUp, 'w', 0, nullptr, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(editor->lastKey.modifier, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"editor idle", "editor close", "key down", "key up"}));

  // Detaching clears the flag but does not delete the editor, which is why the same pointer can be
  // attached again. Destroying the effect then deletes it.
  effect->setEditor(nullptr);
  EXPECT_EQ(e->flags & effFlagsHasEditor, 0);
  effect->setEditor(editor);
  delete effect;
  deleted = true;
  EXPECT_TRUE(editorDeleted);
}

TEST_F(AudioEffectTest, CloseClosesThenDeletesTheObject) {
  dispatch(effOpen);
  // After this call neither effect nor e may be used; only the flag and the log, which live
  // outside the object, are read.
  dispatch(effClose);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(events, (std::vector<std::string>{"open", "close", "deleted"}));
}

TEST_F(AudioEffectTest, TimeInfoAsksWithTheFilterMask) {
  VstTimeInfo info{};
  // The host returns the address of its time record as an integer, and an answer of 0 becomes a
  // null pointer.
  hostAnswers[audioMasterGetTime] = reinterpret_cast<VstIntPtr>(&info);
  EXPECT_EQ(effect->getTimeInfo(kVstTempoValid | kVstTimeSigValid), &info);
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].opcode, audioMasterGetTime);
  EXPECT_EQ(hostCalls[0].index, 0);
  // The mask is the union of the two flags, 0x400 for tempo and 0x2000 for time signature.
  EXPECT_EQ(hostCalls[0].value, 0x2400);
  hostAnswers[audioMasterGetTime] = 0;
  EXPECT_EQ(effect->getTimeInfo(kVstTempoValid), nullptr);
}

TEST_F(AudioEffectTest, HostQueriesWithoutAHostAnswerZero) {
  // With a null callback each request has to give its fallback without calling anything. For the
  // master version that is 1, not 0.
  TestEffect orphan(nullptr);
  EXPECT_EQ(orphan.getTimeInfo(kVstTempoValid), nullptr);
  EXPECT_FALSE(orphan.sendVstEventsToHost(nullptr));
  EXPECT_EQ(orphan.getMasterVersion(), 1);
  EXPECT_FALSE(orphan.updateDisplay());
  orphan.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);  // asks for MIDI of nobody
}

TEST_F(AudioEffectTest, SendEventsSucceedsOnlyWhenTheHostAnswersOne) {
  VstEvents list{};
  // Only an answer of exactly 1 counts as sent; 2 and -1 are failures although they are nonzero.
  const struct {
    VstIntPtr answer;
    bool sent;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    hostAnswers[audioMasterProcessEvents] = c.answer;
    EXPECT_EQ(effect->sendVstEventsToHost(&list), c.sent) << c.answer;
  }
  EXPECT_EQ(hostCalls.back().ptr, &list);
}

TEST_F(AudioEffectTest, AutomationSetsThenTellsTheHost) {
  // The effect's own parameter must be set and the host told, once each. 0.25 is exact in a float,
  // so the comparisons need no tolerance.
  effect->setParameterAutomated(1, 0.25f);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "setParameter 1 0.250000");
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].opcode, audioMasterAutomate);
  EXPECT_EQ(hostCalls[0].index, 1);
  EXPECT_EQ(hostCalls[0].opt, 0.25f);
}

TEST_F(AudioEffectTest, MasterVersionIsOneWhenTheHostAnswersZero) {
  // A host that answers 0 is reported as version 1, while a nonzero answer such as 2400 passes
  // through unchanged.
  EXPECT_EQ(effect->getMasterVersion(), 1);
  hostAnswers[audioMasterVersion] = 2400;
  EXPECT_EQ(effect->getMasterVersion(), 2400);
}

// The setters write fields and flag bits of the record without notifying the host, so the host log
// must stay empty to the end.
TEST_F(AudioEffectTest, SettersChangeTheRecordOnly) {
  effect->setNumInputs(4);
  effect->setNumOutputs(6);
  effect->setUniqueID(2);
  effect->setInitialDelay(64);
  effect->programsAreChunks(true);
  effect->canDoubleReplacing(true);
  EXPECT_EQ(e->numInputs, 4);
  EXPECT_EQ(e->numOutputs, 6);
  EXPECT_EQ(e->uniqueID, 2);
  EXPECT_EQ(e->initialDelay, 64);
  EXPECT_EQ(e->flags & (effFlagsProgramChunks | effFlagsCanDoubleReplacing),
            effFlagsProgramChunks | effFlagsCanDoubleReplacing);
  effect->programsAreChunks(false);
  EXPECT_EQ(e->flags & effFlagsProgramChunks, 0);
  EXPECT_TRUE(hostCalls.empty());
}

TEST(AudioEffectRecord, TrampolinesIgnoreARecordWithoutObject) {
  // A zeroed record has a null object pointer. The static entry points must notice that, as well
  // as a null record, before they use the object.
  AEffect stray{};
  EXPECT_EQ(AudioEffect::dispatchEffectClass(&stray, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(AudioEffect::dispatchEffectClass(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(AudioEffect::getParameterClass(&stray, 0), 0.0f);
  // There is nothing to compare here: the check is that 16 frames with null buffers return without
  // a crash.
  AudioEffect::processClassReplacing(&stray, nullptr, nullptr, 16);
}

}  // namespace
