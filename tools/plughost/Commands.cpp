/*
 * Turns a command line into one run of the test host and an exit status. RunCommandLine handles
 * help, finds the command in a table and lets Parse sort the remaining words into file names and
 * options by that table's rules; the command's own function then checks the values and does the
 * work. Each function checks names and options before it loads the plug-in, so a bad command line
 * is refused without running any of its code. Results go to one stream, errors and the progress
 * bar to the other.
 */
#include "tools/plughost/Commands.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <sstream>
#include <utility>

#include "tools/plughost/EditorSnapshot.h"
#include "tools/plughost/EditorWindow.h"
#include "tools/plughost/FileHelpers.h"
#include "tools/plughost/PlugHost.h"
#include "tools/plughost/ProcessingEngine.h"
#include "tools/plughost/SoundFiles.h"
#include "tools/plughost/TestSignal.h"
#include "tools/plughost/WaveformPlot.h"

namespace plughost {

namespace {

// The limits, defaults and formats named here are repeated by hand from the code below, such as
// 512 frames and 5 seconds in Process; a change there needs one here.
const char kUsage[] =
    "plughost - a VST 2.4 test host\n"
    "\n"
    "usage:\n"
    "  plughost info PLUGIN\n"
    "  plughost process PLUGIN [IN] OUT [--block N] [--double] [--rate HZ] [--seconds S]\n"
    "                   [--tempo BPM] [--time-signature N/D] [--playing] [--plot PICTURE.png]\n"
    "  plughost state PLUGIN [--load FILE] [--save FILE] [--preset]\n"
    "  plughost editor PLUGIN --snapshot OUT.png\n"
    "  plughost --help\n"
    "\n"
    "info     prints the plug-in's identity, flags, inputs and outputs, programs\n"
    "         (the current one marked), parameters, editor size and capabilities.\n"
    "process  runs IN (any sound file libsndfile reads, at its own rate) through\n"
    "         the plug-in, or the built-in test signal when no input is given, and\n"
    "         writes OUT, one channel per plug-in output, in the format its name\n"
    "         ends in: .wav (32-bit float), .flac (24-bit), .aiff or .aif (32-bit\n"
    "         float) or .ogg (Vorbis); other names are refused.\n"
    "         The built-in signal: a quiet tone, a loud one while a DC offset fades\n"
    "         in, silence, then a tone of medium level.\n"
    "         Channels are not mapped: an input whose channel count differs from the\n"
    "         plug-in's number of inputs is refused.\n"
    "         OUT is written to a temporary file beside it and renamed when\n"
    "         complete; it may not be the input file or the plug-in file.\n"
    "           --block N             frames per processing call (default 512)\n"
    "           --double              process in double precision\n"
    "           --rate HZ             sample rate of the built-in signal (default\n"
    "                                 44100); refused with IN, which keeps its own\n"
    "           --seconds S           length of the built-in signal (default 5);\n"
    "                                 refused with IN\n"
    "           --tempo BPM           tempo of the host's transport (default 120)\n"
    "           --time-signature N/D  its time signature (default 4/4)\n"
    "           --playing             the transport runs, its position moving on\n"
    "                                 block by block (otherwise it stands at 0)\n"
    "           --plot PICTURE.png    also draws the input and the output, every\n"
    "                                 channel, the whole length, as a PNG\n"
    "         The plug-in gets the transport whenever it asks for the time, with\n"
    "         the validity flags of what it asks for. Prints the real-time factor\n"
    "         (audio duration / processing time) at the end; draws a progress bar\n"
    "         while it runs when stderr is a terminal.\n"
    "state    --load FILE   hands the bytes of FILE to the plug-in as its state chunk\n"
    "         --save FILE   writes the plug-in's state chunk to FILE (after --load;\n"
    "                       not the loaded file or the plug-in file)\n"
    "         --preset      the program chunk instead of the bank chunk\n"
    "         With neither, prints the size of the state chunk.\n"
    "editor   --snapshot OUT.png  opens the editor in a window on the current X\n"
    "         display (under xvfb-run where there is no screen), idles it at 25 Hz\n"
    "         until it has painted, writes what the window shows to OUT.png as PNG\n"
    "         and closes the editor.\n"
    "\n"
    "Options may also be written --name=value; -- ends the options.\n"
    "exit status: 0 done, 1 failed, 2 bad usage; the reason is one line on stderr.\n";

// What a command takes: its words (the plug-in first) and its options.
struct OptionSpec {
  // Written with its dashes, since Parse compares it with the whole word before any '='.
  const char* name;
  // Decides whether Parse takes the following word as the option's value.
  bool takesValue;
};

// The limits on words count the plug-in but not the command's own name: process takes 2 or 3, that
// is PLUGIN OUT or PLUGIN IN OUT.
struct CommandSpec {
  const char* name;
  const char* synopsis;
  std::size_t minWords;
  std::size_t maxWords;
  std::vector<OptionSpec> options;
};

// A new command needs an entry here and a branch in RunCommandLine, where whatever is not matched
// by name ends up in Editor.
const CommandSpec kCommands[] = {
    {"info", "plughost info PLUGIN", 1, 1, {}},
    {"process",
     "plughost process PLUGIN [IN] OUT [options]",
     2,
     3,
     {{"--block", true},
      {"--double", false},
      {"--rate", true},
      {"--seconds", true},
      {"--tempo", true},
      {"--time-signature", true},
      {"--playing", false},
      {"--plot", true}}},
    {"state", "plughost state PLUGIN [--load FILE] [--save FILE] [--preset]", 1, 1,
     {{"--load", true}, {"--save", true}, {"--preset", false}}},
    {"editor", "plughost editor PLUGIN --snapshot OUT.png", 1, 1, {{"--snapshot", true}}},
};

// One command line, parsed against its command's spec.
struct Arguments {
  // Must be set before Parse, which reads the permitted options from it. It points into kCommands,
  // which lives as long as the program.
  const CommandSpec* command = nullptr;
  // The plug-in comes first; the command's own name is left out.
  std::vector<std::string> words;
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for flags)

  // The value of an option; given twice, the later one counts.
  const std::string* option(const std::string& name) const {
    // The pointer returned refers into options and holds as long as no further option is added.
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
      if (it->first == name) return &it->second;
    }
    return nullptr;
  }
  bool has(const std::string& name) const { return option(name) != nullptr; }
};

// Sorts the words after the command into file names and options, which may be mixed in any order.
// It checks names and counts only; whether a value makes sense is left to the command.
bool Parse(const std::vector<std::string>& arguments, Arguments* parsed, std::string* error) {
  const CommandSpec& command = *parsed->command;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // An empty word or a lone "-" is too short for an option and counts as a file name, as does
    // everything after "--".
    if (optionsEnded || word.size() < 2 || word.compare(0, 1, "-") != 0) {
      parsed->words.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Without '=' the position is npos and substr takes the whole word. "--block=256" gives the
    // name "--block" and the value "256".
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& candidate : command.options) {
      if (name == candidate.name) spec = &candidate;
    }
    if (spec == nullptr) {
      *error = std::string(command.name) + " has no option " + name;
      return false;
    }
    // A flag given a value is refused rather than having the value dropped: "--double=no" would
    // otherwise switch double precision on.
    if (!spec->takesValue) {
      if (equals != std::string::npos) {
        *error = name + " takes no value";
        return false;
      }
      parsed->options.emplace_back(name, "");
    } else if (equals != std::string::npos) {
      parsed->options.emplace_back(name, word.substr(equals + 1));
    } else if (i + 1 < arguments.size()) {
      // The next word is taken as it stands, even with a leading dash, and the increment keeps the
      // loop from reading it again as a file name or an option.
      parsed->options.emplace_back(name, arguments[++i]);
    } else {
      *error = name + " needs a value";
      return false;
    }
  }
  // The commands index words without checking, so this count is what makes words[0] and the later
  // ones valid.
  if (parsed->words.size() < command.minWords || parsed->words.size() > command.maxWords) {
    *error = parsed->words.empty() ? "no plug-in given" : "wrong number of file names";
    return false;
  }
  return true;
}

// Returns the exit status, so a caller can report and leave in one statement.
int BadUsage(std::ostream& err, const std::string& what) {
  err << "plughost: " << what << " (see plughost --help)\n";
  return kBadUsage;
}

int Failed(std::ostream& err, const std::string& what) {
  err << "plughost: " << what << "\n";
  return kFailed;
}

// Accepts a finite number in the closed range low to high that fills the whole text: "1e3" is
// 1000, while "12x", "nan" and "1e999" are refused. On failure *value is unchanged, so a default
// already in it survives.
bool ParseNumber(const std::string& text, double low, double high, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(parsed) || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// "N/D" with N from 1 to 64 and D a power of two up to 64.
bool ParseTimeSignature(const std::string& text, VstInt32* numerator, VstInt32* denominator) {
  // Nothing is stored until both halves have passed, so a refused text leaves the caller's time
  // signature as it was.
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  double n = 0.0, d = 0.0;
  if (!ParseNumber(text.substr(0, slash), 1.0, 64.0, &n) || n != std::floor(n)) return false;
  if (!ParseNumber(text.substr(slash + 1), 1.0, 64.0, &d) || d != std::floor(d)) return false;
  const int whole = static_cast<int>(d);
  // A power of two has a single bit set, which subtracting one clears: 8 & 7 is 0 and passes, 6 &
  // 5 is 4 and is refused. 1 passes as well.
  if ((whole & (whole - 1)) != 0) return false;
  *numerator = static_cast<VstInt32>(n);
  *denominator = static_cast<VstInt32>(whole);
  return true;
}

// Only the text is lowered, so the suffix must be given in lower case.
bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // The cast matters for bytes above 127, such as those of UTF-8 names: tolower is undefined for
    // negative values other than EOF.
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
  }
  return true;
}

// Reads the ID as four characters, highest byte first: 0x41424344 gives "ABCD". Anything outside
// printable ASCII becomes a dot, so the output line stays intact.
std::string FourChar(VstInt32 id) {
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    code += c >= 32 && c < 127 ? c : '.';
  }
  return code;
}

// Joins the names of the set bits in table order. Bits without an entry are not named, but Info
// prints the whole value in hexadecimal beside them.
std::string FlagNames(VstInt32 flags) {
  static const std::pair<VstInt32, const char*> kNames[] = {
      {effFlagsHasEditor, "HasEditor"},         {effFlagsHasClip, "HasClip"},
      {effFlagsHasVu, "HasVu"},                 {effFlagsCanMono, "CanMono"},
      {effFlagsCanReplacing, "CanReplacing"},   {effFlagsProgramChunks, "ProgramChunks"},
      {effFlagsIsSynth, "IsSynth"},             {effFlagsNoSoundInStop, "NoSoundInStop"},
      {effFlagsExtIsAsync, "ExtIsAsync"},       {effFlagsExtHasBuffer, "ExtHasBuffer"},
      {effFlagsCanDoubleReplacing, "CanDoubleReplacing"}};
  std::string names;
  for (const auto& entry : kNames) {
    if ((flags & entry.first) != 0) names += (names.empty() ? "" : " ") + std::string(entry.second);
  }
  return names.empty() ? "none" : names;
}

// The position in the table is the category's number in the VST 2.4 interface, so entries must not
// be reordered. Numbers outside it come from the plug-in unchecked and give "?".
const char* CategoryName(VstIntPtr category) {
  static const char* const kCategories[] = {"unknown",     "effect",      "synth",   "analysis",
                                            "mastering",   "spacializer", "room fx", "surround fx",
                                            "restoration", "offline",     "shell",   "generator"};
  if (category < 0 || category >= static_cast<VstIntPtr>(sizeof kCategories / sizeof kCategories[0])) {
    return "?";
  }
  return kCategories[category];
}

// An output that names a file the command reads would replace it: refused.
bool OutputIsAnInput(const std::string& output, std::initializer_list<const std::string*> inputs,
                     std::ostream& err) {
  for (const std::string* input : inputs) {
    // Comparing the text catches equal names even where no such file exists; SameFile catches
    // links and other spellings of an existing one. Null entries are skipped, so callers can pass
    // an option that was not given.
    if (input != nullptr && (*input == output || SameFile(*input, output))) {
      err << "plughost: the output " << output << " is the input file " << *input << "; choose another name\n";
      return true;
    }
  }
  return false;
}

// Every command's host answers time requests as a DAW's stopped transport
// does, unless the command sets another.
std::unique_ptr<Plugin> LoadOrReport(const std::string& path, std::ostream& err) {
  std::string error;
  HostSettings settings;
  settings.logCallbacks = false;  // nobody reads it here, and a long file would make it large
  std::unique_ptr<Plugin> plugin = Plugin::Load(path, &error, settings);
  // The reason is printed here, so callers that get null only have to return kFailed.
  if (!plugin) {
    err << "plughost: " << error << "\n";
    return nullptr;
  }
  plugin->setTransport(Transport());
  return plugin;
}

// Asks the plug-in one question after another and prints the answers; nothing is processed, so it
// is never resumed.
int Info(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  std::unique_ptr<Plugin> plugin = LoadOrReport(arguments.words[0], err);
  if (!plugin) return kFailed;
  plugin->open();
  const AEffect& e = *plugin->effect();
  out << "file:           " << plugin->path() << " (entry point " << plugin->entryPointName() << ")\n";
  out << "effect name:    " << plugin->effectName() << "\n";
  out << "vendor:         " << plugin->vendorString() << "\n";
  out << "product:        " << plugin->productString() << "\n";
  out << "vendor version: " << plugin->vendorVersion() << "\n";
  out << "unique ID:      " << e.uniqueID << " ('" << FourChar(e.uniqueID) << "')\n";
  out << "version:        " << e.version << "\n";
  out << "VST version:    " << plugin->vstVersion() << "\n";
  const VstIntPtr category = plugin->category();
  out << "category:       " << category << " (" << CategoryName(category) << ")\n";
  // Built in a stream of its own, because std::hex would stay set on out and change every number
  // after it.
  std::ostringstream flags;
  flags << "0x" << std::hex << e.flags;
  out << "flags:          " << flags.str() << " (" << FlagNames(e.flags) << ")\n";
  out << "inputs:         " << e.numInputs << "\n";
  out << "outputs:        " << e.numOutputs << "\n";
  out << "initial delay:  " << e.initialDelay << "\n";
  out << "programs:       " << e.numPrograms << "\n";
  const VstIntPtr current = plugin->dispatch(effGetProgram);
  // Each program is asked for by index, so listing the names does not switch programs.
  for (VstInt32 p = 0; p < e.numPrograms; ++p) {
    bool answered = false;
    std::string name = plugin->programNameIndexed(p, &answered);
    // Hosts fall back to the current program's own name when the indexed request fails.
    if (!answered && p == current) {
      name = plugin->programName();
      answered = true;
    }
    out << "  " << p << ": " << (answered ? name : std::string("(no name given)"))
        << (p == current ? " (current)" : "") << "\n";
  }
  out << "parameters:     " << e.numParams << "\n";
  for (VstInt32 p = 0; p < e.numParams; ++p) {
    out << "  " << p << ": " << plugin->parameterName(p) << " = " << plugin->parameterDisplay(p) << " "
        << plugin->parameterLabel(p) << " (" << plugin->getParameter(p) << ")\n";
  }
  ERect rect{};
  const char* display = std::getenv("DISPLAY");
  if ((e.flags & effFlagsHasEditor) != 0 && (display == nullptr || display[0] == '\0')) {
    // Editors on Linux are X11 windows; some cannot even tell their size without a display.
    out << "editor:         yes (size not asked: no X display)\n";
  } else if (plugin->editorRect(&rect)) {
    out << "editor:         " << (rect.right - rect.left) << " x " << (rect.bottom - rect.top) << "\n";
  } else {
    out << "editor:         " << ((e.flags & effFlagsHasEditor) != 0 ? "no size given" : "none") << "\n";
  }
  out << "can do:";
  // By the VST convention a positive answer means yes, a negative one no, and zero that the
  // plug-in does not know.
  for (const char* capability : {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent",
                                 "receiveVstTimeInfo", "offline", "midiProgramNames", "bypass"}) {
    const VstIntPtr answer = plugin->canDo(capability);
    out << " " << capability << "=" << (answer > 0 ? "yes" : answer < 0 ? "no" : "?");
  }
  out << "\n";
  plugin->close();
  return kDone;
}

// Draws "[#####.....] 42%" on one line, at most ten times a second.
class ProgressBar {
 public:
  ProgressBar(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  // Ends the line even when a command returns early, so a message never lands behind a half-drawn
  // bar.
  ~ProgressBar() { finish(); }
  // Ends the bar's line, so that what follows starts on a line of its own.
  void finish() {
    // The line break is written only if a bar was drawn. Clearing both flags makes a second call
    // do nothing and keeps a late update from starting a new bar.
    if (drawn_) err_ << "\n" << std::flush;
    drawn_ = false;
    enabled_ = false;
  }
  // Expects done to be at most total; otherwise width - filled would wrap around. A total of zero
  // draws nothing, which also avoids the division by zero.
  void update(std::size_t done, std::size_t total) {
    if (!enabled_ || total == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // Short runs finish before a bar would be of use.
    if (now - start_ < std::chrono::milliseconds(200)) return;
    // The first bar and the final one, where done reaches total, are let through regardless of the
    // interval, so a bar that is shown can end at 100%.
    if (drawn_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    drawn_ = true;
    const std::size_t width = 40;
    // Rounded down: 21000 of 50000 frames give 16 marks out of 40, and 42%.
    const std::size_t filled = done * width / total;
    // The carriage return goes back to the start of the line, and the fixed width of bar and
    // number lets each drawing cover the one before.
    err_ << "\r[" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << std::setw(3)
         << (done * 100 / total) << "%" << std::flush;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  bool drawn_ = false;
  // Counted from construction, so the bar should be created just before the work it measures.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // Has a meaning only once drawn_ is true.
  std::chrono::steady_clock::time_point last_{};
};

// Checks all options and names first, then opens the input, loads the plug-in and streams block by
// block from source to sink. The sound file takes its final name only after the whole run has
// succeeded, and the picture follows it.
int Process(const Arguments& arguments, std::ostream& out, std::ostream& err, bool showProgress) {
  // Parse has made sure of two or three words, so three means that an input stands between the
  // plug-in and the output.
  const bool hasInput = arguments.words.size() == 3;
  const std::string& outputPath = arguments.words.back();
  ProcessOptions options;
  double rate = 44100.0;
  double seconds = 5.0;
  double number = 0.0;
  Transport transport;
  if (const std::string* value = arguments.option("--block")) {
    // The number is parsed as a double, so 512.5 passes the range and has to be refused for its
    // fraction.
    if (!ParseNumber(*value, 1.0, 1048576.0, &number) || number != std::floor(number)) {
      return BadUsage(err, "--block wants a whole number from 1 to 1048576");
    }
    options.blockSize = static_cast<int>(number);
  }
  if (const std::string* value = arguments.option("--rate")) {
    if (hasInput) {
      return BadUsage(err, "--rate sets the rate of the built-in signal; " + arguments.words[1] +
                               " is processed at its own rate");
    }
    if (!ParseNumber(*value, 1000.0, 1536000.0, &rate)) {
      return BadUsage(err, "--rate wants a sample rate from 1000 to 1536000");
    }
  }
  if (const std::string* value = arguments.option("--seconds")) {
    if (hasInput) {
      return BadUsage(err, "--seconds sets the length of the built-in signal; " + arguments.words[1] +
                               " is processed whole");
    }
    // The range includes its lower end, so a length of 0 needs the extra test.
    if (!ParseNumber(*value, 0.0, 3600.0, &seconds) || seconds <= 0.0) {
      return BadUsage(err, "--seconds wants a length above 0 and up to 3600");
    }
  }
  if (const std::string* value = arguments.option("--tempo")) {
    if (!ParseNumber(*value, 1.0, 999.0, &transport.tempo)) return BadUsage(err, "--tempo wants 1 to 999 BPM");
  }
  if (const std::string* value = arguments.option("--time-signature")) {
    if (!ParseTimeSignature(*value, &transport.timeSigNumerator, &transport.timeSigDenominator)) {
      return BadUsage(err, "--time-signature wants N/D, N from 1 to 64 and D one of 1, 2, 4, 8, 16, 32, 64");
    }
  }
  transport.playing = arguments.has("--playing");
  options.doublePrecision = arguments.has("--double");
  // Stays null for the built-in signal; OutputIsAnInput skips it then.
  const std::string* inputPath = hasInput ? &arguments.words[1] : nullptr;
  if (OutputIsAnInput(outputPath, {&arguments.words[0], inputPath}, err)) return kFailed;
  SoundFormat format;
  // Only the yes or no counts here: a name with an unknown ending is refused before the plug-in is
  // loaded. The writer gets the path itself later.
  if (!SoundFormatFor(outputPath, &format)) {
    return BadUsage(err, "cannot tell the format of " + outputPath + " from its name: end it in " +
                             WritableExtensions());
  }
  const std::string* plotPath = arguments.option("--plot");
  if (plotPath != nullptr && !EndsWithIgnoringCase(*plotPath, ".png")) {
    return BadUsage(err, "--plot draws a PNG picture: its name must end in .png");
  }
  if (plotPath != nullptr) {
    if (OutputIsAnInput(*plotPath, {&arguments.words[0], inputPath}, err)) return kFailed;
    // Both files are usually still to be made, and SameFile cannot match files that do not exist,
    // so the names are compared as well.
    if (*plotPath == outputPath || SameFile(*plotPath, outputPath)) {
      return BadUsage(err, "the picture and the sound cannot go to the same file " + outputPath);
    }
  }

  std::string error;
  AudioReader reader;
  // Opened before the plug-in is loaded, so an unreadable input fails early. The reader must
  // outlive source, which refers to it.
  if (hasInput && !reader.open(*inputPath, &error)) return Failed(err, error);
  std::unique_ptr<Plugin> plugin = LoadOrReport(arguments.words[0], err);
  if (!plugin) return kFailed;
  // Replaces the default transport from LoadOrReport, and does so before open, so that a plug-in
  // asking for the time while it opens already gets the chosen tempo.
  plugin->setTransport(transport);
  plugin->open();
  const AEffect& effect = *plugin->effect();

  // The file or the test signal, block by block; nothing is held whole in memory.
  const double sampleRate = hasInput ? reader.sampleRate() : rate;
  // The built-in signal is made with as many channels as the plug-in has inputs, so it cannot fail
  // the channel check.
  const int inputChannels = hasInput ? reader.channels() : effect.numInputs;
  // Whole frames only: 5 seconds at 44100 Hz are 220500. signalSeconds is computed back from that
  // count, so the signal's passages fit the frames that are made.
  const double signalFrames = std::floor(seconds * rate);
  const std::size_t expectedFrames = hasInput ? reader.frames() : static_cast<std::size_t>(signalFrames);
  const double signalSeconds = static_cast<double>(expectedFrames) / rate;
  WaveformPlot plot;
  if (!hasInput) {
    // The passages' starts are fractions of the signal's length and are turned into seconds for
    // the plot.
    for (const Passage& passage : TestSignalPassages()) plot.mark(passage.start * signalSeconds, passage.name);
  }
  std::size_t position = 0;
  BlockSource source;
  if (hasInput) {
    source = [&reader](Block* block, std::size_t maxFrames, std::size_t* got, std::string* why) {
      return reader.read(block, maxFrames, got, why);
    };
  } else {
    // Everything is captured by reference, which holds because ProcessStream returns before these
    // locals end. position counts the frames already given and is moved on only after the loop,
    // which adds i to it.
    source = [&](Block* block, std::size_t maxFrames, std::size_t* got, std::string*) {
      *got = std::min(maxFrames, expectedFrames - position);
      for (std::size_t c = 0; c < block->size(); ++c) {
        for (std::size_t i = 0; i < *got; ++i) {
          (*block)[c][i] = TestSignalSample(c, position + i, rate, signalSeconds);
        }
      }
      position += *got;
      return true;
    };
  }
  if (plotPath != nullptr) {
    // Wraps the source chosen above. It is moved into the lambda because a reference to source
    // would make the new function call itself. The input is recorded before the plug-in runs, as
    // the double precision path may overwrite it.
    source = [&plot, next = std::move(source)](Block* block, std::size_t maxFrames, std::size_t* got,
                                                std::string* why) {
      if (!next(block, maxFrames, got, why)) return false;
      plot.addInput(*block, *got);
      return true;
    };
  }
  AudioWriter writer;
  bool writerOpen = false;
  // The output file is opened with the first processed block, so a run refused before that creates
  // none. The block's size gives the number of channels.
  const BlockSink sink = [&](const Block& block, std::size_t frames, std::string* why) {
    if (!writerOpen) {
      if (!writer.open(outputPath, static_cast<int>(block.size()), sampleRate, why)) return false;
      writerOpen = true;
    }
    if (plotPath != nullptr) plot.addOutput(block, frames);
    return writer.write(block, frames, why);
  };

  ProgressBar bar(err, showProgress);
  options.progress = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
  ProcessReport report;
  bool done = ProcessStream(*plugin, inputChannels, sampleRate, expectedFrames, source, sink, options, &report,
                            &error);
  // Ends the bar's line before any result or error is printed.
  bar.finish();
  // From here to close, all that the report still needs is copied out of the plug-in, since its
  // effect must not be used once it is closed.
  const int outputs = effect.numOutputs;
  const std::string title = plugin->effectName() + ": input and output";
  const std::size_t timeRequests = plugin->timeRequests();
  const Transport ended = plugin->transport();
  plugin->close();
  // An empty input still gives a valid (empty) file.
  if (done && !writerOpen) done = writerOpen = writer.open(outputPath, outputs, sampleRate, &error);
  // Skipped after a failure: the writer then stays uncommitted and an existing output file is
  // kept.
  if (done) done = writer.commit(&error);
  // Written after the sound is in place, so a picture that fails makes the command fail but leaves
  // the finished sound file.
  if (done && plotPath != nullptr) done = plot.write(*plotPath, sampleRate, title, &error);
  if (!done) return Failed(err, error);
  // The lower bound avoids a division by zero when the run was too short to measure. 5 seconds of
  // audio in 0.05 seconds give a factor of 100.
  const double factor = report.audioSeconds / std::max(report.processingSeconds, 1e-9);
  out << "wrote " << outputPath << " (" << writer.format().description << "): " << outputs << " channel(s), "
      << sampleRate << " Hz, " << report.frames << " frames"
      << (options.doublePrecision ? " (double precision)" : "") << "\n";
  if (plotPath != nullptr) out << "drew the input and the output in " << *plotPath << "\n";
  out << "transport: " << transport.tempo << " BPM in " << transport.timeSigNumerator << "/"
      << transport.timeSigDenominator << ", ";
  if (transport.playing) {
    // The position is a floating-point number; fixed with no decimals prints it as a plain frame
    // count and not in exponent form. These settings stay on the stream, so the next line sets its
    // own precision.
    out << "playing from frame 0 to " << std::fixed << std::setprecision(0) << ended.samplePos;
  } else {
    out << "stopped at frame 0";
  }
  out << "; the plug-in asked for the time " << timeRequests << " time(s)\n";
  out << std::fixed << std::setprecision(2) << "real-time factor: " << factor << " (" << report.audioSeconds
      << " s of audio in " << std::setprecision(4) << report.processingSeconds << " s)\n";
  return kDone;
}

// Loads, saves or measures the state chunk. With both --load and --save the file is read first and
// the chunk is fetched after loading, so what is saved is the plug-in's own account of the state
// it took in.
int State(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const bool isPreset = arguments.has("--preset");
  const std::string* loadPath = arguments.option("--load");
  const std::string* savePath = arguments.option("--save");
  // Refused before anything is read: saving over the loaded file or the plug-in would destroy it.
  if (savePath != nullptr && OutputIsAnInput(*savePath, {&arguments.words[0], loadPath}, err)) return kFailed;
  std::vector<unsigned char> loaded;
  std::string error;
  if (loadPath != nullptr && !ReadWholeFile(*loadPath, &loaded, &error)) {
    err << "plughost: " << error << "\n";
    return kFailed;
  }
  std::unique_ptr<Plugin> plugin = LoadOrReport(arguments.words[0], err);
  if (!plugin) return kFailed;
  plugin->open();
  const char* kind = isPreset ? "program" : "bank";
  // Checked before either direction, because only plug-ins with this flag offer state as a chunk.
  if ((plugin->effect()->flags & effFlagsProgramChunks) == 0) {
    err << "plughost: the plug-in keeps no state chunk (it does not set effFlagsProgramChunks)\n";
    return kFailed;
  }
  if (loadPath != nullptr) {
    // The answer is printed but not judged, so a plug-in that returns 0 does not make the command
    // fail.
    const VstIntPtr answer = plugin->setChunk(loaded, isPreset);
    out << "loaded " << loaded.size() << " bytes from " << *loadPath << " as the " << kind
        << " chunk (the plug-in answered " << answer << ")\n";
  }
  const std::vector<unsigned char> chunk = plugin->getChunk(isPreset);
  if (savePath != nullptr) {
    // An empty chunk is a failure here, so that an existing file is not replaced by one without
    // content.
    if (chunk.empty()) {
      err << "plughost: the plug-in gave an empty " << kind << " chunk; " << *savePath << " is not written\n";
      return kFailed;
    }
    if (!WriteFileAtomically(*savePath, chunk, &error)) {
      err << "plughost: " << error << "\n";
      return kFailed;
    }
    out << "saved the " << kind << " chunk, " << chunk.size() << " bytes, to " << *savePath << "\n";
  } else if (loadPath == nullptr) {
    out << "the " << kind << " chunk has " << chunk.size() << " bytes\n";
  }
  return kDone;
}

int Editor(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string* snapshotPath = arguments.option("--snapshot");
  // Parse treats every option as optional, so the one this command cannot do without is demanded
  // here.
  if (snapshotPath == nullptr) return BadUsage(err, "editor needs --snapshot OUT.png");
  if (!EndsWithIgnoringCase(*snapshotPath, ".png")) {
    return BadUsage(err, "--snapshot writes a PNG picture: its name must end in .png");
  }
  if (OutputIsAnInput(*snapshotPath, {&arguments.words[0]}, err)) return kFailed;
  std::unique_ptr<Plugin> plugin = LoadOrReport(arguments.words[0], err);
  if (plugin == nullptr) return kFailed;
  plugin->open();
  // The plug-in is set up and resumed as it would be in a running host before its editor opens,
  // with fixed values because no audio is processed.
  plugin->setSampleRate(44100.0f);
  plugin->setBlockSize(512);
  plugin->resume();
  EditorPicture picture;
  std::string error;
  const bool taken = SnapshotEditor(*plugin, &picture, &error);
  // Done whether or not the snapshot worked; the picture is used after this, so it must not depend
  // on the plug-in.
  plugin->suspend();
  plugin->close();
  // If no picture was taken the second half is not tried, so error holds the reason of the step
  // that failed.
  if (!taken || !WritePng(picture.pixels, picture.width, picture.height, *snapshotPath, &error)) {
    return Failed(err, error);
  }
  out << "wrote " << *snapshotPath << " (" << picture.width << " x " << picture.height << ")\n";
  return kDone;
}

}  // namespace

const char* UsageText() { return kUsage; }

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool showProgress) {
  // No words at all is bad usage, so the text goes to the error stream; asked for by --help it
  // goes to out with status 0.
  if (arguments.empty()) {
    err << kUsage;
    return kBadUsage;
  }
  for (const std::string& word : arguments) {
    if (word == "--") break;
    // Help wins over any mistake elsewhere in the line, as long as it stands before "--". Plain
    // "help" counts only as the first word, which the address comparison checks, so a file may
    // have that name.
    if (word == "--help" || word == "-h" || (&word == &arguments[0] && word == "help")) {
      out << kUsage;
      return kDone;
    }
  }
  Arguments parsed;
  for (const CommandSpec& command : kCommands) {
    if (arguments[0] == command.name) parsed.command = &command;
  }
  if (parsed.command == nullptr) return BadUsage(err, "unknown command " + arguments[0]);
  std::string error;
  if (!Parse(arguments, &parsed, &error)) {
    err << "plughost: " << error << " (usage: " << parsed.command->synopsis << "; see plughost --help)\n";
    return kBadUsage;
  }
  // Compared by name; editor is the one left over, so a branch for a new command has to come
  // before the last line.
  const std::string command = parsed.command->name;
  if (command == "info") return Info(parsed, out, err);
  if (command == "process") return Process(parsed, out, err, showProgress);
  if (command == "state") return State(parsed, out, err);
  return Editor(parsed, out, err);
}

}  // namespace plughost
