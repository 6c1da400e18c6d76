/*
 * Checks the shell between a plug-in host and a table of callbacks. A fake host answers and
 * records the shell's calls, Dispatch sends opcodes as a host would, and the recording table's
 * handlers write their names and arguments to a shared journal. A test creates the shell, clears
 * the journal if creation is of no interest, sends requests and compares the journal or the
 * returned values. The shell has to exist before anything is dispatched, and after effClose its
 * pointer is dead.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using Journal = std::vector<std::string>;

TEST_F(ShellTest, HostAnsweringVersionZeroGetsNoShell) {
  host.version = 0;
  EXPECT_EQ(Trell_Create(nullptr, &recordingTable, &HostCallback, 1, 0), nullptr);
  EXPECT_TRUE(journal.empty());  // OnCreate never ran
  // The host is asked for its version first and nothing else follows. The effect pointer in that
  // call is null because there is no shell yet.
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].opcode, audioMasterVersion);
  EXPECT_EQ(host.calls[0].effect, nullptr);
  EXPECT_EQ(Trell_Create(nullptr, &recordingTable, nullptr, 1, 0), nullptr);
}

TEST_F(ShellTest, CreationPreparesTheShellBeforeOnCreate) {
  // A static, because the callback is a lambda without captures and has no other way to hand the
  // pointer out.
  static CTrell* seen = nullptr;
  TrellCallbacks table{};
  table.OnCreate = [](CTrell* created) {
    seen = created;
    // The checks inside the callback prove that the MIDI ring and the processing flags are ready
    // before OnCreate may use them.
    EXPECT_EQ(created->midiRing.size(), 1000u);
    EXPECT_EQ(created->getAeffect()->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing);
    Trell_SetNumInputs(created, 2);
    Trell_SetNumOutputs(created, 2);
    Trell_SetUniqueID(created, 2);
    Trell_SetProgramsAreChunks(created, true);
  };
  Create(table);
  EXPECT_EQ(seen, shell);
  EXPECT_EQ(Trell_GetEffect(shell), reinterpret_cast<void*>(0x5EED));
  EXPECT_EQ(shell->drawContext, nullptr);
  EXPECT_TRUE(shell->fontCache.empty());
  EXPECT_EQ(shell->midiReadIndex, 0);
  EXPECT_EQ(shell->midiWriteIndex, 0);
  const VstMidiEvent zero{};
  // The ring starts out zeroed, so no slot holds leftover bytes that could pass for an event.
  for (const VstMidiEvent& entry : shell->midiRing) {
    ASSERT_EQ(std::memcmp(&entry, &zero, sizeof entry), 0);
  }
  // With the editor registered, the host sees what a finished instance shows.
  shell->setEditor(new AEffEditor(shell));
  const AEffect* e = Trell_GetAEffect(shell);
  // The sum of four flags: 0x1000 and 0x10 for the two processing calls set at creation, 0x20 for
  // program chunks set in OnCreate and 0x1 for the editor.
  EXPECT_EQ(e->flags, 0x1031);
  EXPECT_EQ(e->numPrograms, 1);
  EXPECT_EQ(e->numParams, 0);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->uniqueID, 2);
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategUnknown);
  EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
}

TEST_F(ShellTest, TableIsCopiedSoTheCallersMayChangeAfterwards) {
  TrellCallbacks table = recordingTable;
  Create(table);
  // If the shell kept a pointer to the caller's table, OnOpen would now be null and the journal
  // would lack its entry.
  std::memset(&table, 0, sizeof table);
  Dispatch(effOpen);
  EXPECT_EQ(journal, (Journal{"OnCreate", "OnOpen"}));
}

TEST_F(ShellTest, EveryRequestReachesItsHandler) {
  Create(recordingTable);
  journal.clear();
  char text[256] = {};
  float in = 1.5f, out = 0.0f;
  float* ins[] = {&in};
  float* outs[] = {&out};
  double din = 2.5, dout = 0.0;
  double* dins[] = {&din};
  double* douts[] = {&dout};
  void* chunk = nullptr;
  char programName[] = "renamed";

  Dispatch(effOpen);
  // One opcode serves two handlers: value 1 runs OnResume and value 0 runs OnSuspend.
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effMainsChanged, 0, 0);
  Dispatch(effClose + 100);  // nobody handles it
  Dispatch(effGetProgramName, 0, 0, text);
  EXPECT_STREQ(text, "program");
  Dispatch(effSetProgramName, 0, 0, programName);
  // The opcode's index is 3 and its value 4, but the handler gets the value first, hence "4 3" in
  // the journal.
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 3, 4, text), 1);
  EXPECT_STREQ(text, "indexed");
  Dispatch(effGetParamName, 1, 0, text);
  EXPECT_STREQ(text, "name");
  Dispatch(effGetParamLabel, 1, 0, text);
  EXPECT_STREQ(text, "label");
  Dispatch(effGetParamDisplay, 1, 0, text);
  EXPECT_STREQ(text, "display");
  EXPECT_EQ(Dispatch(effGetEffectName, 0, 0, text), 1);
  EXPECT_STREQ(text, "effect");
  EXPECT_EQ(Dispatch(effGetVendorString, 0, 0, text), 1);
  EXPECT_STREQ(text, "vendor");
  EXPECT_EQ(Dispatch(effGetProductString, 0, 0, text), 1);
  EXPECT_STREQ(text, "product");
  EXPECT_EQ(Dispatch(effGetVendorVersion), 7);
  // The handler's byte count becomes the host's return value, while the data goes out through the
  // pointer.
  EXPECT_EQ(Dispatch(effGetChunk, 1, 0, &chunk), 12);
  EXPECT_NE(chunk, nullptr);
  EXPECT_EQ(Dispatch(effSetChunk, 0, 12, chunk), 1);
  AEffect* e = Trell_GetAEffect(shell);
  e->processReplacing(e, ins, outs, 1);
  EXPECT_EQ(out, 3.0f);
  e->processDoubleReplacing(e, dins, douts, 1);
  EXPECT_EQ(dout, 5.0);
  Dispatch(effClose);
  // effClose has deleted the shell, as OnDestroy in the journal shows, so the pointer is cleared
  // to prevent a second delete.
  shell = nullptr;

  EXPECT_EQ(journal, (Journal{"OnOpen", "OnResume", "OnSuspend", "OnGetProgramName", "OnSetProgramName renamed",
                              "OnGetProgramNameIndexed 4 3", "OnGetParameterName 1", "OnGetParameterLabel 1",
                              "OnGetParameterDisplay 1", "OnGetEffectName", "OnGetVendorString",
                              "OnGetProductString", "OnGetVendorVersion", "OnGetChunk 1", "OnSetChunk 12 0",
                              "OnProcessReplacing 1", "OnProcessDoubleReplacing 1", "OnClose", "OnDestroy"}));
}

TEST_F(ShellTest, ParametersConvertBetweenFloatAndDouble) {
  Create(recordingTable);
  journal.clear();
  AEffect* e = Trell_GetAEffect(shell);
  e->setParameter(e, 2, 0.3f);
  // The float nearest 0.3, widened: not the double 0.3.
  std::ostringstream widened;
  // Seventeen digits identify a double exactly, enough to tell the widened 0.3f, about
  // 0.30000001192, from 0.3.
  widened.precision(17);
  widened << static_cast<double>(0.3f);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0], "OnSetParameter 2 " + widened.str());
  EXPECT_NE(static_cast<double>(0.3f), 0.3);
  EXPECT_EQ(e->getParameter(e, 2), 0.3f);  // the handler's 0.3 narrowed
}

TEST_F(ShellTest, ParameterValuesBeyondSinglePrecisionReachTheHostAsInfinities) {
  static double answer = 0.0;
  TrellCallbacks table{};
  table.OnGetParameter = [](CTrell*, int) { return answer; };
  Create(table);
  AEffect* e = Trell_GetAEffect(shell);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double handler;
    float host;
  } cases[] = {{1e300, std::numeric_limits<float>::infinity()},
               {-1e300, -std::numeric_limits<float>::infinity()},
               {inf, std::numeric_limits<float>::infinity()},
               {-0.0, -0.0f},
               {1e-300, 0.0f}};
  for (const auto& c : cases) {
    answer = c.handler;
    const float got = e->getParameter(e, 0);
    EXPECT_EQ(got, c.host) << c.handler;
    // 0.0f and -0.0f compare equal, so only the sign bit shows that the sign of zero survives the
    // narrowing.
    EXPECT_EQ(std::signbit(got), std::signbit(c.host)) << c.handler;
  }
  answer = std::numeric_limits<double>::quiet_NaN();
  // NaN equals nothing, itself included, so it cannot be a row of the table above.
  EXPECT_TRUE(std::isnan(e->getParameter(e, 0)));
}

TEST_F(ShellTest, EmptyTableAnswersZeroAndLeavesBuffersAlone) {
  Create(TrellCallbacks{});
  AEffect* e = Trell_GetAEffect(shell);
  const VstInt32 textOpcodes[] = {effGetProgramName, effGetParamLabel,    effGetParamDisplay,
                                  effGetParamName,   effGetEffectName,    effGetVendorString,
                                  effGetProductString, effGetProgramNameIndexed};
  for (VstInt32 opcode : textOpcodes) {
    char text[64];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(Dispatch(opcode, 0, 0, text), 0) << opcode;
    // All 64 bytes are compared, so even a single terminating zero written without a handler would
    // fail here.
    EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x')) << opcode;
  }
  void* chunk = reinterpret_cast<void*>(0x77);
  EXPECT_EQ(Dispatch(effGetChunk, 0, 0, &chunk), 0);
  // The caller's pointer keeps its old value when there is no chunk, so a host must look at the
  // returned size first.
  EXPECT_EQ(chunk, reinterpret_cast<void*>(0x77));
  char bytes[4] = {};
  EXPECT_EQ(Dispatch(effSetChunk, 0, 4, bytes), 0);
  EXPECT_EQ(Dispatch(effGetVendorVersion), 0);
  EXPECT_EQ(e->getParameter(e, 0), 0.0f);
  // Nothing to compare: the call only has to return with no handler in the table.
  e->setParameter(e, 0, 1.0f);
  float in = 1.0f, out = -7.0f;
  float* ins[] = {&in};
  float* outs[] = {&out};
  e->processReplacing(e, ins, outs, 1);
  EXPECT_EQ(out, -7.0f);
  double din = 1.0, dout = -7.0;
  double* dins[] = {&din};
  double* douts[] = {&dout};
  e->processDoubleReplacing(e, dins, douts, 1);
  EXPECT_EQ(dout, -7.0);
  Dispatch(effOpen);
  Dispatch(effMainsChanged, 0, 1);
  char midi[] = "receiveVstMidiEvent";
  // The shell answers this itself, and likewise accepts an empty event list below, without a
  // handler.
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, midi), 1);
  VstEvents list{};
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
}

TEST_F(ShellTest, CanDoAnswersYesOnlyToReceivingMidi) {
  Create(TrellCallbacks{});
  const struct {
    const char* text;
    VstIntPtr answer;
  } cases[] = {{"receiveVstMidiEvent", 1},  {"receivevstmidievent", -1}, {"ReceiveVstMidiEvent", -1},
               {"receiveVstMidiEvent ", -1}, {"receiveVstMidiEven", -1},  {"sendVstMidiEvent", -1},
               {"", -1},                     {"receiveVstEvents", -1},    {"bypass", -1}};
  for (const auto& c : cases) {
    // A writable copy with its terminating zero, because Dispatch takes a pointer to non-const
    // data. The text must match exactly, including case and length.
    std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, text.data()), c.answer) << '"' << c.text << '"';
  }
}

TEST_F(ShellTest, ResumeAsksForMidiBeforeOnResume) {
  static std::size_t wantMidiBeforeResume = 0;
  TrellCallbacks table{};
  // Counts at the moment OnResume runs, so a request made only afterwards would leave the count
  // one short.
  table.OnResume = [](CTrell*) { wantMidiBeforeResume = host.count(audioMasterWantMidi); };
  Create(table);
  Dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(wantMidiBeforeResume, 1u);
  Dispatch(effMainsChanged, 0, 1);
  // The request is repeated on each resume, not made once per shell.
  EXPECT_EQ(wantMidiBeforeResume, 2u);
  for (const HostCall& call : host.calls) {
    if (call.opcode == audioMasterWantMidi) {
      EXPECT_EQ(call.value, 1);
    }
  }
}

// Records when it is deleted, to check the order of teardown.
class JournalFont : public VSTGUI::CFontDesc {
 public:
  explicit JournalFont(const char* family) : CFontDesc(family) {}
  // The base class is destroyed after this body, so the name can still be read here.
  ~JournalFont() override { journal.push_back(std::string("font ") + getName()); }
};

class JournalEditor : public AEffEditor {
 public:
  explicit JournalEditor(AudioEffect* owner) : AEffEditor(owner) {}
  ~JournalEditor() override { journal.push_back("editor"); }
};

TEST_F(ShellTest, TeardownReleasesFontsThenDestroysTheEffectThenTheEditor) {
  Create(recordingTable);
  auto* shared = new JournalFont("shared");
  // Raises the count to 2: one reference for the cache and one for this test.
  shared->remember();  // someone else holds it too
  shell->fontCache = {new JournalFont("a"), new JournalFont("b"), shared};
  shell->setEditor(new JournalEditor(shell));
  journal.clear();
  delete shell;
  shell = nullptr;
  // "font shared" is absent because its count only fell to 1. The fonts go before OnDestroy, while
  // the effect still exists, and the editor goes last.
  EXPECT_EQ(journal, (Journal{"font a", "font b", "OnDestroy", "editor"}));
  EXPECT_EQ(shared->getNbReference(), 1);  // exactly one reference dropped
  // Drops the test's own reference, which deletes the font; its journal entry comes too late for
  // the comparison above.
  shared->forget();
}

}  // namespace
}  // namespace shelltest
