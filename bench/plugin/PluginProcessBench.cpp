// Stereo frames per second through the plug-in's processing functions, called
// as a host calls them, beside the fair bare loop: the sample section's own
// run of frames (the same code, effect/SampleSteps.h) on a plain object, one
// call per block, after the block section's clock reading and host requests,
// with the same conversions of every frame in and out. The ratio is what the
// runtime and the shell around the sections cost: the dispatch to the
// effect, the checks of the buffers, the calls through the shell's services.
//
// Three inputs: noise that is new in every block, a music-like signal (a few
// partials under note envelopes, with pauses of digital silence), and
// silence after a signal has decayed (minutes of it, so that the DC blocker
// sits on its fixed point). Each is a long stereo recording that the blocks
// walk through, so that no branch predictor learns it.
//
// Before timing, the plug-in and the bare loop run the same signal from the
// same state and must give the same output bit for bit; otherwise the
// benchmark stops. Ratios come from the medians of repetitions; unless told
// otherwise the benchmarks run repeated and randomly interleaved, so that
// drift of a shared machine falls on both sides. A second ratio comes from
// paired bursts timed back to back over the same frames, which drift moves
// less still.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "effect/SampleSteps.h"
#include "platform/vst/VstAbi.h"
#include "runtime/ProcessingHandlers.h"
#include "runtime/ValueRules.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kMaxBlock = 4096;
constexpr int kBlocks[] = {64, 512, 4096};
constexpr int kSourceFrames = 1 << 18;  // about six seconds, a whole number of every block
constexpr int kSettleFrames = 250 * 44100;  // a little over four minutes of silence

enum class Input { Noise, Music, Silence };
const char* InputName(Input input) {
  switch (input) {
    case Input::Noise: return "noise";
    case Input::Music: return "music";
    default: return "silence";
  }
}

// ---- Signals, as doubles; each precision takes them rounded.

std::vector<double> NoiseSignal(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-0.8, 0.8);
  std::vector<double> x(static_cast<size_t>(frames));
  for (double& v : x) v = noise(random);
  return x;
}

// Notes of three partials with a quick attack and an exponential decay, four
// to a phrase, then a pause of exact zeros.
std::vector<double> MusicSignal(int frames, int channel) {
  const double pi = 3.141592653589793;
  const double roots[] = {220.0, 261.63, 329.63, 392.0, 196.0, 246.94};
  const int note = static_cast<int>(0.3 * kRate);
  const int phrase = 4 * note;
  const int pause = static_cast<int>(0.6 * kRate);
  std::vector<double> x(static_cast<size_t>(frames), 0.0);
  for (int j = 0; j < frames; ++j) {
    const int inCycle = j % (phrase + pause);
    if (inCycle >= phrase) continue;
    const int n = (j / (phrase + pause)) * 4 + inCycle / note;
    const double t = (inCycle % note) / kRate;
    const double f = roots[n % 6] * (channel == 0 ? 1.0 : 1.5);
    const double envelope = std::min(1.0, t * 200.0) * std::exp(-6.0 * t);
    x[j] = envelope * (0.5 * std::sin(2 * pi * f * t) + 0.2 * std::sin(4 * pi * f * t + 0.3) +
                       0.1 * std::sin(6 * pi * f * t + 1.1));
  }
  return x;
}

template <typename Sample>
std::vector<Sample> Rounded(const std::vector<double>& x) {
  std::vector<Sample> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = static_cast<Sample>(x[i]);
  return y;
}

// A stereo recording the blocks walk through; next is where a walker's next
// block starts.
template <typename Sample>
struct Source {
  std::vector<Sample> left, right;
  void Take(int& next, int frames, const Sample*& l, const Sample*& r) const {
    if (next + frames > static_cast<int>(left.size())) next = 0;
    l = left.data() + next;
    r = right.data() + next;
    next += frames;
  }
};

template <typename Sample>
Source<Sample> MakeSource(Input input) {
  Source<Sample> s;
  switch (input) {
    case Input::Noise:
      s.left = Rounded<Sample>(NoiseSignal(kSourceFrames, 1));
      s.right = Rounded<Sample>(NoiseSignal(kSourceFrames, 2));
      break;
    case Input::Music:
      s.left = Rounded<Sample>(MusicSignal(kSourceFrames, 0));
      s.right = Rounded<Sample>(MusicSignal(kSourceFrames, 1));
      break;
    case Input::Silence:
      s.left.assign(kSourceFrames, Sample(0));
      s.right.assign(kSourceFrames, Sample(0));
      break;
  }
  return s;
}

// ---- The plug-in, loaded with dlopen as a host loads it; the host callback
// answers the version and time requests as cheaply as a DAW.

VstTimeInfo timeInfo{};

VstIntPtr VSTCALLBACK BenchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(&timeInfo);
    default:
      return 0;
  }
}

using EntryPoint = AEffect* (*)(audioMasterCallback);

EntryPoint LoadPlugin() {
  static EntryPoint entry = [] () -> EntryPoint {
    timeInfo.sampleRate = kRate;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
    void* library = dlopen(TRELL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    return library != nullptr ? reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain")) : nullptr;
  }();
  return entry;
}

// An opened and resumed instance.
AEffect* NewInstance() {
  const EntryPoint entry = LoadPlugin();
  AEffect* effect = entry != nullptr ? entry(BenchHost) : nullptr;
  if (effect == nullptr) return nullptr;
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  effect->dispatcher(effect, effSetBlockSize, 0, kMaxBlock, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  return effect;
}

template <typename Sample>
void PluginBlock(AEffect* effect, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int frames) {
  Sample* inputs[2] = {const_cast<Sample*>(inL), const_cast<Sample*>(inR)};
  Sample* outputs[2] = {outL, outR};
  if constexpr (sizeof(Sample) == sizeof(float)) {
    effect->processReplacing(effect, inputs, outputs, frames);
  } else {
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
  }
}

// ---- The fair bare loop: the same work on a plain object with the
// section's members, one call per block: the block section's clock reading
// and four requests for the host's time information, then the same run of
// frames that the effect gives a stereo block (the channels' state in locals
// for the block), without the runtime and the shell around them.

struct BareSection {
  // The six host values and their copies, which the section copies on every
  // frame (step 1).
  double SampleRate = 0.0, HostSampleRate = kRate;
  double NumChannels = 0.0, HostNumChannels = 2.0;
  double BlockSize = 0.0, HostBlockSize = kMaxBlock;
  double Tempo = 0.0, HostTempo = 120.0;
  double TimeSigNumerator = 0.0, HostTimeSigNumerator = 4.0;
  double TimeSigDenominator = 0.0, HostTimeSigDenominator = 4.0;
  // What the block section keeps.
  double LastDisplayCheck = 0.0, PlayState = 0.0, BeatPosition = 0.0;
  // The channels' state.
  double ReleasePerSample = 0.05 / kRate;
  double DCInputL = 0.0, DCInputR = 0.0, DCOutputL = 0.0, DCOutputR = 0.0;
  double PeakHighL = 0.0, PeakLowL = 0.0, PeakHighR = 0.0, PeakLowR = 0.0;
  double OutputL = 0.0, OutputR = 0.0;
  double samples[2] = {0.0, 0.0};
  sample_steps::Settled settled;
};

double ClockSeconds() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 0.000001;
}

// The host's callback through a pointer, as the plug-in holds it.
audioMasterCallback volatile bareHost = BenchHost;

const VstTimeInfo* BareTimeInfo(VstInt32 filter) {
  return reinterpret_cast<const VstTimeInfo*>(bareHost(nullptr, audioMasterGetTime, 0, filter, nullptr, 0.0f));
}

// The block section's work, as the effect does it (no display update or
// latency is ever requested).
void BareBlockSection(BareSection& s) {
  if (ClockSeconds() - s.LastDisplayCheck > 0.25) value::Store(s.LastDisplayCheck, ClockSeconds());
  if (const VstTimeInfo* info = BareTimeInfo(kVstTempoValid | kVstTimeSigValid)) {
    value::Store(s.HostTempo, info->tempo);
    value::Store(s.HostTimeSigNumerator, info->timeSigNumerator);
    value::Store(s.HostTimeSigDenominator, info->timeSigDenominator);
  }
  const VstTimeInfo* playing = BareTimeInfo(kVstTransportPlaying);
  const VstTimeInfo* recording = BareTimeInfo(kVstTransportRecording);
  const double play = playing != nullptr && (playing->flags & kVstTransportPlaying) != 0 ? 1.0 : 0.0;
  const double record = recording != nullptr && (recording->flags & kVstTransportRecording) != 0 ? 4.0 : 0.0;
  value::Store(s.PlayState, play + record);
  const VstTimeInfo* position = BareTimeInfo(kVstPpqPosValid);
  value::Store(s.BeatPosition, position != nullptr ? position->ppqPos : 0.0);
  sample_steps::CopyHostValues(s);
}

// A call per block, as the plug-in's processing function is.
template <typename Sample>
__attribute__((noinline)) void BareBlock(BareSection& s, const Sample* inL, const Sample* inR, Sample* outL,
                                         Sample* outR, int frames) {
  BareBlockSection(s);
  sample_steps::StereoRun(s, s.settled, s.samples, inL, inR, outL, outR, frames, processing::ToOutput<Sample>{});
}

// ---- One plug-in instance and one bare state per precision and input,
// brought into the same state and checked against each other.

template <typename Sample>
struct Rig {
  AEffect* effect = nullptr;
  BareSection bare;
  Source<Sample> source;
  int pluginNext = 0, bareNext = 0;  // each walks the recording on its own
  std::vector<Sample> outL = std::vector<Sample>(kMaxBlock), outR = std::vector<Sample>(kMaxBlock);
  std::vector<Sample> bareL = std::vector<Sample>(kMaxBlock), bareR = std::vector<Sample>(kMaxBlock);
  bool same = false;

  // The next block of the recording through the plug-in, and through the bare loop.
  void PluginStep(int frames) {
    const Sample *l, *r;
    source.Take(pluginNext, frames, l, r);
    PluginBlock(effect, l, r, outL.data(), outR.data(), frames);
    benchmark::DoNotOptimize(outL.data());
    benchmark::ClobberMemory();
  }
  void BareStep(int frames) {
    const Sample *l, *r;
    source.Take(bareNext, frames, l, r);
    BareBlock(bare, l, r, bareL.data(), bareR.data(), frames);
    benchmark::DoNotOptimize(bareL.data());
    benchmark::ClobberMemory();
  }

  // Runs a signal through both, block by block.
  void Feed(const std::vector<Sample>& l, const std::vector<Sample>& r) {
    for (size_t start = 0; start < l.size(); start += kMaxBlock) {
      const int frames = static_cast<int>(std::min<size_t>(kMaxBlock, l.size() - start));
      PluginBlock(effect, l.data() + start, r.data() + start, outL.data(), outR.data(), frames);
      BareBlock(bare, l.data() + start, r.data() + start, bareL.data(), bareR.data(), frames);
    }
  }

  explicit Rig(Input input) : effect(NewInstance()), source(MakeSource<Sample>(input)) {
    if (effect == nullptr) return;
    if (input == Input::Silence) {
      // A second of music, then minutes of silence.
      Feed(Rounded<Sample>(MusicSignal(44100, 0)), Rounded<Sample>(MusicSignal(44100, 1)));
      const std::vector<Sample> zeros(kSettleFrames, Sample(0));
      Feed(zeros, zeros);
    }
    same = true;
    for (int block = 0; block < 8 && same; ++block) {
      const Sample *l, *r;
      source.Take(pluginNext, kMaxBlock, l, r);
      bareNext = pluginNext;
      PluginBlock(effect, l, r, outL.data(), outR.data(), kMaxBlock);
      BareBlock(bare, l, r, bareL.data(), bareR.data(), kMaxBlock);
      same = std::memcmp(outL.data(), bareL.data(), kMaxBlock * sizeof(Sample)) == 0 &&
             std::memcmp(outR.data(), bareR.data(), kMaxBlock * sizeof(Sample)) == 0;
    }
  }
};

template <typename Sample>
Rig<Sample>& RigFor(Input input) {
  static std::map<Input, std::unique_ptr<Rig<Sample>>> rigs;
  std::unique_ptr<Rig<Sample>>& rig = rigs[input];
  if (!rig) rig = std::make_unique<Rig<Sample>>(input);
  return *rig;
}

template <typename Sample>
void BM_Plugin(benchmark::State& state, Input input) {
  Rig<Sample>& rig = RigFor<Sample>(input);
  if (rig.effect == nullptr) return state.SkipWithError("the plug-in file could not be loaded");
  const int frames = static_cast<int>(state.range(0));
  for (auto _ : state) rig.PluginStep(frames);
  state.SetItemsProcessed(state.iterations() * frames);
}

template <typename Sample>
void BM_Bare(benchmark::State& state, Input input) {
  Rig<Sample>& rig = RigFor<Sample>(input);
  const int frames = static_cast<int>(state.range(0));
  for (auto _ : state) rig.BareStep(frames);
  state.SetItemsProcessed(state.iterations() * frames);
}

// The plug-in's rate over the bare loop's from paired bursts of blocks. Both
// start at the same place of the recording and run the same number of
// blocks, so that the two bursts of every pair process the same frames.
template <typename Sample>
double PairedRate(Input input, int frames) {
  Rig<Sample>& rig = RigFor<Sample>(input);
  if (rig.effect == nullptr) return 0.0;
  rig.bareNext = rig.pluginNext;
  const double timeRatio = benchsupport::PairedTimeRatio([&] { rig.PluginStep(frames); },
                                                         [&] { rig.BareStep(frames); });
  return timeRatio > 0 ? 1.0 / timeRatio : 0.0;
}

const char* TypeName(bool single) { return single ? "float" : "double"; }

std::string Name(const char* what, bool single, Input input) {
  return std::string(what) + "/" + TypeName(single) + "/" + InputName(input);
}

template <typename Sample>
void Register(bool single) {
  for (const Input input : {Input::Noise, Input::Music, Input::Silence}) {
    for (const int frames : kBlocks) {
      benchmark::RegisterBenchmark(Name("Plugin", single, input).c_str(), BM_Plugin<Sample>, input)->Arg(frames);
      benchmark::RegisterBenchmark(Name("Bare", single, input).c_str(), BM_Bare<Sample>, input)->Arg(frames);
    }
  }
}

// Checks every rig before anything is timed.
template <typename Sample>
bool AllSame(bool single) {
  bool ok = true;
  for (const Input input : {Input::Noise, Input::Music, Input::Silence}) {
    const Rig<Sample>& rig = RigFor<Sample>(input);
    if (rig.effect == nullptr) {
      std::fprintf(stderr, "the plug-in file could not be loaded\n");
      return false;
    }
    if (!rig.same) {
      std::fprintf(stderr, "%s, %s: the bare loop's output differs from the plug-in's\n", TypeName(single),
                   InputName(input));
      ok = false;
    }
  }
  return ok;
}

// The usual table, then the plug-in's rate as a share of the bare loop's,
// from the medians of the repetitions (or the single runs).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = rate->second.value;
      } else if (run.run_type == Run::RT_Iteration) {
        samples_[name].push_back(rate->second.value);
      }
    }
  }
  void PrintRatios() const {
    std::printf("\nplug-in / fair bare loop, stereo frames per second (goal >= 0.9): the ratio of the\n"
                "medians above, and the median ratio of 101 back-to-back pairs of half-millisecond bursts\n");
    std::printf("  %-6s %-8s %6s %12s %12s %7s %7s\n", "type", "input", "block", "plug-in M/s", "bare M/s", "ratio",
                "paired");
    for (const bool single : {true, false}) {
      for (const Input input : {Input::Noise, Input::Music, Input::Silence}) {
        for (const int frames : kBlocks) {
          const double plugin = Median(Name("Plugin", single, input) + "/" + std::to_string(frames));
          const double bare = Median(Name("Bare", single, input) + "/" + std::to_string(frames));
          if (plugin <= 0.0 || bare <= 0.0) continue;
          const double paired = single ? PairedRate<float>(input, frames) : PairedRate<double>(input, frames);
          std::printf("  %-6s %-8s %6d %12.1f %12.1f %7.3f %7.3f\n", TypeName(single), InputName(input), frames,
                      plugin / 1e6, bare / 1e6, plugin / bare, paired);
        }
      }
    }
  }

 private:
  double Median(const std::string& name) const {
    const auto found = medians_.find(name);
    if (found != medians_.end()) return found->second;
    const auto runs = samples_.find(name);
    return runs == samples_.end() ? 0.0 : benchsupport::Median(runs->second);
  }

  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> samples_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> storage;
  std::vector<char*> args = benchsupport::WithDefaults(argc, argv, storage);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (!AllSame<float>(true) || !AllSame<double>(false)) return 1;
  Register<float>(true);
  Register<double>(false);
  const std::string loadBefore = benchsupport::LoadAverage();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::printf("load average (1, 5, 15 min) before: %s, after: %s\n", loadBefore.c_str(),
              benchsupport::LoadAverage().c_str());
  benchmark::Shutdown();
  return 0;
}
