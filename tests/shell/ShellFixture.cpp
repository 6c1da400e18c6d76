/*
 * Implements the scripted host, the recording handlers and the fixture that the shell tests share.
 * A test sends an opcode through the shell's AEffect; handlers in recordingTable add a line to
 * journal, while calls from the shell to its host arrive in HostCallback, which logs them in host
 * and returns the scripted answer. Both logs are globals that plain callback functions can reach,
 * so SetUp has to reset them before each test.
 */
#include "ShellFixture.h"

#include <cstring>
#include <sstream>

namespace shelltest {

ScriptedHost host;
std::vector<std::string> journal;

std::size_t ScriptedHost::count(VstInt32 opcode) const {
  std::size_t n = 0;
  for (const HostCall& call : calls) n += call.opcode == opcode ? 1 : 0;
  return n;
}

VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  // Logged before the switch, so opcodes without a case of their own are counted too.
  host.calls.push_back({effect, opcode, index, value, ptr, opt});
  switch (opcode) {
    case audioMasterVersion:
      return host.version;
    case audioMasterGetTime:
      // The pointer travels as an integer; a null timeInfo becomes 0, the answer for no time
      // information.
      return reinterpret_cast<VstIntPtr>(host.timeInfo);
    case audioMasterProcessEvents: {
      const VstEvents* list = static_cast<const VstEvents*>(ptr);
      host.sentListSizes.push_back(list->numEvents);
      // Read even when numEvents is 1, so a sender must provide room for two pointers.
      host.sentSecondPointers.push_back(list->events[1]);
      const VstEvent* event = list->events[0];
      // The type field decides which full structure lies behind the pointer. The event is copied
      // because the sender's list may be gone after the call.
      if (event->type == kVstMidiType) host.sentMidi.push_back(*reinterpret_cast<const VstMidiEvent*>(event));
      if (event->type == kVstSysExType) {
        // A shallow copy: sysexDump still points into the sender's buffer.
        host.sentSysEx.push_back(*reinterpret_cast<const VstMidiSysexEvent*>(event));
      }
      return host.eventsAnswer;
    }
    default:
      return host.otherAnswer;
  }
}

namespace {

// Integers and bools convert to double, so 3 prints as "3" and true as "1". Seventeen digits keep
// different doubles apart: 0.1 prints as 0.10000000000000001, while a value that passed through
// float would look different.
std::string Args(double a) {
  std::ostringstream text;
  text.precision(17);
  text << a;
  return text.str();
}

void Note(const std::string& entry) { journal.push_back(entry); }

}  // namespace

// The entries are matched to slots by position, so they must follow the order of the members in
// TrellCallbacks. Swapping two with the same signature, such as OnSuspend and OnResume, would
// compile and record the wrong name.
TrellCallbacks recordingTable = {
    [](CTrell*) { Note("OnCreate"); },
    [](CTrell*) { Note("OnDestroy"); },
    [](CTrell*) { Note("OnOpen"); },
    [](CTrell*) { Note("OnSuspend"); },
    [](CTrell*) { Note("OnResume"); },
    [](CTrell*) { Note("OnEditorIdle"); },
    [](CTrell*) { Note("OnClose"); },
    [](CTrell*, double w, double h) { Note("OnDraw " + Args(w) + " " + Args(h)); },
    [](CTrell*, double x, double y, int b) { Note("OnMouseDown " + Args(x) + " " + Args(y) + " " + Args(b)); },
    [](CTrell*, double x, double y, int b) { Note("OnMouseUp " + Args(x) + " " + Args(y) + " " + Args(b)); },
    [](CTrell*, double x, double y, int b) { Note("OnMouseMoved " + Args(x) + " " + Args(y) + " " + Args(b)); },
    [](CTrell*, int c, int m, int v) { Note("OnKeyDown " + Args(c) + " " + Args(m) + " " + Args(v)); },
    [](CTrell*, int c, int m, int v) { Note("OnKeyUp " + Args(c) + " " + Args(m) + " " + Args(v)); },
    [](CTrell*) {
      Note("OnGetVendorVersion");
      return 7;
    },
    [](CTrell*, char* text) {
      Note("OnGetVendorString");
      std::strcpy(text, "vendor");
      return true;
    },
    [](CTrell*, char* text) {
      Note("OnGetProductString");
      std::strcpy(text, "product");
      return true;
    },
    [](CTrell*, char* name) {
      Note("OnGetEffectName");
      std::strcpy(name, "effect");
      return true;
    },
    [](CTrell*, char* name) {
      Note("OnGetProgramName");
      std::strcpy(name, "program");
    },
    [](CTrell*, char* name) { Note(std::string("OnSetProgramName ") + name); },
    [](CTrell*, int category, int index, char* text) {
      Note("OnGetProgramNameIndexed " + Args(category) + " " + Args(index));
      std::strcpy(text, "indexed");
      return true;
    },
    [](CTrell*, int index) {
      Note("OnGetParameter " + Args(index));
      return 0.3;
    },
    [](CTrell*, int index, double value) { Note("OnSetParameter " + Args(index) + " " + Args(value)); },
    [](CTrell*, int index, char* text) {
      Note("OnGetParameterName " + Args(index));
      std::strcpy(text, "name");
    },
    [](CTrell*, int index, char* text) {
      Note("OnGetParameterLabel " + Args(index));
      std::strcpy(text, "label");
    },
    [](CTrell*, int index, char* text) {
      Note("OnGetParameterDisplay " + Args(index));
      std::strcpy(text, "display");
    },
    [](CTrell*, float** in, float** out, int frames) {
      Note("OnProcessReplacing " + Args(frames));
      // Touches only the first sample of the first channel, so a caller must supply at least one
      // input, one output and one frame.
      out[0][0] = in[0][0] * 2.0f;
    },
    [](CTrell*, double** in, double** out, int frames) {
      Note("OnProcessDoubleReplacing " + Args(frames));
      out[0][0] = in[0][0] * 2.0;
    },
    [](CTrell*, void** data, bool isPreset) {
      // Static, so the pointer handed out stays valid after the handler returns; its size matches
      // the 12 returned.
      static char chunk[12];
      Note("OnGetChunk " + Args(isPreset));
      *data = chunk;
      return 12;
    },
    [](CTrell*, void*, int size, bool isPreset) {
      Note("OnSetChunk " + Args(size) + " " + Args(isPreset));
      return 1;
    },
};

void ShellTest::SetUp() {
  host = ScriptedHost();
  journal.clear();
}

void ShellTest::TearDown() {
  // Deleting null does nothing, so a test that has no shell at its end is fine.
  delete shell;
  shell = nullptr;
}

CTrell* ShellTest::Create(const TrellCallbacks& table) {
  // The first argument is not the address of an object and must not be dereferenced. The old
  // pointer is overwritten, so a test that calls Create again deletes its shell first.
  shell = Trell_Create(reinterpret_cast<void*>(0x5EED), &table, &HostCallback, 1, 0);
  // An ASSERT macro needs a function returning void, so a failure is recorded here and the null
  // still reaches the caller.
  EXPECT_NE(shell, nullptr);
  return shell;
}

VstIntPtr ShellTest::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Needs a shell: for null, Trell_GetAEffect returns null and the next line would dereference it.
  AEffect* e = Trell_GetAEffect(shell);
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

}  // namespace shelltest
