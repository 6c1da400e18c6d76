// Image handles: loads from the embedded logo and from files, what failures
// leave behind, and what drawing puts on the canvas.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/gui/PaintFixture.h"

using VSTGUI::CColor;
using trelltest::kClear;
namespace fs = std::filesystem;

namespace {

// A pattern whose every pixel tells where it came from: red = 8 x column,
// green = 8 x row, blue 200, opaque.
CColor PatternAt(int x, int y) { return CColor{uint8_t(8 * x), uint8_t(8 * y), 200, 255}; }

// A PNG file of RGBA rows (each row its filter byte 0, then the samples) at 8
// or 16 bits a sample, the image data one stored (uncompressed) deflate
// block: enough for small test images, with no encoder needed.
void WritePng(const fs::path& path, int width, int height, int bitDepth, const std::string& rows) {
  ASSERT_LE(rows.size(), 65535u);
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(uint32_t(data.size())) + type + data + be32(crc(type + data));
  };
  uint32_t a = 1, b = 0;
  for (unsigned char byte : rows) a = (a + byte) % 65521, b = (b + a) % 65521;
  const auto size = uint16_t(rows.size());
  const std::string stored = std::string("\x78\x01\x01", 3) + char(size & 0xFF) + char(size >> 8) +
                             char(~size & 0xFF) + char((~size >> 8) & 0xFF) + rows + be32((b << 16) | a);
  const std::string header =
      be32(uint32_t(width)) + be32(uint32_t(height)) + char(bitDepth) + std::string("\x06\x00\x00\x00", 4);
  std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) +
                                               chunk("IDAT", stored) + chunk("IEND", "");
}

// A 30 x 24 PNG of the pattern, with one half-transparent white pixel at
// (1, 1).
void WritePatternPng(const fs::path& path) {
  std::string rows;
  for (int y = 0; y < 24; ++y) {
    rows += '\0';
    for (int x = 0; x < 30; ++x) {
      const CColor c = x == 1 && y == 1 ? CColor{255, 255, 255, 128} : PatternAt(x, y);
      rows += {char(c.red), char(c.green), char(c.blue), char(c.alpha)};
    }
  }
  WritePng(path, 30, 24, 8, rows);
}

// A 2 x 2 PNG of 16 bits a channel (RGBA), opaque red at the top left,
// opaque blue elsewhere.
void Write16BitPng(const fs::path& path) {
  const std::string red("\xFF\xFF\x00\x00\x00\x00\xFF\xFF", 8), blue("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8);
  WritePng(path, 2, 2, 16, std::string(1, '\0') + red + blue + std::string(1, '\0') + blue + blue);
}

// A path as the plug-in is given one: the bytes themselves on Linux, the
// system's code page on Windows. Empty when the code page cannot spell it.
std::string NarrowPath(const fs::path& path) {
#ifdef _WIN32
  const std::wstring wide = path.wstring();
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
  if (length <= 0 || lossy) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &narrow[0], length, nullptr, &lossy);
  narrow.pop_back();  // the terminating zero
  return lossy ? std::string() : narrow;
#else
  return path.string();
#endif
}

class Images : public trelltest::PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    directory = fs::temp_directory_path() /
                ("trell-images-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    // A folder name with a letter outside ASCII, where the code page has it.
    fs::path chosen = directory / fs::u8path("Bilder-\xC3\xA9t\xC3\xA9");
    nonAsciiFolder = !NarrowPath(chosen).empty();
    if (!nonAsciiFolder) chosen = directory / "Bilder";
    std::error_code error;
    ASSERT_TRUE(fs::create_directories(chosen, error)) << error.message();
    folderPath = chosen;
    folder = NarrowPath(chosen);
    WritePatternPng(folderPath / "pattern.png");
    png = folder + "/pattern.png";
    image = Trell_ImageCreate();
  }
  void TearDown() override {
    Trell_ImageFree(image);
    std::error_code error;
    fs::remove_all(directory, error);
    PaintFixture::TearDown();
  }

  fs::path directory, folderPath;
  bool nonAsciiFolder = false;
  std::string folder, png;
  TrellImage* image = nullptr;
};

TEST_F(Images, ResourceZeroIsThe200By200Logo) {
  ASSERT_EQ(Trell_ImageLoadResource(image, 0), 1);
  EXPECT_EQ(Trell_ImageGetWidth(image), 200.0);
  EXPECT_EQ(Trell_ImageGetHeight(image), 200.0);
  EXPECT_EQ(Trell_ImageGetNoAlpha(image), 0);
  int r = 0, g = 0, b = 0, a = 9;
  ASSERT_EQ(Trell_ImageGetTransparentColor(image, &r, &g, &b, &a), 1);
  EXPECT_EQ((CColor{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}), (CColor{255, 255, 255, 0}));
  // Only the lowest 16 bits of the number count; the name finds it too.
  EXPECT_EQ(Trell_ImageLoadResource(image, 65536), 1);
  EXPECT_EQ(Trell_ImageLoadResourceName(image, "KESTRAVON-triangle_logo_2012.PNG"), 1);
  EXPECT_EQ(Trell_ImageGetWidth(image), 200.0);
}

TEST_F(Images, AFailedLoadLeavesTheHandleEmptyEvenAfterAGoodOne) {
  ASSERT_EQ(Trell_ImageLoadResource(image, 0), 1);
  EXPECT_EQ(Trell_ImageLoadResource(image, 8), 0);
  EXPECT_EQ(Trell_ImageGetWidth(image), 0.0);
  EXPECT_EQ(Trell_ImageGetHeight(image), 0.0);

  ASSERT_EQ(Trell_ImageLoadResource(image, 0), 1);
  EXPECT_EQ(Trell_ImageLoadResource(image, -1), 0);  // resource 65535
  EXPECT_EQ(Trell_ImageLoadResourceName(image, "no such resource"), 0);
  EXPECT_EQ(Trell_ImageLoadResourceName(image, nullptr), 0);

  ASSERT_EQ(Trell_ImageLoadFile(image, png.c_str()), 1);
  EXPECT_EQ(Trell_ImageLoadFile(image, (folder + "/missing.png").c_str()), 0);
  EXPECT_EQ(Trell_ImageGetWidth(image), 0.0);
  // A file that is not an image.
  EXPECT_EQ(Trell_ImageLoadFile(image, (folder + "/..").c_str()), 0);
  EXPECT_EQ(Trell_ImageLoadFile(image, nullptr), 0);

  // An empty handle answers 0 to everything but a load and free.
  int r = 5;
  EXPECT_EQ(Trell_ImageGetTransparentColor(image, &r, &r, &r, &r), 0);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(Trell_ImageSetTransparentColor(image, 1, 2, 3, 4), 0);
  EXPECT_EQ(Trell_ImageSetNoAlpha(image, 1), 0);
  EXPECT_EQ(Trell_ImageGetNoAlpha(image), 0);
  EXPECT_EQ(Trell_ImageDraw(image, shell.get(), 0, 0, 10, 10, 0, 0), 0);
  EXPECT_FALSE(anyDrawn());
}

TEST_F(Images, FileLoadsFromAFolderWithANonAsciiNameAndSetsNoAlpha) {
  if (!nonAsciiFolder) GTEST_SKIP() << "the system code page has no letter outside ASCII to test with";
  ASSERT_EQ(Trell_ImageLoadFile(image, png.c_str()), 1);
  EXPECT_EQ(Trell_ImageGetWidth(image), 30.0);
  EXPECT_EQ(Trell_ImageGetHeight(image), 24.0);
  EXPECT_EQ(Trell_ImageGetNoAlpha(image), 1);
  EXPECT_EQ(Trell_ImageSetNoAlpha(image, 256), 1);
  EXPECT_EQ(Trell_ImageGetNoAlpha(image), 0);
  EXPECT_EQ(Trell_ImageSetNoAlpha(image, 0x1FF), 1);
  EXPECT_EQ(Trell_ImageGetNoAlpha(image), 255);
}

TEST_F(Images, FileOfSixteenBitsAChannelLoads) {
  Write16BitPng(folderPath / "deep.png");
  ASSERT_EQ(Trell_ImageLoadFile(image, (folder + "/deep.png").c_str()), 1);
  EXPECT_EQ(Trell_ImageGetWidth(image), 2.0);
  ASSERT_EQ(Trell_ImageDraw(image, shell.get(), 0, 0, 2, 2, 0, 0), 1);
  EXPECT_EQ(at(0, 0), (CColor{255, 0, 0, 255}));
  EXPECT_EQ(at(1, 1), (CColor{0, 0, 255, 255}));
}

#ifdef _WIN32
// A 32-bit process cannot hold the 3.6 GB such a header asks for: the load
// fails instead of ending the process.
TEST_F(Images, AFileClaimingMorePixelsThanMemoryHoldsFailsToLoad) {
  WritePng(folderPath / "huge.png", 30000, 30000, 8, std::string(1, '\0') + std::string(4, '\x7F'));
  EXPECT_EQ(Trell_ImageLoadFile(image, (folder + "/huge.png").c_str()), 0);
  EXPECT_EQ(Trell_ImageGetWidth(image), 0.0);
}
#endif

TEST_F(Images, DrawTruncatesDestinationAndOffsetToWholePixels) {
  ASSERT_EQ(Trell_ImageLoadFile(image, png.c_str()), 1);
  ASSERT_EQ(Trell_ImageDraw(image, shell.get(), 10.9, 0, 30.2, 20, 5.7, 0), 1);
  // 19 x 20 pixels of the image from its column 5, at x 10.
  EXPECT_EQ(at(10, 0), PatternAt(5, 0));
  EXPECT_EQ(at(28, 19), PatternAt(23, 19));
  EXPECT_EQ(at(17, 12), PatternAt(12, 12));
  EXPECT_FALSE(anyDrawn(0, 0, 10, kSide));
  EXPECT_FALSE(anyDrawn(29, 0, kSide, kSide));
  EXPECT_FALSE(anyDrawn(0, 20, kSide, kSide));
}

TEST_F(Images, SourceBeyondTheImageAndBackwardDestinationsDrawNothing) {
  ASSERT_EQ(Trell_ImageLoadFile(image, png.c_str()), 1);
  EXPECT_EQ(Trell_ImageDraw(image, shell.get(), 0, 0, 40, 40, 25, 20), 1);
  EXPECT_EQ(at(4, 3), PatternAt(29, 23));
  EXPECT_FALSE(anyDrawn(5, 0, kSide, kSide));
  EXPECT_FALSE(anyDrawn(0, 4, kSide, kSide));
  context->flush();
  canvas->fill(kClear);
  EXPECT_EQ(Trell_ImageDraw(image, shell.get(), 30, 30, 0, 0, 0, 0), 1);
  EXPECT_EQ(Trell_ImageDraw(image, shell.get(), std::nan(""), 0, HUGE_VAL, 10, -HUGE_VAL, 0), 1);
  EXPECT_FALSE(anyDrawn());
}

TEST_F(Images, DrawBlendsByTheImagesAlpha) {
  Trell_SetFillColor(shell.get(), 0, 0, 0, 255);
  Trell_DrawRect(shell.get(), 0, 0, 40, 40, VSTGUI::kDrawFilled);
  ASSERT_EQ(Trell_ImageLoadFile(image, png.c_str()), 1);
  Trell_ImageDraw(image, shell.get(), 0, 0, 30, 24, 0, 0);
  const CColor halfWhiteOverBlack = at(1, 1);
  EXPECT_EQ(halfWhiteOverBlack.alpha, 255);
  EXPECT_NEAR(halfWhiteOverBlack.red, 128, 2);
  EXPECT_EQ(at(2, 1), PatternAt(2, 1));
}

TEST_F(Images, AlphaBlendUsesTheLowestByteOfItsAlpha) {
  ASSERT_EQ(Trell_ImageLoadFile(image, png.c_str()), 1);
  ASSERT_EQ(Trell_ImageDrawAlphaBlend(image, shell.get(), 0, 0, 30, 24, 0, 0, 511), 1);
  EXPECT_EQ(at(5, 5), PatternAt(5, 5));

  context->flush();
  canvas->fill(kClear);
  ASSERT_EQ(Trell_ImageDrawAlphaBlend(image, shell.get(), 0, 0, 30, 24, 0, 0, 128), 1);
  const CColor faded = at(5, 5);
  EXPECT_NEAR(faded.alpha, 128, 1);
  EXPECT_NEAR(faded.red, PatternAt(5, 5).red, 2);  // colours unchanged
  EXPECT_NEAR(faded.blue, 200, 2);

  context->flush();
  canvas->fill(kClear);
  ASSERT_EQ(Trell_ImageDrawAlphaBlend(image, shell.get(), 0, 0, 30, 24, 0, 0, 256), 1);
  EXPECT_FALSE(anyDrawn());
}

TEST_F(Images, TransparentDrawIgnoresTheTransparentColour) {
  ASSERT_EQ(Trell_ImageLoadResource(image, 0), 1);
  ASSERT_EQ(Trell_ImageSetTransparentColor(image, 255, 255, 511, -1), 1);
  int r = 0, g = 0, b = 0, a = 0;
  Trell_ImageGetTransparentColor(image, &r, &g, &b, &a);
  EXPECT_EQ((CColor{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}), (CColor{255, 255, 255, 255}));
  ASSERT_EQ(Trell_ImageLoadFile(image, png.c_str()), 1);
  Trell_ImageSetTransparentColor(image, 8 * 3, 8 * 4, 200, 255);
  ASSERT_EQ(Trell_ImageDrawTransparent(image, shell.get(), 0, 0, 30, 24, 0, 0), 1);
  EXPECT_EQ(at(3, 4), PatternAt(3, 4));
}

TEST_F(Images, NullHandlesAndMissingPaintsAnswerZero) {
  EXPECT_EQ(Trell_ImageFree(nullptr), 0);
  TrellImage* empty = Trell_ImageCreate();
  EXPECT_EQ(Trell_ImageFree(empty), 1);
  EXPECT_EQ(Trell_ImageLoadFile(nullptr, png.c_str()), 0);
  EXPECT_EQ(Trell_ImageLoadResource(nullptr, 0), 0);
  EXPECT_EQ(Trell_ImageLoadResourceName(nullptr, "x"), 0);
  EXPECT_EQ(Trell_ImageGetWidth(nullptr), 0.0);
  EXPECT_EQ(Trell_ImageGetHeight(nullptr), 0.0);
  EXPECT_EQ(Trell_ImageGetNoAlpha(nullptr), 0);
  EXPECT_EQ(Trell_ImageSetNoAlpha(nullptr, 1), 0);
  EXPECT_EQ(Trell_ImageSetTransparentColor(nullptr, 1, 1, 1, 1), 0);
  EXPECT_EQ(Trell_ImageDraw(nullptr, shell.get(), 0, 0, 9, 9, 0, 0), 0);
  ASSERT_EQ(Trell_ImageLoadResource(image, 0), 1);
  EXPECT_EQ(Trell_ImageDraw(image, nullptr, 0, 0, 9, 9, 0, 0), 0);
  shell->drawContext = nullptr;
  EXPECT_EQ(Trell_ImageDraw(image, shell.get(), 0, 0, 9, 9, 0, 0), 0);
  EXPECT_EQ(Trell_ImageDrawAlphaBlend(image, shell.get(), 0, 0, 9, 9, 0, 0, 255), 0);
  EXPECT_EQ(Trell_ImageDrawTransparent(image, shell.get(), 0, 0, 9, 9, 0, 0), 0);
  EXPECT_FALSE(anyDrawn());
}

TEST_F(Images, ABitmapLivesWhileSomeoneHoldsIt) {
  ASSERT_EQ(Trell_ImageLoadResource(image, 0), 1);
  // Drawing takes no reference: the handle's is the only one.
  Trell_ImageDraw(image, shell.get(), 0, 0, 40, 40, 0, 0);
  EXPECT_TRUE(anyDrawn());
}

#ifndef _WIN32
// Caps the address space just above what the process uses now.
void CapAddressSpace() {
  std::size_t pagesInUse = 0;
  std::ifstream("/proc/self/statm") >> pagesInUse;
  const rlim_t cap = static_cast<rlim_t>(pagesInUse) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
}

// In a child process, a bitmap too big for the memory left comes out empty
// instead of ending the process.
TEST(BitmapMemory, PixelsThatCannotBeAllocatedLeaveAnEmptyBitmap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers manage the address space themselves";
#endif
  EXPECT_EXIT(
      {
        CapAddressSpace();
        VSTGUI::CBitmap huge(30000, 30000);  // 3.6 GB of pixels
        std::_Exit(huge.pixelWidth() == 0 && huge.pixelHeight() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

#else
// A 32-bit process has no room for 3.6 GB of pixels: the bitmap comes out
// empty instead of ending the process.
TEST(BitmapMemory, PixelsThatCannotBeAllocatedLeaveAnEmptyBitmap) {
  if (sizeof(void*) > 4) GTEST_SKIP() << "a 64-bit process may have the room";
  VSTGUI::CBitmap huge(30000, 30000);
  EXPECT_EQ(huge.pixelWidth(), 0);
  EXPECT_EQ(huge.pixelHeight(), 0);
}

// The standard bitmap resources of the test program (TestBitmaps.rc): what a
// resource load falls back on where no "DATA" resource exists.
TEST(BitmapResources, StandardBitmapsDecodeByNumberAndName) {
  const CColor red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  for (VSTGUI::CBitmap* bitmap : {VSTGUI::CBitmap::fromBitmapResource(7), VSTGUI::CBitmap::fromBitmapResource(65543),
                                  VSTGUI::CBitmap::fromBitmapResourceName("PATTERN")}) {
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixelWidth(), 2);
    EXPECT_EQ(bitmap->pixelHeight(), 2);
    EXPECT_EQ(bitmap->getPixel(0, 0), red);
    EXPECT_EQ(bitmap->getPixel(1, 0), green);
    EXPECT_EQ(bitmap->getPixel(0, 1), blue);
    EXPECT_EQ(bitmap->getPixel(1, 1), white);
    EXPECT_EQ(bitmap->getNoAlpha(), 0);
    bitmap->forget();
  }
  for (VSTGUI::CBitmap* missing : {VSTGUI::CBitmap::fromBitmapResource(8), VSTGUI::CBitmap::fromBitmapResource(0),
                                   VSTGUI::CBitmap::fromBitmapResourceName("NOTHING"),
                                   VSTGUI::CBitmap::fromBitmapResourceName(nullptr)}) {
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->pixelWidth(), 0);
    EXPECT_EQ(missing->pixelHeight(), 0);
    missing->forget();
  }
}

TEST_F(Images, WithoutADataResourceTheStandardBitmapOfThatNumberOrNameLoads) {
  EXPECT_EQ(Trell_ImageLoadResource(image, 7), 1);
  EXPECT_EQ(Trell_ImageGetWidth(image), 2.0);
  EXPECT_EQ(Trell_ImageGetHeight(image), 2.0);
  EXPECT_EQ(Trell_ImageLoadResourceName(image, "pattern"), 1);  // names match ignoring case
  EXPECT_EQ(Trell_ImageGetWidth(image), 2.0);
  EXPECT_EQ(Trell_ImageLoadResource(image, 8), 0);
}
#endif

}  // namespace
