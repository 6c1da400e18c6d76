/*
 * Checks how slider values are saved to and loaded from a state chunk, and how the file records
 * beneath behave. A chunk is a row of 4-byte floats that begins with the marker -1000. Saving puts
 * record 0 in write mode and runs DoSerialize; loading fills the same record, puts it in read mode
 * and runs Initialize, Serialize and SliderChange in that order. One DoSerialize serves both
 * directions, because TransferValue writes or reads according to the record's mode. The sliders
 * must therefore be transferred in the same order each time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/Paths.h"
#include "tests/runtime/TestEffect.h"

namespace {

// Copies the bytes, which matters because a later save may reuse the storage behind the pointer.
std::vector<unsigned char> Bytes(const void* data, int size) {
  const auto* first = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(first, first + size);
}

// Copies the floats in the machine's own byte order, so chunks built here match saved ones on the
// same machine.
std::vector<unsigned char> ChunkOf(std::vector<float> floats) {
  std::vector<unsigned char> bytes(floats.size() * 4);
  std::memcpy(bytes.data(), floats.data(), bytes.size());
  return bytes;
}

TEST(StateChunkTest, SaveBeginsWithTheMarkerBytesAndHoldsTheSerialisedValues) {
  TestEffect effect;
  effect.SliderValues[1] = 1.5;
  effect.SliderValues[3] = -2.0;
  void* data = nullptr;
  // The marker and three sliders make 4 * 4 = 16 bytes.
  ASSERT_EQ(effect.DoGetStateChunk(&data, false), 16);
  const auto bytes = Bytes(data, 16);
  // -1000.0f has the bit pattern 0xC47A0000, stored here with the lowest byte first.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
            (std::vector<unsigned char>{0x00, 0x00, 0x7A, 0xC4}));
  EXPECT_EQ(bytes, ChunkOf({-1000.0f, 1.5f, 0.0f, -2.0f}));
  EXPECT_EQ(effect.Files[0].Mode, FileModeWrite);
}

TEST(StateChunkTest, SaveOfNothingReturnsZeroAndLeavesThePointer) {
  TestEffect effect;
  // With no value transferred there is no chunk at all, not even a lone marker.
  effect.serializedSliders = 0;
  int sentinel = 0;
  void* data = &sentinel;
  EXPECT_EQ(effect.DoGetStateChunk(&data, true), 0);
  EXPECT_EQ(data, &sentinel);
}

TEST(StateChunkTest, ShortOrUnmarkedChunksAreTakenWholeAndChangeNothing) {
  // The float next to -1000, so the marker has to match exactly and not within a tolerance.
  const float notMarker = std::nextafter(-1000.0f, 0.0f);  // -999.99994
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"0 bytes", {}},
      {"1 byte", {0x00}},
      {"2 bytes", {0x00, 0x00}},
      {"3 bytes", {0x00, 0x00, 0x7A}},
      {"near marker", ChunkOf({notMarker, 5.0f})},
      {"NaN marker", ChunkOf({nan, 5.0f})},
  };
  for (auto& c : cases) {
    TestEffect effect;
    effect.SliderValues[1] = 7.0;
    const int size = static_cast<int>(c.bytes.size());
    // The full size is returned although the chunk is not used, so the return value does not say
    // whether anything was loaded.
    EXPECT_EQ(effect.DoSetStateChunk(c.bytes.data(), size, false), size) << c.what;
    EXPECT_TRUE(effect.log.empty()) << c.what;
    EXPECT_EQ(effect.SliderValues[1], 7.0) << c.what;
    EXPECT_EQ(effect.InitCount, 0) << c.what;
  }
}

TEST(StateChunkTest, NullOrNegativeSizedChunksAreIgnoredSafely) {
  TestEffect effect;
  // The size comes back as given, even a negative one, and no section runs.
  EXPECT_EQ(effect.DoSetStateChunk(nullptr, 260, false), 260);
  EXPECT_EQ(effect.DoSetStateChunk(nullptr, -4, false), -4);
  EXPECT_TRUE(effect.log.empty());
}

TEST(StateChunkTest, MarkerAloneRunsTheSectionsInOrderAndChangesNoValue) {
  TestEffect effect;
  effect.SliderValues[1] = 7.0;
  const auto chunk = ChunkOf({-1000.0f});
  // DoSerialize still asks for three values, but the record ends after the marker, so each
  // transfer leaves its slider as it was.
  EXPECT_EQ(effect.DoSetStateChunk(const_cast<unsigned char*>(chunk.data()), 4, false), 4);
  EXPECT_EQ(effect.log, (std::vector<std::string>{"Initialize", "Serialize", "SliderChange"}));
  EXPECT_EQ(effect.SliderValues[1], 7.0);
  EXPECT_EQ(effect.Files[0].Mode, FileModeRead);
}

TEST(StateChunkTest, FewerValuesLeaveTheRestAndTrailingBytesAreIgnored) {
  TestEffect effect;
  effect.SliderValues[3] = 9.0;
  auto chunk = ChunkOf({-1000.0f, 1.0f, 2.0f});
  chunk.push_back(0x11);  // a partial float
  chunk.push_back(0x22);
  // Three floats and two spare bytes make 14; all of them count as taken although only 12 are
  // used.
  EXPECT_EQ(effect.DoSetStateChunk(chunk.data(), static_cast<int>(chunk.size()), false), 14);
  // The marker counts as one of the three floats, so the first slider is read from position 1.
  EXPECT_EQ(effect.Files[0].Data.size(), 3u);
  EXPECT_EQ(effect.SliderValues[1], 1.0);
  EXPECT_EQ(effect.SliderValues[2], 2.0);
  EXPECT_EQ(effect.SliderValues[3], 9.0);
}

TEST(StateChunkTest, NonFiniteValuesAreLoadedAsTheyAre) {
  TestEffect effect;
  auto chunk = ChunkOf({-1000.0f, std::nanf(""), -INFINITY, 0.1f});
  effect.DoSetStateChunk(chunk.data(), static_cast<int>(chunk.size()), false);
  EXPECT_TRUE(std::isnan(effect.SliderValues[1]));
  EXPECT_EQ(effect.SliderValues[2], -INFINITY);
  // The slider gets the float widened to double, which is not equal to the double 0.1.
  EXPECT_EQ(effect.SliderValues[3], static_cast<double>(0.1f));
}

TEST(StateChunkTest, SaveLoadSaveGivesIdenticalBytes) {
  TestEffect first;
  first.serializedSliders = 64;
  // Most of these values do not fit a float exactly. The first save rounds them, and from then on
  // float to double and back loses nothing, which is why the second save can match byte for byte.
  for (int k = 1; k <= 64; ++k) first.SliderValues[k] = k * 0.37 - 5.0;
  void* data = nullptr;
  const int size = first.DoGetStateChunk(&data, false);
  // The marker and 64 sliders make 65 * 4 = 260 bytes.
  ASSERT_EQ(size, 260);
  const auto saved = Bytes(data, size);

  TestEffect second;
  second.serializedSliders = 64;
  auto copy = saved;
  second.DoSetStateChunk(copy.data(), size, false);
  void* again = nullptr;
  ASSERT_EQ(second.DoGetStateChunk(&again, false), 260);
  EXPECT_EQ(Bytes(again, 260), saved);
}

TEST(StateChunkTest, LoadingTheChunkTheLastSaveHandedOutIsSafe) {
  // A host may pass back the very pointer it got from the save.
  TestEffect effect;
  effect.SliderValues[1] = 3.0;
  effect.SliderValues[2] = 4.0;
  void* data = nullptr;
  const int size = effect.DoGetStateChunk(&data, false);
  // Cleared so that the old values can only come back out of the chunk. The load must not
  // overwrite the bytes behind the pointer before it has read them.
  effect.SliderValues[1] = effect.SliderValues[2] = 0.0;
  EXPECT_EQ(effect.DoSetStateChunk(data, size, false), size);
  EXPECT_EQ(effect.SliderValues[1], 3.0);
  EXPECT_EQ(effect.SliderValues[2], 4.0);
}

TEST(StateChunkTest, RepeatedSavesReuseTheRecordStorage) {
  TestEffect effect;
  void* first = nullptr;
  void* second = nullptr;
  effect.DoGetStateChunk(&first, false);
  effect.DoGetStateChunk(&second, false);
  // The second save lands at the same address, so a host that wants to keep a chunk has to copy it
  // before saving again.
  EXPECT_EQ(first, second);
}

TEST(FileRecordTest, TransferInEachMode) {
  TestEffect effect;
  FileRecord& record = effect.Files[0];
  double value = 3.25;
  effect.TransferValue(0, value);  // closed: nothing
  EXPECT_TRUE(record.Data.empty());

  record.Mode = FileModeWrite;
  // A write beyond the end fills the gap with zeros: positions 0 to 4 become 0, the value goes to
  // 5 and the position moves on to 6.
  record.Position = 5;
  effect.TransferValue(0, value);
  EXPECT_EQ(record.Data, (std::vector<float>{0, 0, 0, 0, 0, 3.25f}));
  EXPECT_EQ(record.Position, 6);

  double tenth = 0.1;
  effect.TransferValue(0, tenth);
  EXPECT_EQ(record.Data[6], 0.1f);  // rounded to float

  record.Mode = FileModeRead;
  record.Position = 6;
  double read = 0.0;
  effect.TransferValue(0, read);
  EXPECT_EQ(read, static_cast<double>(0.1f));
  read = 42.0;
  // Position 7 equals the number of stored floats. A read there changes neither the variable nor
  // the position.
  effect.TransferValue(0, read);  // past the end: unchanged
  EXPECT_EQ(read, 42.0);
  EXPECT_EQ(record.Position, 7);

  effect.TransferValue(1, read);  // no such record
  effect.TransferValue(-1, read);
  effect.CloseFile(1);
  EXPECT_EQ(read, 42.0);
}

TEST(FileRecordTest, ClosingANamedWriteRecordWritesOneByteEachBesideTheModule) {
  // In a folder of its own: another test, maybe running at the same time,
  // lists the plain files beside the module and must not see this one.
  const std::string folder =
      "file_record_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  ASSERT_TRUE(std::filesystem::create_directory(ModulePath(folder)));
  const std::string name = folder + "/output.bin";
  const std::string path = ModulePath(name);
  TestEffect effect;
  FileRecord& record = effect.Files[0];
  record.Name = "/" + name;  // a leading delimiter is dropped
  record.Mode = FileModeWrite;
  // Each value is rounded to an integer and cut to its low byte: -1 gives 0xFF, 255.99995 rounds
  // to 256 and gives 0x00, and 300 is 0x12C and gives 0x2C.
  for (double v : {1.0, 2.5, -1.0, 255.99995, 300.0}) effect.TransferValue(0, v);
  effect.CloseFile(0);

  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good()) << path;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, (std::vector<unsigned char>{0x01, 0x02, 0xFF, 0x00, 0x2C}));
  EXPECT_TRUE(record.Name.empty());
  EXPECT_TRUE(record.Data.empty());
  EXPECT_EQ(record.Position, 0);
  EXPECT_EQ(record.Mode, FileModeClosed);
  file.close();  // Windows removes no open file
  std::error_code error;
  std::filesystem::remove_all(ModulePath(folder), error);
}

TEST(FileRecordTest, UnwritableDataFileStillResetsTheRecord) {
  TestEffect effect;
  FileRecord& record = effect.Files[0];
  record.Name = "no/such/folder/out.bin";
  record.Mode = FileModeWrite;
  double v = 1.0;
  effect.TransferValue(0, v);
  effect.CloseFile(0);
  // The record is reset even when the file cannot be opened, so it can be used again and its data
  // does not pile up.
  EXPECT_EQ(record.Mode, FileModeClosed);
  EXPECT_TRUE(record.Data.empty());
}

}  // namespace
