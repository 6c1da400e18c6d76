// Stereo frames per second through the plug-in's processing functions, called
// as a host calls them, beside a bare loop doing the same arithmetic on the
// same data. The plug-in file is loaded with dlopen like a host loads it; the
// host callback answers the version and time requests as cheaply as a DAW.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/plugin/NormaliserModel.h"
#include "platform/vst/VstAbi.h"

namespace {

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

// One loaded, opened and resumed instance for the whole run.
AEffect* Instance() {
  static AEffect* effect = [] () -> AEffect* {
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
    void* library = dlopen(TRELL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    AEffect* instance = entry != nullptr ? entry(BenchHost) : nullptr;
    if (instance == nullptr) return nullptr;
    instance->dispatcher(instance, effOpen, 0, 0, nullptr, 0.0f);
    instance->dispatcher(instance, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    instance->dispatcher(instance, effSetBlockSize, 0, 4096, nullptr, 0.0f);
    instance->dispatcher(instance, effMainsChanged, 0, 1, nullptr, 0.0f);
    return instance;
  }();
  return effect;
}

template <typename Sample>
struct StereoBuffers {
  explicit StereoBuffers(int frames) : in(2, std::vector<Sample>(frames)), out(2, std::vector<Sample>(frames)) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> noise(-0.8, 0.8);
    for (auto& channel : in)
      for (auto& sample : channel) sample = static_cast<Sample>(noise(random));
    inputs[0] = in[0].data();
    inputs[1] = in[1].data();
    outputs[0] = out[0].data();
    outputs[1] = out[1].data();
  }
  std::vector<std::vector<Sample>> in, out;
  Sample* inputs[2];
  Sample* outputs[2];
};

template <typename Sample>
void BM_Plugin(benchmark::State& state) {
  AEffect* effect = Instance();
  if (effect == nullptr) {
    state.SkipWithError("the plug-in file could not be loaded");
    return;
  }
  const int frames = static_cast<int>(state.range(0));
  StereoBuffers<Sample> buffers(frames);
  for (auto _ : state) {
    if constexpr (sizeof(Sample) == sizeof(float)) {
      effect->processReplacing(effect, buffers.inputs, buffers.outputs, frames);
    } else {
      effect->processDoubleReplacing(effect, buffers.inputs, buffers.outputs, frames);
    }
    benchmark::DoNotOptimize(buffers.out[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

template <typename Sample>
void BM_BareLoop(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  StereoBuffers<Sample> buffers(frames);
  model::Channel left, right;
  const double release = 0.05 / 44100.0;
  for (auto _ : state) {
    for (int j = 0; j < frames; ++j) {
      buffers.outputs[0][j] = static_cast<Sample>(model::Step(left, static_cast<double>(buffers.inputs[0][j]), release));
      buffers.outputs[1][j] = static_cast<Sample>(model::Step(right, static_cast<double>(buffers.inputs[1][j]), release));
    }
    benchmark::DoNotOptimize(buffers.out[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

// The sample section's own arithmetic, value rules included (every store
// sanitised, the host-value copy on every frame), with all state in locals:
// what the effect computes, without the runtime around it.
struct SectionState {
  double host[6] = {44100.0, 2.0, 4096.0, 120.0, 4.0, 4.0};
  double copies[6] = {};
  double dcIn = 0.0, dcOut = 0.0, high = 0.0, low = 0.0, output = 0.0;
};

inline void Put(double& target, double x) { target = std::isfinite(x) ? x : 0.0; }

inline double SectionStep(SectionState& s, double x, double release) {
  double y = (0.9999 * s.dcOut + x) - s.dcIn;
  Put(s.dcOut, y);
  Put(s.dcIn, x);
  Put(y, y);
  if (!(y > -0.00001 && y < 0.00001)) {
    Put(s.high, s.high - release);
    Put(s.low, s.low + release);
  }
  if (s.high < 0.04) Put(s.high, 0.04);
  if (s.low > -0.04) Put(s.low, -0.04);
  if (y > s.high) Put(s.high, y);
  if (y < s.low) Put(s.low, y);
  Put(s.output, y > 0.0 ? (0.5 / s.high) * y : (-0.5 / s.low) * y);
  double sample = 0.0;
  Put(sample, s.output);
  return sample;
}

template <typename Sample>
void BM_BareSections(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  StereoBuffers<Sample> buffers(frames);
  SectionState left, right;
  const double release = 0.05 / 44100.0;
  for (auto _ : state) {
    for (int j = 0; j < frames; ++j) {
      for (int k = 0; k < 6; ++k) Put(left.copies[k], left.host[k]);
      buffers.outputs[0][j] = static_cast<Sample>(SectionStep(left, static_cast<double>(buffers.inputs[0][j]), release));
      buffers.outputs[1][j] = static_cast<Sample>(SectionStep(right, static_cast<double>(buffers.inputs[1][j]), release));
    }
    benchmark::DoNotOptimize(buffers.out[0].data());
    benchmark::DoNotOptimize(left.copies);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

// Registered side by side per precision and block size, so that the three
// loops of one comparison run under the same machine load.
template <typename Sample>
void RegisterComparisons(const char* type) {
  for (const int frames : {64, 512, 4096}) {
    const std::string suffix = std::string("<") + type + ">";
    benchmark::RegisterBenchmark(("BM_Plugin" + suffix).c_str(), BM_Plugin<Sample>)->Arg(frames);
    benchmark::RegisterBenchmark(("BM_BareSections" + suffix).c_str(), BM_BareSections<Sample>)->Arg(frames);
    benchmark::RegisterBenchmark(("BM_BareLoop" + suffix).c_str(), BM_BareLoop<Sample>)->Arg(frames);
  }
}

// Prints the usual table, then the plug-in's rate as a share of the bare loop's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The table shows the aggregates of repeated runs, or the single run.
    std::vector<Run> shown;
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate) shown.push_back(run);
    ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
    // With repetitions the best run stands for the benchmark: on a shared
    // machine interference only ever slows a run down.
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const auto found = run.counters.find("items_per_second");
      if (found == run.counters.end()) continue;
      double& best = rates_[run.run_name.str()];
      if (found->second.value > best) best = found->second.value;
    }
  }
  void PrintRatios() const {
    std::printf("\nplug-in / bare loop, stereo frames per second (goal >= 0.8 against the section arithmetic)\n");
    std::printf("  %-6s %6s %12s %12s %7s %12s %7s\n", "type", "block", "plug-in M/s", "sections M/s", "ratio",
                "minimal M/s", "ratio");
    for (const char* type : {"float", "double"}) {
      for (const char* frames : {"64", "512", "4096"}) {
        const double plugin = Rate("BM_Plugin", type, frames);
        const double sections = Rate("BM_BareSections", type, frames);
        const double minimal = Rate("BM_BareLoop", type, frames);
        if (plugin <= 0.0 || sections <= 0.0 || minimal <= 0.0) continue;
        std::printf("  %-6s %6s %12.2f %12.2f %7.3f %12.2f %7.3f\n", type, frames, plugin / 1e6, sections / 1e6,
                    plugin / sections, minimal / 1e6, plugin / minimal);
      }
    }
  }

 private:
  double Rate(const char* name, const char* type, const char* frames) const {
    const auto found = rates_.find(std::string(name) + "<" + type + ">/" + frames);
    return found != rates_.end() ? found->second : 0.0;
  }

  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterComparisons<float>("float");
  RegisterComparisons<double>("double");
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
