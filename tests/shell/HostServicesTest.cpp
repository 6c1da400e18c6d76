/*
 * Checks the Trell_ functions that read or change a shell's settings or put a question to its
 * host. The fixture's scripted host logs each callback it receives in host.calls, so a test can
 * compare the returned value as well as the opcode, mask and pointer that reached the host.
 * Answers are scripted by setting fields of host before the call. SetUp empties the log once the
 * shell exists, so counts and positions start from the test's own calls.
 */
#include <cmath>
#include <cstring>

#include "ShellFixture.h"

namespace shelltest {
namespace {

class HostServicesTest : public ShellTest {
 protected:
  void SetUp() override {
    // The base replaces the global host and clears the journal, so it runs before Create makes a
    // shell that talks to that host.
    ShellTest::SetUp();
    Create(TrellCallbacks{});
    // Drops whatever creation logged; the exact call counts checked in the tests depend on it.
    host.calls.clear();
  }
  VstIntPtr lastTimeMask() const {
    // Searches from the newest call backwards, so the mask belongs to the latest time request; -1
    // means that none was logged.
    for (auto call = host.calls.rbegin(); call != host.calls.rend(); ++call) {
      if (call->opcode == audioMasterGetTime) return call->value;
    }
    return -1;
  }
};

TEST_F(HostServicesTest, EveryFunctionAnswersZeroForANullShell) {
  // These start with recognisable values so that the checks on text and a can show that a null
  // shell leaves the caller's outputs alone.
  char text[8] = "keep";
  double a = 5.0, b = 6.0, c = 7.0;
  EXPECT_EQ(Trell_GetAEffect(nullptr), nullptr);
  EXPECT_EQ(Trell_GetEffect(nullptr), nullptr);
  EXPECT_EQ(Trell_GetNumInputs(nullptr), 0);
  EXPECT_EQ(Trell_GetNumOutputs(nullptr), 0);
  EXPECT_EQ(Trell_SetNumInputs(nullptr, 2), 0);
  EXPECT_EQ(Trell_SetNumOutputs(nullptr, 2), 0);
  EXPECT_EQ(Trell_SetUniqueID(nullptr, 2), 0);
  EXPECT_EQ(Trell_SetProgramsAreChunks(nullptr, true), 0);
  EXPECT_EQ(Trell_SetIsSynth(nullptr, true), 0);
  EXPECT_EQ(Trell_SetInitialDelay(nullptr, 3), 0);
  EXPECT_EQ(Trell_GetSampleRate(nullptr), 0.0);
  EXPECT_EQ(Trell_GetBlockSize(nullptr), 0);
  EXPECT_EQ(Trell_UpdateDisplay(nullptr), 0);
  EXPECT_EQ(Trell_SetParameterAutomated(nullptr, 0, 0.5), 0);
  EXPECT_EQ(Trell_GetHostLanguage(nullptr), 0);
  EXPECT_EQ(Trell_GetHostProductString(nullptr, text), 0);
  EXPECT_EQ(Trell_GetHostVendorString(nullptr, text), 0);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(Trell_GetHostVendorVersion(nullptr), 0);
  EXPECT_EQ(Trell_GetMasterVersion(nullptr), 0);
  EXPECT_EQ(Trell_GetCurrentUniqueId(nullptr), 0);
  EXPECT_EQ(Trell_MasterIdle(nullptr), 0);
  EXPECT_EQ(Trell_GetTempo(nullptr), 0.0);
  EXPECT_EQ(Trell_IsRecording(nullptr), 0);
  EXPECT_EQ(Trell_IsPlaying(nullptr), 0);
  EXPECT_EQ(Trell_GetPpqPos(nullptr), 0.0);
  EXPECT_EQ(Trell_GetBarStartPos(nullptr), 0.0);
  EXPECT_EQ(Trell_GetTimeSignature(nullptr, &a, &b, &c), 0);
  EXPECT_EQ(a, 5.0);
  // Without a shell there is no host to ask, so the log must still be empty after all the calls
  // above.
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(HostServicesTest, WithoutTimeInfoTheAnswersAreZeroAndOutputsUntouched) {
  double tempo = 99.0, numerator = 3.0, denominator = 4.0;
  EXPECT_EQ(Trell_GetTempo(shell), 0.0);
  EXPECT_EQ(Trell_GetPpqPos(shell), 0.0);
  EXPECT_EQ(Trell_GetBarStartPos(shell), 0.0);
  EXPECT_EQ(Trell_IsPlaying(shell), 0);
  EXPECT_EQ(Trell_IsRecording(shell), 0);
  EXPECT_EQ(Trell_GetTimeSignature(shell, &tempo, &numerator, &denominator), 0);
  EXPECT_EQ(tempo, 99.0);
  EXPECT_EQ(numerator, 3.0);
  EXPECT_EQ(denominator, 4.0);
  // Five single-value queries and one time signature query make six requests: each function asks
  // the host afresh, even after a null answer.
  EXPECT_EQ(host.count(audioMasterGetTime), 6u);
}

TEST_F(HostServicesTest, TimeInfoFieldsAreReadWithTheirFilterMasks) {
  VstTimeInfo info{};
  info.tempo = 120.0;
  info.ppqPos = 33.5;
  info.barStartPos = 32.0;
  info.timeSigNumerator = 7;
  info.timeSigDenominator = 8;
  info.flags = kVstTransportPlaying | kVstTransportRecording;  // no validity bits: read anyway
  // The host hands out this pointer itself, so later edits to info are seen by the next query
  // without setting it again.
  host.timeInfo = &info;

  EXPECT_EQ(Trell_GetTempo(shell), 120.0);
  EXPECT_EQ(lastTimeMask(), 0x400);
  EXPECT_EQ(Trell_IsRecording(shell), 1);
  EXPECT_EQ(lastTimeMask(), 8);
  EXPECT_EQ(Trell_IsPlaying(shell), 1);
  EXPECT_EQ(lastTimeMask(), 2);
  EXPECT_EQ(Trell_GetPpqPos(shell), 33.5);
  EXPECT_EQ(lastTimeMask(), 0x200);
  EXPECT_EQ(Trell_GetBarStartPos(shell), 32.0);
  EXPECT_EQ(lastTimeMask(), 0x800);
  double tempo = 0.0, numerator = 0.0, denominator = 0.0;
  EXPECT_EQ(Trell_GetTimeSignature(shell, &tempo, &numerator, &denominator), 1);
  // One request serves all three outputs: 0x2400 is the 0x400 seen for the tempo query combined
  // with 0x2000.
  EXPECT_EQ(lastTimeMask(), 0x2400);
  EXPECT_EQ(tempo, 120.0);
  EXPECT_EQ(numerator, 7.0);
  EXPECT_EQ(denominator, 8.0);
  // Null outputs are accepted: the call still returns 1 and still asks the host, which brings the
  // total to five single queries plus two.
  EXPECT_EQ(Trell_GetTimeSignature(shell, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(host.count(audioMasterGetTime), 7u);

  // Leaving just the other flag set shows that each query tests its own bit and not merely that
  // flags is nonzero.
  info.flags = kVstTransportRecording;
  EXPECT_EQ(Trell_IsPlaying(shell), 0);
  info.flags = kVstTransportPlaying;
  EXPECT_EQ(Trell_IsRecording(shell), 0);
}

TEST_F(HostServicesTest, ConfigurationChangesTheRecordAndTellsTheHostNothing) {
  EXPECT_EQ(Trell_SetNumInputs(shell, 5), 1);
  EXPECT_EQ(Trell_SetNumOutputs(shell, 6), 1);
  EXPECT_EQ(Trell_SetUniqueID(shell, 2), 1);
  EXPECT_EQ(Trell_SetInitialDelay(shell, 128), 1);
  EXPECT_EQ(Trell_SetIsSynth(shell, true), 1);
  EXPECT_EQ(Trell_SetProgramsAreChunks(shell, true), 1);
  const AEffect* e = Trell_GetAEffect(shell);
  // The record is changed in place, so e stays valid and shows the later setter calls too.
  EXPECT_EQ(e, shell->getAeffect());
  EXPECT_EQ(Trell_GetNumInputs(shell), 5);
  EXPECT_EQ(Trell_GetNumOutputs(shell), 6);
  EXPECT_EQ(e->uniqueID, 2);
  EXPECT_EQ(e->initialDelay, 128);
  EXPECT_EQ(e->flags & (effFlagsIsSynth | effFlagsProgramChunks), effFlagsIsSynth | effFlagsProgramChunks);
  // The category follows the synth flag, so it has to be asked for before the flag is cleared
  // below.
  EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategSynth);
  EXPECT_EQ(Trell_SetIsSynth(shell, false), 1);
  EXPECT_EQ(Trell_SetProgramsAreChunks(shell, false), 1);
  EXPECT_EQ(e->flags & (effFlagsIsSynth | effFlagsProgramChunks), 0);
  EXPECT_EQ(host.count(audioMasterIOChanged), 0u);
  // Any logged call fails the test, and the message names its opcode.
  for (const HostCall& call : host.calls) ADD_FAILURE() << "host told opcode " << call.opcode;
}

TEST_F(HostServicesTest, SampleRateAndBlockSizeKeepTheirDefaultsUntilTheHostSetsThem) {
  EXPECT_EQ(Trell_GetSampleRate(shell), 44100.0);
  EXPECT_EQ(Trell_GetBlockSize(shell), 1024);
  // The rate travels in the float argument and the block size in value. 48000 is exact as a float,
  // so comparing it with a double needs no tolerance.
  Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  Dispatch(effSetBlockSize, 0, 64);
  EXPECT_EQ(Trell_GetSampleRate(shell), 48000.0);
  EXPECT_EQ(Trell_GetBlockSize(shell), 64);
}

TEST_F(HostServicesTest, HostQueriesPassTheHostsAnswers) {
  EXPECT_EQ(Trell_GetMasterVersion(shell), 2400);
  // A host version of 0 is reported as 1 instead of being passed through.
  host.version = 0;
  EXPECT_EQ(Trell_GetMasterVersion(shell), 1);
  EXPECT_EQ(Trell_UpdateDisplay(shell), 0);
  char text[65] = "untouched";
  EXPECT_EQ(Trell_GetHostVendorString(shell, text), 0);
  host.otherAnswer = 1;
  EXPECT_EQ(Trell_UpdateDisplay(shell), 1);
  EXPECT_EQ(Trell_GetHostProductString(shell, text), 1);
  EXPECT_EQ(Trell_GetHostVendorString(shell, text), 1);
  // The host received the caller's own buffer, not an intermediate one.
  EXPECT_EQ(host.calls.back().ptr, text);
  // 3 tells a number that is passed through from a plain yes or no answer; Trell_MasterIdle still
  // returns 1 for it.
  host.otherAnswer = 3;
  EXPECT_EQ(Trell_GetHostLanguage(shell), 3);
  EXPECT_EQ(Trell_GetHostVendorVersion(shell), 3);
  EXPECT_EQ(Trell_GetCurrentUniqueId(shell), 3);
  EXPECT_EQ(Trell_MasterIdle(shell), 1);
  // Lists the opcodes in the order of the calls above, so a query added or moved there needs the
  // same change here.
  const VstInt32 expected[] = {audioMasterVersion,          audioMasterVersion,         audioMasterUpdateDisplay,
                               audioMasterGetVendorString,  audioMasterUpdateDisplay,   audioMasterGetProductString,
                               audioMasterGetVendorString,  audioMasterGetLanguage,     audioMasterGetVendorVersion,
                               audioMasterCurrentId,        audioMasterIdle};
  // This must stop the test on a mismatch, because the loop indexes expected by the size of the
  // log.
  ASSERT_EQ(host.calls.size(), sizeof expected / sizeof expected[0]);
  for (std::size_t i = 0; i < host.calls.size(); ++i) {
    EXPECT_EQ(host.calls[i].opcode, expected[i]) << i;
    EXPECT_EQ(host.calls[i].effect, shell->getAeffect()) << i;
  }
}

TEST_F(HostServicesTest, AutomationRunsTheHandlerThenTellsTheHost) {
  // Create overwrites the shell pointer, so the shell made by SetUp has to be deleted first.
  delete shell;
  shell = nullptr;
  journal.clear();
  Create(recordingTable);
  // Both logs are emptied again so that entries from creation don't count as automation.
  journal.clear();
  host.calls.clear();
  EXPECT_EQ(Trell_SetParameterAutomated(shell, 3, 0.1), 1);
  ASSERT_EQ(journal.size(), 1u);
  // rfind with position 0 is a prefix test; the printed value after the index is left out of the
  // comparison.
  EXPECT_EQ(journal[0].rfind("OnSetParameter 3 ", 0), 0u);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].opcode, audioMasterAutomate);
  EXPECT_EQ(host.calls[0].index, 3);
  // The double 0.1 reaches the host narrowed to float, hence the comparison with 0.1f.
  EXPECT_EQ(host.calls[0].opt, 0.1f);
}

}  // namespace
}  // namespace shelltest
