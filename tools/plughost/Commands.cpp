#include "tools/plughost/Commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <sstream>

#include "tools/plughost/AudioFiles.h"
#include "tools/plughost/EditorSnapshot.h"
#include "tools/plughost/PlugHost.h"

namespace plughost {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

const char kUsage[] =
    "plughost - a VST 2.4 test host\n"
    "\n"
    "usage:\n"
    "  plughost info PLUGIN\n"
    "  plughost process PLUGIN [IN.wav] OUT.wav [--block N] [--double] [--rate HZ] [--seconds S]\n"
    "  plughost state PLUGIN [--load FILE] [--save FILE] [--preset]\n"
    "  plughost editor PLUGIN --snapshot OUT.png\n"
    "  plughost --help\n"
    "\n"
    "info     prints the plug-in's identity, flags, inputs and outputs, programs,\n"
    "         parameters and capabilities.\n"
    "process  runs IN.wav (any rate and channel layout libsndfile reads) through the\n"
    "         plug-in, or the built-in test signal (a sweep over a low tone) when no\n"
    "         input is given, and writes OUT.wav as 32-bit float WAV with one channel\n"
    "         per plug-in output.\n"
    "         Channels are not mapped: an input whose channel count differs from the\n"
    "         plug-in's number of inputs is refused.\n"
    "         OUT.wav is written to a temporary file beside it and renamed when\n"
    "         complete; it may not be the input file or the plug-in file.\n"
    "           --block N     frames per processing call (default 512)\n"
    "           --double      process in double precision\n"
    "           --rate HZ     sample rate of the test signal (default 44100)\n"
    "           --seconds S   length of the test signal (default 5)\n"
    "         Prints the real-time factor (audio duration / processing time) at the\n"
    "         end; draws a progress bar while it runs when stderr is a terminal.\n"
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
    "exit status: 0 done, 1 failed (the reason on one line of stderr), 2 bad usage.\n";

// Options and positional words of one command.
struct Arguments {
  std::vector<std::string> words;
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for flags)
};

bool TakesValue(const std::string& option) {
  return option == "--block" || option == "--rate" || option == "--seconds" || option == "--load" ||
         option == "--save";
}

bool IsFlag(const std::string& option) { return option == "--double" || option == "--preset"; }

bool Parse(const std::vector<std::string>& arguments, Arguments* parsed, std::string* error) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      if (TakesValue(word)) {
        if (i + 1 >= arguments.size()) {
          *error = word + " needs a value";
          return false;
        }
        parsed->options.emplace_back(word, arguments[++i]);
      } else if (IsFlag(word)) {
        parsed->options.emplace_back(word, "");
      } else {
        *error = "unknown option " + word;
        return false;
      }
    } else {
      parsed->words.push_back(word);
    }
  }
  return true;
}

const std::string* Option(const Arguments& arguments, const std::string& name) {
  for (const auto& option : arguments.options) {
    if (option.first == name) return &option.second;
  }
  return nullptr;
}

bool ParseNumber(const std::string& text, double low, double high, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(parsed) || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

std::string FourChar(VstInt32 id) {
  std::string code;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    code += c >= 32 && c < 127 ? c : '.';
  }
  return code;
}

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
    if (input != nullptr && SameFile(*input, output)) {
      err << "plughost: the output " << output << " is the input file " << *input << "; choose another name\n";
      return true;
    }
  }
  return false;
}

std::unique_ptr<Plugin> LoadOrReport(const std::string& path, std::ostream& err) {
  std::string error;
  HostSettings settings;
  settings.logCallbacks = false;  // nobody reads it here, and a long file would make it large
  std::unique_ptr<Plugin> plugin = Plugin::Load(path, &error, settings);
  if (!plugin) err << "plughost: " << error << "\n";
  return plugin;
}

int Info(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.words.size() != 1 || !arguments.options.empty()) {
    err << "plughost: usage: plughost info PLUGIN\n";
    return kBadUsage;
  }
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
  std::ostringstream flags;
  flags << "0x" << std::hex << e.flags;
  out << "flags:          " << flags.str() << " (" << FlagNames(e.flags) << ")\n";
  out << "inputs:         " << e.numInputs << "\n";
  out << "outputs:        " << e.numOutputs << "\n";
  out << "initial delay:  " << e.initialDelay << "\n";
  out << "programs:       " << e.numPrograms << "\n";
  for (VstInt32 p = 0; p < e.numPrograms; ++p) {
    bool answered = false;
    const std::string name = plugin->programNameIndexed(p, &answered);
    out << "  " << p << ": " << (answered ? name : std::string("(no name given)")) << "\n";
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
  ~ProgressBar() { finish(); }
  // Ends the bar's line, so that what follows starts on a line of its own.
  void finish() {
    if (drawn_) err_ << "\n" << std::flush;
    drawn_ = false;
    enabled_ = false;
  }
  void update(std::size_t done, std::size_t total) {
    if (!enabled_ || total == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // Short runs finish before a bar would be of use.
    if (now - start_ < std::chrono::milliseconds(200)) return;
    if (drawn_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    drawn_ = true;
    const std::size_t width = 40;
    const std::size_t filled = done * width / total;
    err_ << "\r[" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << std::setw(3)
         << (done * 100 / total) << "%" << std::flush;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

int Process(const Arguments& arguments, std::ostream& out, std::ostream& err, bool showProgress) {
  if (arguments.words.size() < 2 || arguments.words.size() > 3) {
    err << "plughost: usage: plughost process PLUGIN [IN.wav] OUT.wav [options]\n";
    return kBadUsage;
  }
  ProcessOptions options;
  double rate = 44100.0;
  double seconds = 5.0;
  double number = 0.0;
  if (const std::string* value = Option(arguments, "--block")) {
    if (!ParseNumber(*value, 1.0, 1048576.0, &number) || number != std::floor(number)) {
      err << "plughost: --block wants a whole number from 1 to 1048576\n";
      return kBadUsage;
    }
    options.blockSize = static_cast<int>(number);
  }
  if (const std::string* value = Option(arguments, "--rate")) {
    if (!ParseNumber(*value, 1000.0, 1536000.0, &rate)) {
      err << "plughost: --rate wants a sample rate from 1000 to 1536000\n";
      return kBadUsage;
    }
  }
  if (const std::string* value = Option(arguments, "--seconds")) {
    if (!ParseNumber(*value, 0.0, 3600.0, &seconds) || seconds <= 0.0) {
      err << "plughost: --seconds wants a length above 0 and up to 3600\n";
      return kBadUsage;
    }
  }
  if (Option(arguments, "--load") || Option(arguments, "--save") || Option(arguments, "--preset")) {
    err << "plughost: --load, --save and --preset belong to the state command\n";
    return kBadUsage;
  }
  options.doublePrecision = Option(arguments, "--double") != nullptr;
  const bool hasInput = arguments.words.size() == 3;
  const std::string& outputPath = arguments.words.back();
  std::string error;
  AudioReader reader;
  if (OutputIsAnInput(outputPath, {&arguments.words[0], hasInput ? &arguments.words[1] : nullptr}, err)) {
    return kFailed;
  }
  if (hasInput) {
    const std::string& inputPath = arguments.words[1];
    if (!reader.open(inputPath, &error)) {
      err << "plughost: " << error << "\n";
      return kFailed;
    }
  }
  std::unique_ptr<Plugin> plugin = LoadOrReport(arguments.words[0], err);
  if (!plugin) return kFailed;
  plugin->open();
  const AEffect& effect = *plugin->effect();

  // The file or the test signal, block by block; nothing is held whole in memory.
  const double sampleRate = hasInput ? reader.sampleRate() : rate;
  const int inputChannels = hasInput ? reader.channels() : effect.numInputs;
  const double signalFrames = std::floor(seconds * rate);
  const std::size_t expectedFrames = hasInput ? reader.frames() : static_cast<std::size_t>(signalFrames);
  const double signalSeconds = static_cast<double>(expectedFrames) / rate;
  std::size_t position = 0;
  BlockSource source;
  if (hasInput) {
    source = [&reader](Block* block, std::size_t maxFrames, std::size_t* got, std::string* why) {
      return reader.read(block, maxFrames, got, why);
    };
  } else {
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
  AudioWriter writer;
  bool writerOpen = false;
  const BlockSink sink = [&](const Block& block, std::size_t frames, std::string* why) {
    if (!writerOpen) {
      if (!writer.open(outputPath, static_cast<int>(block.size()), sampleRate, why)) return false;
      writerOpen = true;
    }
    return writer.write(block, frames, why);
  };

  ProgressBar bar(err, showProgress);
  options.progress = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
  ProcessReport report;
  bool done = ProcessStream(*plugin, inputChannels, sampleRate, expectedFrames, source, sink, options, &report,
                            &error);
  bar.finish();
  const int outputs = effect.numOutputs;
  plugin->close();
  // An empty input still gives a valid (empty) file.
  if (done && !writerOpen) done = writerOpen = writer.open(outputPath, outputs, sampleRate, &error);
  if (done) done = writer.commit(&error);
  if (!done) {
    err << "plughost: " << error << "\n";
    return kFailed;
  }
  const double factor = report.audioSeconds / std::max(report.processingSeconds, 1e-9);
  out << "wrote " << outputPath << ": " << outputs << " channel(s), " << sampleRate << " Hz, "
      << report.frames << " frames"
      << (options.doublePrecision ? " (double precision)" : "") << "\n";
  out << std::fixed << std::setprecision(2) << "real-time factor: " << factor << " (" << report.audioSeconds
      << " s of audio in " << std::setprecision(4) << report.processingSeconds << " s)\n";
  return kDone;
}

int State(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.words.size() != 1 || Option(arguments, "--block") || Option(arguments, "--rate") ||
      Option(arguments, "--seconds") || Option(arguments, "--double")) {
    err << "plughost: usage: plughost state PLUGIN [--load FILE] [--save FILE] [--preset]\n";
    return kBadUsage;
  }
  const bool isPreset = Option(arguments, "--preset") != nullptr;
  const std::string* loadPath = Option(arguments, "--load");
  const std::string* savePath = Option(arguments, "--save");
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
  if ((plugin->effect()->flags & effFlagsProgramChunks) == 0) {
    err << "plughost: the plug-in keeps no state chunk (it does not set effFlagsProgramChunks)\n";
    return kFailed;
  }
  if (loadPath != nullptr) {
    const VstIntPtr answer = plugin->setChunk(loaded, isPreset);
    out << "loaded " << loaded.size() << " bytes from " << *loadPath << " as the " << kind
        << " chunk (the plug-in answered " << answer << ")\n";
  }
  const std::vector<unsigned char> chunk = plugin->getChunk(isPreset);
  if (savePath != nullptr) {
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

}  // namespace

const char* UsageText() { return kUsage; }

int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool showProgress) {
  if (arguments.empty()) {
    err << kUsage;
    return kBadUsage;
  }
  const std::string& command = arguments[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return kDone;
  }
  for (const std::string& word : arguments) {
    if (word == "--help" || word == "-h") {
      out << kUsage;
      return kDone;
    }
  }
  if (command == "editor") return RunEditorCommand(arguments, out, err);
  Arguments parsed;
  std::string error;
  if (!Parse(arguments, &parsed, &error)) {
    err << "plughost: " << error << " (see plughost --help)\n";
    return kBadUsage;
  }
  if (command == "info") return Info(parsed, out, err);
  if (command == "process") return Process(parsed, out, err, showProgress);
  if (command == "state") return State(parsed, out, err);
  err << "plughost: unknown command " << command << " (see plughost --help)\n";
  return kBadUsage;
}

}  // namespace plughost
