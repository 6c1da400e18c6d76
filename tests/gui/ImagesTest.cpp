// Image handles: loads from the embedded logo and from files, what failures
// leave behind, and what drawing puts on the canvas.
#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/gui/PaintFixture.h"

using VSTGUI::CColor;
using trelltest::kClear;

namespace {

// A pattern whose every pixel tells where it came from: red = 8 x column,
// green = 8 x row, blue 200, opaque.
CColor PatternAt(int x, int y) { return CColor{uint8_t(8 * x), uint8_t(8 * y), 200, 255}; }

// Writes a 30 x 24 PNG of the pattern, with one half-transparent pixel at
// (1, 1), and answers its path.
std::string WritePatternPng(const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 24);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 24; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < 30; ++x) row[x] = VSTGUI::CBitmap::Premultiply(PatternAt(x, y));
  }
  reinterpret_cast<uint32_t*>(data + stride)[1] = VSTGUI::CBitmap::Premultiply(CColor{255, 255, 255, 128});
  cairo_surface_mark_dirty(surface);
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  return path;
}

// Writes a 2 x 2 PNG of 16 bits a channel (RGBA), opaque red at the top left,
// opaque blue elsewhere; the image data is one stored (uncompressed) block.
std::string Write16BitPng(const std::string& path) {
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
  const std::string red("\xFF\xFF\x00\x00\x00\x00\xFF\xFF", 8), blue("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8);
  const std::string rows = std::string(1, '\0') + red + blue + std::string(1, '\0') + blue + blue;
  uint32_t a = 1, b = 0;
  for (unsigned char byte : rows) a = (a + byte) % 65521, b = (b + a) % 65521;
  const auto size = uint16_t(rows.size());
  const std::string stored = std::string("\x78\x01\x01", 3) + char(size & 0xFF) + char(size >> 8) +
                             char(~size & 0xFF) + char((~size >> 8) & 0xFF) + rows + be32((b << 16) | a);
  const std::string header = be32(2) + be32(2) + std::string("\x10\x06\x00\x00\x00", 5);
  std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) +
                                               chunk("IDAT", stored) + chunk("IEND", "");
  return path;
}

class Images : public trelltest::PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    char pattern[] = "/tmp/trell-images-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    // A folder name with a letter outside ASCII.
    folder = directory + "/Bilder-\xC3\xA9t\xC3\xA9";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    png = WritePatternPng(folder + "/pattern.png");
    image = Trell_ImageCreate();
  }
  void TearDown() override {
    Trell_ImageFree(image);
    std::system(("rm -rf '" + directory + "'").c_str());
    PaintFixture::TearDown();
  }

  std::string directory, folder, png;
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
  EXPECT_EQ(Trell_ImageLoadResource(image, 7), 0);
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
  const std::string deep = Write16BitPng(folder + "/deep.png");
  ASSERT_EQ(Trell_ImageLoadFile(image, deep.c_str()), 1);
  EXPECT_EQ(Trell_ImageGetWidth(image), 2.0);
  ASSERT_EQ(Trell_ImageDraw(image, shell.get(), 0, 0, 2, 2, 0, 0), 1);
  EXPECT_EQ(at(0, 0), (CColor{255, 0, 0, 255}));
  EXPECT_EQ(at(1, 1), (CColor{0, 0, 255, 255}));
}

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

}  // namespace
