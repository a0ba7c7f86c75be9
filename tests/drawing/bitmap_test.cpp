#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "tests/support/bmp32.h"

using namespace platform;

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// The pixels of one colour, as (x, y) pairs.
std::set<std::pair<int, int>> PixelsOf(const TBitmap& b, uint32_t colour) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == colour) out.insert({x, y});
  return out;
}

struct Box {
  int x1, y1, x2, y2;  // inclusive
};
Box BoundsOf(const TBitmap& b, uint32_t colour) {
  Box box{1 << 30, 1 << 30, -1, -1};
  for (auto [x, y] : PixelsOf(b, colour)) {
    box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
    box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
  }
  return box;
}

}  // namespace

TEST(Bitmap, SizeIsAtLeastOnePixelAndStartsBlack) {
  TBitmap b(0, -5);
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Height(), 1);
  b.SetPixel(0, 0, kWhite);
  b.SetSize(7, 3);
  EXPECT_EQ(b.Width(), 7);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(PixelsOf(b, 0).size(), 21u);
  EXPECT_GE(b.Stride(), 7 * 4);
  b.SetSize(100000, 2);
  EXPECT_EQ(b.Width(), TBitmap::kMaxSide);
  EXPECT_EQ(b.Height(), 2);
}

TEST(Bitmap, ColoursAreRedInTheLowByteAndRawRowsAreSurfaceWords) {
  TBitmap b(4, 2);
  b.SetPixel(1, 1, 0x00332211);  // blue 0x33, green 0x22, red 0x11
  EXPECT_EQ(b.Pixel(1, 1), 0x00332211u);
  uint32_t word;
  std::memcpy(&word, b.Data() + b.Stride() + 4, 4);
  EXPECT_EQ(word & 0xFFFFFF, 0x00112233u);  // 0x00RRGGBB
  EXPECT_EQ(b.Pixel(-1, 0), 0u);
  EXPECT_EQ(b.Pixel(4, 0), 0u);
}

TEST(Bitmap, FillRectLeavesOutRightAndBottomAndClips) {
  TBitmap b(10, 10);
  b.FillRect(8, 7, 2, 3, kGreen);  // corners in any order
  auto box = BoundsOf(b, kGreen);
  EXPECT_EQ(box.x1, 2);
  EXPECT_EQ(box.y1, 3);
  EXPECT_EQ(box.x2, 7);
  EXPECT_EQ(box.y2, 6);
  b.FillRect(-5, -5, 100, 100, kRed);
  EXPECT_EQ(PixelsOf(b, kRed).size(), 100u);
}

TEST(Bitmap, ThinLinesTakeTheFirstPointAndLeaveOutTheLast) {
  struct Case {
    int x1, y1, x2, y2;
    std::set<std::pair<int, int>> pixels;
  } cases[] = {
      {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},  // halves step on
      {5, 5, 5, 5, {{5, 5}}},                          // no length: one dot
      {-3, 2, 2, 2, {{0, 2}, {1, 2}}},                 // clipped at the left edge
  };
  for (const auto& c : cases) {
    TBitmap b(10, 10);
    b.SetPen(kWhite);
    b.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(PixelsOf(b, kWhite), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(Bitmap, AFarLongLineIsClippedNotWalked) {
  TBitmap b(20, 20);
  b.SetPen(kWhite);
  b.Line(-2000000000, 7, 2000000000, 7);
  EXPECT_EQ(PixelsOf(b, kWhite).size(), 20u);
  b.Line(-2000000000, -2000000000, -2000000000 + 5, 2000000000);  // wholly outside
  EXPECT_EQ(PixelsOf(b, kWhite).size(), 20u);
}

TEST(Bitmap, AWideLineFromFarOutsideStillCrossesTheBitmap) {
  TBitmap b(20, 20);
  b.SetPen(kRed, 3);
  b.Line(-2000000000, -2000000000, 2000000000, 2000000000);  // slanted: Cairo strokes it
  for (int i = 1; i < 19; ++i) EXPECT_EQ(b.Pixel(i, i), kRed) << i;
  EXPECT_EQ(b.Pixel(15, 2), 0u);
}

TEST(Bitmap, DottedAndDashedPatternsStartAtTheFirstPixel) {
  TBitmap b(60, 2);
  b.SetPen(kWhite, 1, TPenStyle::Dot);
  b.Line(0, 0, 60, 0);
  b.SetPenStyle(TPenStyle::Dash);
  b.Line(0, 1, 60, 1);
  for (int x = 0; x < 60; ++x) {
    EXPECT_EQ(b.Pixel(x, 0) == kWhite, x % 6 < 3) << x;
    EXPECT_EQ(b.Pixel(x, 1) == kWhite, x % 24 < 18) << x;
  }
}

TEST(Bitmap, WideLinesCoverExactRowsAndColumns) {
  struct Case {
    int width;
    Box box;
  } cases[] = {
      {2, {10, 49, 19, 50}}, {3, {10, 49, 19, 51}}, {4, {10, 48, 19, 51}},
      {5, {10, 48, 19, 52}}, {8, {10, 46, 19, 53}},
  };
  for (const auto& c : cases) {
    TBitmap b(40, 100);
    b.SetPen(kRed, c.width);
    b.Line(10, 50, 20, 50);
    auto box = BoundsOf(b, kRed);
    EXPECT_EQ(box.x1, c.box.x1) << c.width;
    EXPECT_EQ(box.y1, c.box.y1) << c.width;
    EXPECT_EQ(box.x2, c.box.x2) << c.width;
    EXPECT_EQ(box.y2, c.box.y2) << c.width;
    EXPECT_EQ(PixelsOf(b, kRed).size(),
              size_t(c.box.x2 - c.box.x1 + 1) * size_t(c.box.y2 - c.box.y1 + 1));  // solid, one colour
    // The same line drawn vertically covers the transposed box.
    TBitmap v(100, 40);
    v.SetPen(kRed, c.width);
    v.Line(50, 20, 50, 10);
    auto vb = BoundsOf(v, kRed);
    EXPECT_EQ(vb.x1, c.box.y1) << c.width;
    EXPECT_EQ(vb.x2, c.box.y2) << c.width;
  }
  // Drawn the other way, and diagonally through Cairo, a wide line covers the same band.
  for (int width : {2, 3, 4, 5}) {
    TBitmap h(40, 100), d(40, 100);
    h.SetPen(kRed, width);
    h.Line(20, 50, 10, 50);
    d.SetPen(kRed, width);
    d.Line(10, 50, 20, 51);  // nearly across: Cairo strokes it
    EXPECT_EQ(BoundsOf(h, kRed).x1, 10) << width;
    EXPECT_EQ(BoundsOf(h, kRed).x2, 19) << width;
    EXPECT_EQ(BoundsOf(d, kRed).x1, 10) << width;
    EXPECT_LE(BoundsOf(d, kRed).x2, 20) << width;  // its end cap stands square to the slant
    EXPECT_EQ(BoundsOf(h, kRed).y1, BoundsOf(d, kRed).y1) << width;
  }
  TBitmap b(10, 10);
  b.SetPen(kRed, 100);
  EXPECT_EQ(b.PenWidth(), 8);
  b.SetPenWidth(0);
  EXPECT_EQ(b.PenWidth(), 1);
}

TEST(Bitmap, RectanglesAndWideDotsCoverTheirBoxes) {
  TBitmap b(30, 30);
  b.SetPen(kRed, 2);
  b.SetBrush(kWhite);
  b.Rectangle(5, 5, 15, 12);
  auto box = BoundsOf(b, kRed);
  EXPECT_EQ(box.x1, 5);
  EXPECT_EQ(box.y1, 5);
  EXPECT_EQ(box.x2, 14);
  EXPECT_EQ(box.y2, 11);
  EXPECT_EQ(b.Pixel(6, 6), kRed);  // two pixels of pen inside the box
  EXPECT_EQ(b.Pixel(7, 7), kWhite);
  EXPECT_EQ(PixelsOf(b, kWhite).size(), 6u * 3u);
  TBitmap d(30, 30);
  d.SetPen(kGreen, 3);
  d.Line(10, 10, 10, 10);  // no length: a square of the pen's width
  EXPECT_EQ(PixelsOf(d, kGreen), (std::set<std::pair<int, int>>{
                                     {9, 9}, {10, 9}, {11, 9}, {9, 10}, {10, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}));
}

TEST(Bitmap, EllipseIsFilledByTheBrushAndOutlinedInsideItsBox) {
  TBitmap b(40, 40);
  b.SetPen(kRed);
  b.SetBrush(kWhite);
  b.Ellipse(10, 10, 21, 21);
  auto outline = BoundsOf(b, kRed);
  EXPECT_EQ(outline.x1, 10);
  EXPECT_EQ(outline.y1, 10);
  EXPECT_EQ(outline.x2, 20);
  EXPECT_EQ(outline.y2, 20);
  EXPECT_EQ(b.Pixel(15, 15), kWhite);
  EXPECT_EQ(b.Pixel(10, 15), kRed);
  EXPECT_EQ(b.Pixel(20, 15), kRed);
  EXPECT_EQ(b.Pixel(10, 10), 0u);  // the box's corner lies outside the ellipse
  b.SetBrushClear();
  b.SetPen(kGreen);
  b.Ellipse(30, 30, 36, 36);
  EXPECT_EQ(b.Pixel(33, 33), 0u);  // clear brush: the inside stays
  EXPECT_FALSE(PixelsOf(b, kGreen).empty());
}

TEST(Bitmap, TextIsTransparentCyrillicInTheFontColour) {
  TBitmap b(120, 40);
  b.FillRect(0, 0, 120, 40, kBlue);
  b.SetFontColour(kWhite);
  b.TextOut(5, 5, "\xCB\xE8\xED: 5");  // "Лин: 5"
  auto box = BoundsOf(b, kWhite);
  EXPECT_GE(box.x1, 5);
  EXPECT_GE(box.y1, 5);
  EXPECT_LE(box.y2, 5 + 13);
  EXPECT_GT(box.x2, 5 + 20);
  // Nothing but the background and the text's own colour: no box behind it, no blending.
  EXPECT_EQ(PixelsOf(b, kWhite).size() + PixelsOf(b, kBlue).size(), 120u * 40u);
  // Two different Cyrillic letters draw different shapes (a font without them would draw the same
  // placeholder for both).
  TBitmap a(30, 20), c(30, 20);
  a.SetFontColour(kWhite);
  c.SetFontColour(kWhite);
  a.TextOut(0, 0, "\xC6");  // Ж
  c.TextOut(0, 0, "\xC4");  // Д
  EXPECT_NE(PixelsOf(a, kWhite), PixelsOf(c, kWhite));
}

TEST(Bitmap, DirectAndCairoDrawingInterleave) {
  TBitmap b(30, 30);
  b.SetPen(kWhite);
  b.Line(0, 1, 30, 1);          // direct
  b.SetPen(kRed, 3);
  b.Line(0, 10, 30, 10);        // Cairo
  b.SetPixel(5, 20, kGreen);    // direct
  b.SetPen(kBlue, 2);
  b.Line(0, 25, 30, 25);        // Cairo again, over what was set directly
  b.SetPen(kWhite);
  b.Line(5, 0, 5, 30);          // direct over Cairo's pixels
  EXPECT_EQ(b.Pixel(10, 1), kWhite);
  EXPECT_EQ(b.Pixel(10, 10), kRed);
  EXPECT_EQ(b.Pixel(5, 10), kWhite);
  EXPECT_EQ(b.Pixel(5, 20), kWhite);
  EXPECT_EQ(b.Pixel(10, 25), kBlue);
  EXPECT_EQ(b.Pixel(10, 20), 0u);
}

// ---------------------------------------------------------------- BMP

TEST(Bmp, HeaderRowsAndPaddingAreThoseOfA24BitFile) {
  TBitmap b(3, 2);
  b.SetPixel(0, 0, kRed);    // top-left
  b.SetPixel(2, 1, kBlue);   // bottom-right
  const std::string s = EncodeBmp(b);
  ASSERT_EQ(s.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
  };
  EXPECT_EQ(s.substr(0, 2), "BM");
  EXPECT_EQ(u32(2), s.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(static_cast<uint8_t>(s[28]), 24);
  // Bottom-up: the file's first row is the picture's bottom row, pixels B, G, R.
  EXPECT_EQ(static_cast<uint8_t>(s[54 + 6]), 0xFF);      // blue of (2, 1)
  EXPECT_EQ(static_cast<uint8_t>(s[54 + 12 + 2]), 0xFF);  // red of (0, 0)
  TBmpImage image;
  ASSERT_TRUE(DecodeBmp(s, image));
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.Pixel(0, 0), kRed);
  EXPECT_EQ(image.Pixel(2, 1), kBlue);
  EXPECT_EQ(image.Pixel(1, 0), 0u);
}

TEST(Bmp, ShortOrForeignFilesAreRefused) {
  TBitmap b(5, 5);
  const std::string s = EncodeBmp(b);
  TBmpImage image;
  EXPECT_FALSE(DecodeBmp(s.substr(0, s.size() - 1), image));
  EXPECT_FALSE(DecodeBmp(s.substr(0, 20), image));
  std::string other = s;
  other[28] = 32;  // 32 bits a pixel
  EXPECT_FALSE(DecodeBmp(other, image));
  EXPECT_FALSE(DecodeBmp("", image));
}

// Headers whose sizes have no picture behind them, or none that fits in 32 bits: each is refused
// (the sanitized build stops at any overflow on the way). INT32_MIN as the height has no positive
// counterpart to make it top-down.
TEST(Bmp, SizesBeyondAnyPictureAreRefused) {
  const std::string valid = EncodeBmp(TBitmap(2, 2));
  struct Case {
    uint32_t Width, Height;
  };
  const Case cases[] = {
      {2, 0x80000000u}, {0x80000000u, 2}, {0x80000000u, 0x80000000u}, {2, 0x7FFFFFFFu}, {0x7FFFFFFFu, 2},
      {0xFFFFFFFFu, 2}, {65537, 1}, {1, 65537}, {0, 2}, {2, 0},
  };
  for (const Case& c : cases) {
    for (size_t size : {size_t{54}, valid.size()}) {
      std::string s = valid.substr(0, size);
      std::memcpy(s.data() + 18, &c.Width, 4);
      std::memcpy(s.data() + 22, &c.Height, 4);
      TBmpImage image;
      EXPECT_FALSE(DecodeBmp(s, image)) << c.Width << " x " << c.Height << ", " << size << " bytes";
      EXPECT_EQ(image.Pixels.size(), 0u);
    }
  }
  // A top-down picture of two rows is read as one.
  std::string topDown = valid;
  const uint32_t minusTwo = static_cast<uint32_t>(-2);
  std::memcpy(topDown.data() + 22, &minusTwo, 4);
  TBmpImage image;
  ASSERT_TRUE(DecodeBmp(topDown, image));
  EXPECT_EQ(image.Height, 2);
}

TEST(Bmp, RgbRowsFromTheBottomUp) {
  // Two rows of R, G, B: memory row 0 is the picture's bottom when bottomUp.
  const unsigned char rgb[2][6] = {{255, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 255, 0}};
  TBmpImage image;
  ASSERT_TRUE(DecodeBmp(EncodeBmpRgb(2, 2, &rgb[0][0], 6, true), image));
  EXPECT_EQ(image.Pixel(0, 1), kRed);
  EXPECT_EQ(image.Pixel(1, 0), kGreen);
  ASSERT_TRUE(DecodeBmp(EncodeBmpRgb(2, 2, &rgb[0][0], 6, false), image));
  EXPECT_EQ(image.Pixel(0, 0), kRed);
}

TEST(Bmp, BgraRowsMakeA32BitPicture) {
  // Two rows of B, G, R, A: memory row 0 is the picture's bottom when bottomUp.
  const unsigned char bgra[2][8] = {{0, 0, 255, 255, 1, 2, 3, 255}, {0, 255, 0, 255, 9, 8, 7, 255}};
  const std::string s = EncodeBmpBgra(2, 2, &bgra[0][0], 8, true);
  ASSERT_EQ(s.size(), 54u + 2 * 2 * 4);
  TBmpImage image;
  ASSERT_TRUE(testing_support::DecodeBmp32(s, image));
  EXPECT_EQ(testing_support::BmpField(s, 28, 2), 32u);      // bits a pixel
  EXPECT_EQ(testing_support::BmpField(s, 34, 4), 16u);      // image size
  EXPECT_EQ(image.Pixel(0, 1), kRed);
  EXPECT_EQ(image.Pixel(1, 1), 0x00010203u);
  EXPECT_EQ(image.Pixel(0, 0), kGreen);
  ASSERT_TRUE(testing_support::DecodeBmp32(EncodeBmpBgra(2, 2, &bgra[0][0], 8, false), image));
  EXPECT_EQ(image.Pixel(0, 0), kRed);
  EXPECT_EQ(EncodeBmpBgra(0, 2, &bgra[0][0], 8, true), "");
}

TEST(Bmp, WritesAndReadsAFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("kandor_bmp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TBitmap b(600, 600);
  b.SetPixel(599, 599, kGreen);
  const std::string path = BackslashPath((dir / "scheme.bmp").string());
  ASSERT_TRUE(WriteBmp(path, b));
  EXPECT_EQ(std::filesystem::file_size(dir / "scheme.bmp"), 54u + 600u * 1800u);
  TBmpImage image;
  ASSERT_TRUE(ReadBmp(path, image));
  EXPECT_EQ(image.Pixel(599, 599), kGreen);
  EXPECT_FALSE(WriteBmp(BackslashPath((dir / "no" / "such.bmp").string()), b));
  std::filesystem::remove_all(dir);
}
