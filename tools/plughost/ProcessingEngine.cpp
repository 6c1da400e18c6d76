/*
 * Drives an opened plug-in over audio of any length in fixed-size blocks, pulling frames from a
 * source callback and pushing the results to a sink callback. Every request is checked before the
 * plug-in is touched; then rate and block size are set, the plug-in is resumed, the loop runs, and
 * it is suspended again whether the loop ended or failed. Callbacks exchange doubles, and single
 * precision is converted on both sides of the call. The in-memory variant wraps two lambdas around
 * the same loop, so both follow identical rules.
 */
#include "tools/plughost/ProcessingEngine.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/NumericNarrowing.h"
#include "tools/plughost/PlugHost.h"

namespace plughost {

namespace {

// The most channels a sound file holds (libsndfile's limit); a plug-in that
// claims more is taken as broken rather than given buffers it cannot fill.
constexpr int kMaxChannels = 1024;

}  // namespace

bool ProcessStream(Plugin& plugin, int inputChannels, double sampleRate, std::size_t expectedFrames,
                   const BlockSource& source, const BlockSink& sink, const ProcessOptions& options,
                   ProcessReport* report, std::string* error) {
  const AEffect* effect = plugin.effect();
  if (effect == nullptr) {
    *error = "the plug-in instance is closed";
    return false;
  }
  const int inputs = effect->numInputs;
  const int outputs = effect->numOutputs;
  if (inputs < 0 || outputs <= 0) {
    *error = "the plug-in has no audio outputs";
    return false;
  }
  if (inputs > kMaxChannels || outputs > kMaxChannels) {
    *error = "the plug-in claims " + std::to_string(inputs) + " input(s) and " + std::to_string(outputs) +
             " output(s); at most " + std::to_string(kMaxChannels) + " of each are supported";
    return false;
  }
  if (inputChannels != inputs) {
    *error = "the input has " + std::to_string(inputChannels) + " channel(s) but the plug-in takes " +
             std::to_string(inputs) + "; channels are not mapped";
    return false;
  }
  if (options.blockSize < 1 || options.blockSize > (1 << 20)) {
    *error = "the block size must be between 1 and 1048576";
    return false;
  }
  if (options.doublePrecision && (effect->flags & effFlagsCanDoubleReplacing) == 0) {
    *error = "the plug-in does not process in double precision";
    return false;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(sampleRate > 0.0 && sampleRate < 1.0e7)) {
    *error = "unusable sample rate";
    return false;
  }
  const std::size_t block = static_cast<std::size_t>(options.blockSize);
  const std::size_t inCount = static_cast<std::size_t>(inputs);
  const std::size_t outCount = static_cast<std::size_t>(outputs);
  Block input(inCount, std::vector<double>(block));
  Block output(outCount, std::vector<double>(block));
  std::vector<std::vector<float>> floatIn(inCount, std::vector<float>(block));
  std::vector<std::vector<float>> floatOut(outCount, std::vector<float>(block));
  std::vector<float*> floatInPtr, floatOutPtr;
  std::vector<double*> doubleInPtr, doubleOutPtr;
  // The pointer arrays are built once and reused for every block, so the channel buffers must not
  // be reallocated while the loop runs. A source may write into its block, but must not grow a
  // channel beyond the block size or change the number of channels.
  for (auto& channel : floatIn) floatInPtr.push_back(channel.data());
  for (auto& channel : floatOut) floatOutPtr.push_back(channel.data());
  for (auto& channel : input) doubleInPtr.push_back(channel.data());
  for (auto& channel : output) doubleOutPtr.push_back(channel.data());
  // Some plug-ins read inputs[0] even with no inputs; give them a valid array.
  float* noFloat[1] = {nullptr};
  double* noDouble[1] = {nullptr};

  // Rate and block size are set while the plug-in is not yet resumed; keep this order, as VST 2
  // plug-ins prepare their processing state from them.
  plugin.setSampleRate(ToSinglePrecision(sampleRate));
  plugin.setBlockSize(options.blockSize);
  plugin.resume();
  std::chrono::steady_clock::duration busy{};
  std::size_t done = 0;
  bool ok = true;
  for (;;) {
    std::size_t count = 0;
    if (!source(&input, block, &count, error)) {
      ok = false;
      break;
    }
    if (count == 0) break;
    // Guards the buffers against a source that reports more frames than it was asked for.
    count = std::min(count, block);
    const VstInt32 frames = static_cast<VstInt32>(count);
    for (std::size_t c = 0; c < inCount; ++c) {
      for (std::size_t i = 0; i < count; ++i) floatIn[c][i] = ToSinglePrecision(input[c][i]);
    }
    // Outputs are cleared in full before each call, so a channel the plug-in leaves unwritten
    // comes out silent instead of repeating the previous block.
    for (auto& channel : floatOut) std::fill(channel.begin(), channel.end(), 0.0f);
    for (auto& channel : output) std::fill(channel.begin(), channel.end(), 0.0);
    // Timing starts after the inputs are converted and the outputs cleared, so time spent in the
    // source and sink does not count as processing.
    const auto began = std::chrono::steady_clock::now();
    if (options.doublePrecision) {
      // The double path may overwrite its inputs in place; they are refilled every block.
      plugin.processDouble(inputs > 0 ? doubleInPtr.data() : noDouble, doubleOutPtr.data(), frames);
    } else {
      plugin.process(inputs > 0 ? floatInPtr.data() : noFloat, floatOutPtr.data(), frames);
      for (std::size_t c = 0; c < outCount; ++c) {
        for (std::size_t i = 0; i < count; ++i) output[c][i] = floatOut[c][i];
      }
    }
    busy += std::chrono::steady_clock::now() - began;
    if (!sink(output, count, error)) {
      ok = false;
      break;
    }
    done += count;
    // The total never falls below the frames done: with 1000 expected and 1024 processed, the
    // callback gets 1024 of 1024.
    if (options.progress) options.progress(done, std::max(done, expectedFrames));
  }
  // Failures inside the loop break out rather than return, so this call balances resume on every
  // path.
  plugin.suspend();
  // Filled in after a failure as well; frames then counts just the blocks the sink accepted.
  if (report != nullptr) {
    report->frames = done;
    report->audioSeconds = static_cast<double>(done) / sampleRate;
    report->processingSeconds = std::chrono::duration<double>(busy).count();
  }
  return ok;
}

bool ProcessAudio(Plugin& plugin, const Audio& input, const ProcessOptions& options, Audio* output,
                  ProcessReport* report, std::string* error) {
  std::size_t position = 0;
  // Hands out the input in order: 1000 frames with a block size of 512 give 512, then 488, then 0,
  // which ends the loop. Each channel must hold at least frameCount samples. The block has a
  // matching channel for each one because ProcessStream compares the counts before its first call.
  const BlockSource source = [&input, &position](Block* block, std::size_t maxFrames, std::size_t* got,
                                                 std::string*) {
    *got = std::min(maxFrames, input.frameCount - position);
    for (std::size_t c = 0; c < input.channels.size(); ++c) {
      std::copy_n(input.channels[c].begin() + static_cast<std::ptrdiff_t>(position), *got, (*block)[c].begin());
    }
    position += *got;
    return true;
  };
  Audio result;
  result.sampleRate = input.sampleRate;
  const BlockSink sink = [&result](const Block& block, std::size_t frames, std::string*) {
    result.channels.resize(block.size());
    for (std::size_t c = 0; c < block.size(); ++c) {
      // The block keeps its full size even when the last one is short, so just the first frames
      // samples are appended.
      result.channels[c].insert(result.channels[c].end(), block[c].begin(),
                                block[c].begin() + static_cast<std::ptrdiff_t>(frames));
    }
    result.frameCount += frames;
    return true;
  };
  // The result is built locally and moved out at the end, so a failed run leaves *output as it
  // was.
  if (!ProcessStream(plugin, static_cast<int>(input.channels.size()), input.sampleRate, input.frameCount, source,
                     sink, options, report, error)) {
    return false;
  }
  // With no input frames the sink never ran and no channels were made; the result still gets one
  // empty channel per plug-in output.
  if (result.channels.empty() && plugin.effect() != nullptr) {
    result.channels.assign(static_cast<std::size_t>(plugin.effect()->numOutputs), std::vector<double>());
  }
  *output = std::move(result);
  return true;
}

}  // namespace plughost
