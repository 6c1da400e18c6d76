/*
 * Checks the state an effect object keeps between calls: memory blocks, sliders, strings, file
 * names, initialisation counts, file records and image handles. Most tests build a bare TestEffect
 * without a shell, call its operations directly and compare its public fields. Opening, resuming
 * and loading state each reset or rerun a different part, so several tests also check what must
 * stay as it was. Hooks for data files and the log are set back to null by the tests that install
 * them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/DebugLog.h"
#include "runtime/Paths.h"
#include "transform/FFTTables.h"
#include "runtime/TrellHandlers.h"
#include "tests/runtime/TestEffect.h"

namespace {

TEST(EffectObjectTest, NewObjectHoldsItsDefaults) {
  TestEffect effect;
  EXPECT_EQ(effect.Shell, nullptr);
  ASSERT_EQ(effect.Files.size(), 1u);
  EXPECT_EQ(effect.Files[0].Mode, FileModeClosed);
  EXPECT_TRUE(effect.Files[0].Name.empty());
  EXPECT_TRUE(effect.Files[0].Data.empty());
  EXPECT_EQ(effect.SliderValues, std::vector<double>(128, 0.0));
  EXPECT_EQ(effect.Samples, std::vector<double>(64, 0.0));
  EXPECT_EQ(effect.InitCount, 0);
  EXPECT_EQ(effect.LastRedrawTime, 0);
  EXPECT_EQ(effect.RedrawRate, 0.0);
  EXPECT_TRUE(effect.Blocks.empty());
  EXPECT_EQ(effect.StringCount, 0.0);
}

// The block key is the index divided by 65536 and rounded down, and the offset is what remains,
// from 0 to 65535. So -1 lies in block -1 at offset 65535; division that truncates toward zero
// would put it in block 0 with a negative offset. INT32_MIN divides evenly into block -32768.
TEST(EffectObjectTest, MemoryAddressesMapToBlocksByFloorDivision) {
  TestEffect effect;
  struct Case {
    int index;
    int key;
    int offset;
  } cases[] = {{-1, -1, 65535}, {65536, 1, 0}, {0, 0, 0}, {65535, 0, 65535}, {-65536, -1, 0},
               {-65537, -2, 65535}, {INT32_MIN, -32768, 0}, {INT32_MAX, 32767, 65535}};
  for (const Case& c : cases) {
    double* p = effect.GetPointer(c.index);
    ASSERT_EQ(effect.Blocks.count(c.key), 1u) << c.index;
    EXPECT_EQ(p, effect.Blocks[c.key].data() + c.offset) << c.index;
    EXPECT_EQ(effect.Blocks[c.key].size(), 65536u);
  }
}

// Callers may keep a pointer into a block while other blocks are created, so adding blocks must
// not move existing ones. DoOpen drops all the blocks, and the old pointer is not used after it.
TEST(EffectObjectTest, FirstTouchCreatesAZeroBlockThatStaysPut) {
  TestEffect effect;
  double* first = effect.GetPointer(10);
  EXPECT_EQ(*first, 0.0);
  *first = 4.5;
  EXPECT_EQ(effect.Blocks.size(), 1u);
  EXPECT_EQ(effect.GetPointer(11), first + 1);  // same block, nothing created
  EXPECT_EQ(effect.Blocks.size(), 1u);
  for (int k = 1; k < 40; ++k) effect.GetPointer(k * 65536);
  EXPECT_EQ(effect.GetPointer(10), first);  // still valid after other blocks arrived
  EXPECT_EQ(*first, 4.5);
  effect.DoOpen();
  EXPECT_TRUE(effect.Blocks.empty());
}

TEST(EffectObjectTest, SliderSelectsByRoundingRuleLowSevenBits) {
  TestEffect effect;
  struct Case {
    double number;
    std::size_t element;
  } cases[] = {{0.9998, 0}, {0.9999, 1}, {-1.0, 127}, {128.0, 0}, {64.0, 64}, {127.4, 127}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(&effect.Slider(c.number), &effect.SliderValues[c.element]) << c.number;
}

// Looking up a missing string inserts an empty one, so even the read of index 8 raises StringCount
// to 2. File names are held apart from strings: they survive ClearStrings, and setting one again
// replaces it.
TEST(EffectObjectTest, StringsAndFileNames) {
  TestEffect effect;
  effect.GetString(7) = "seven";
  EXPECT_EQ(effect.StringCount, 1.0);
  EXPECT_EQ(effect.GetString(7), "seven");  // present: nothing inserted
  EXPECT_EQ(effect.StringCount, 1.0);
  EXPECT_EQ(effect.GetString(8), "");
  EXPECT_EQ(effect.StringCount, 2.0);

  effect.SetFileName(7, "file.png");
  EXPECT_EQ(effect.ResolveName(7), "file.png");  // the file name wins over the string
  EXPECT_EQ(effect.ResolveName(8), "");
  effect.SetFileName(7, "other.png");
  EXPECT_EQ(effect.FileNames.size(), 1u);

  effect.ClearStrings();
  EXPECT_TRUE(effect.Strings.empty());
  EXPECT_EQ(effect.StringCount, 0.0);
  EXPECT_EQ(effect.FileNames.at(7), "other.png");
}

TEST(EffectObjectTest, OpenResetsMemoryStringsAndRedrawClockOnly) {
  TestEffect effect;
  effect.GetPointer(3);
  effect.GetString(1) = "x";
  effect.SetFileName(2, "keep");
  effect.LastRedrawTime = 77;
  effect.SliderValues[5] = 9.0;
  effect.InitCount = 3;
  effect.DoOpen();
  EXPECT_TRUE(effect.Blocks.empty());
  EXPECT_TRUE(effect.Strings.empty());
  EXPECT_EQ(effect.LastRedrawTime, 0);
  EXPECT_EQ(effect.FileNames.size(), 1u);
  EXPECT_EQ(effect.SliderValues[5], 9.0);
  EXPECT_EQ(effect.InitCount, 3);
}

// Each call returns the running count, and only the first runs the initialisation. At INT32_MAX
// the count stays put, because one more increment would overflow a signed integer.
TEST(EffectObjectTest, InitializeOnceCountsAndRunsOnlyFirstTime) {
  TestEffect effect;
  EXPECT_EQ(effect.DoInitializeOnce(), 1);
  EXPECT_EQ(effect.initializations, 1);
  EXPECT_EQ(effect.DoInitializeOnce(), 2);
  EXPECT_EQ(effect.initializations, 1);
  effect.InitCount = INT32_MAX;  // endless reloads stay defined
  EXPECT_EQ(effect.DoInitializeOnce(), INT32_MAX);
  EXPECT_EQ(effect.initializations, 1);
}

// Each resume initialises, and the first state load does so once more, independently of the resume
// before it. The count goes 1, 2, stays at 2 for the second load, then reaches 3 with the next
// resume.
TEST(EffectObjectTest, ResumeThenFirstStateLoadInitialisesTwiceSecondLoadNot) {
  TestEffect effect;
  effect.DoResume();
  EXPECT_EQ(effect.log, (std::vector<std::string>{"Initialize", "SliderChange"}));
  float chunk[] = {StateChunkMarker};
  effect.DoSetStateChunk(chunk, sizeof chunk, false);
  EXPECT_EQ(effect.initializations, 2);
  effect.DoSetStateChunk(chunk, sizeof chunk, false);
  EXPECT_EQ(effect.initializations, 2);
  effect.DoResume();
  EXPECT_EQ(effect.initializations, 3);
}

std::vector<std::string> dataFilesOpened;
void RecordDataFile(const std::string& path) { dataFilesOpened.push_back(path); }

// Without a name nothing is opened at all: the module's folder itself (what an
// empty name would give) is never tried. A named record is, for contrast.
TEST(EffectObjectTest, DestroyingARecordInWriteModeWithoutNameWritesNothing) {
  dataFilesOpened.clear();
  SetDataFileObserverForTesting(RecordDataFile);
  std::vector<std::string> before;
  ListFiles(ModuleDirectory(), before);
  auto* effect = new TestEffect;
  // Saving state leaves record 0 in write mode with data pending, so that deleting the object is
  // the moment a file could be written.
  effect->DoGetStateChunk(nullptr, false);
  ASSERT_EQ(effect->Files[0].Mode, FileModeWrite);
  ASSERT_FALSE(effect->Files[0].Data.empty());
  delete effect;
  EXPECT_EQ(dataFilesOpened, std::vector<std::string>());
  std::vector<std::string> after;
  ListFiles(ModuleDirectory(), after);
  EXPECT_EQ(before.size(), after.size());

  auto* named = new TestEffect;
  named->DoGetStateChunk(nullptr, false);
  // The folder does not exist, so the attempt to open is observed although no file can result from
  // it.
  named->Files[0].Name = "no/such/folder/state.bin";
  delete named;
  EXPECT_EQ(dataFilesOpened, std::vector<std::string>{ModulePath("no/such/folder/state.bin")});
  SetDataFileObserverForTesting(nullptr);
}

// The rig sits in an inner scope so that its effect object is gone before the counts are compared.
// Images 0 and 1 each take one handle for the resource and one for the file, which makes four.
TEST(EffectObjectTest, DestructionFreesEveryImageHandle) {
  ResetFakeImages();
  SetDebugLogPathForTesting("/nonexistent-folder/fenk.log.txt");  // the failed loads log nowhere
  {
    TestRig rig;
    rig.effect->SetFileName(0, "logo.png");
    rig.effect->SetFileName(1, "missing.png");
    // The script applies to all images, so logo.png fails here just like missing.png.
    FakeImages().resourceLoads = false;
    FakeImages().fileLoads = false;
    rig.effect->GetImage(0);
    rig.effect->GetImage(1);
    rig.effect->GetImage(2);  // no file name: no handle
  }
  EXPECT_EQ(FakeImages().created, FakeImages().freed);
  EXPECT_EQ(FakeImages().created, 4);  // two attempts per named image
  SetDebugLogPathForTesting(nullptr);
}

}  // namespace

namespace {

TEST(EffectObjectTest, EffectObjectsBuiltAtOnceOnThreadsShareOneTableBuild) {
  // Each test runs in a process of its own, so these are the first effect
  // objects of the process: they race for the one-time table build.
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  std::vector<double> firstTwiddle(kThreads, 0.0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      // Spinning until all eight threads have arrived makes the constructions start close
      // together, which gives the race a real chance to happen.
      while (ready.load() < kThreads) {
      }
      TestEffect effect;
      // Construction returns only once the tables are complete.
      firstTwiddle[t] = FFTTwiddles(16)[0].re;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(FFTTablesBuilt, 1);
  // For size 16 the first cosine is about 0.924. Each slot starts at 0, so a thread that read an
  // unfinished table would show up here. Each thread writes only its own slot, and join makes the
  // values visible to this one.
  for (const double re : firstTwiddle) EXPECT_DOUBLE_EQ(re, std::cos(2.0 * 3.141592653589793 / 16.0));
}

}  // namespace
