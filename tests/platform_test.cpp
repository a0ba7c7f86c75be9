/*
 * Tests of the platform layer: cp1251 text conversion checked against the system iconv converter,
 * saturating and half-to-even number conversions under every floating-point rounding mode, the
 * linear congruential random generator and its clock seeding, backslash paths resolved without
 * regard to case over a real temporary folder, the report queue, and the recorder that captures GL
 * calls. Several tests change process-wide state (the rounding mode, the installed clock, an
 * environment variable, the current GL output) and set it back before they end. RandSeed is left
 * where the random tests put it.
 */
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gl_calls.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/report.h"
#include "platform/text1251.h"
#include "tests/support/map_writer.h"

using namespace platform;

// ---------------------------------------------------------------- cp1251 text

TEST(Text1251, EveryByteMatchesTheSystemConverter) {
  // iconv is the reference converter; a result of (iconv_t)-1 means the system cannot convert from
  // CP1251, and the test stops.
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;  // no character in the code page
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* pin = in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Each byte converts in one call, and pout is left just past the last byte written, so
    // std::string(out, pout) holds exactly the UTF-8 for that byte.
    ASSERT_NE(iconv(cd, &pin, &inLeft, &pout, &outLeft), static_cast<size_t>(-1)) << b;
    EXPECT_EQ(ToUtf8(std::string(1, static_cast<char>(b))), std::string(out, pout)) << "byte " << b;
  }
  iconv_close(cd);
}

TEST(Text1251, EveryByteSurvivesARoundTrip) {
  // All 256 bytes, NUL and 0x98 included, must come back unchanged, so FromUtf8 has to undo
  // whatever ToUtf8 makes of every byte.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

// Each sequence with no cp1251 form becomes a single '?', and the ASCII around it is kept.
TEST(Text1251, TextWithoutACp1251FormBecomesQuestionMarks) {
  EXPECT_EQ(FromUtf8("a\xE4\xB8\xAD" "b"), "a?b");        // a CJK character
  EXPECT_EQ(FromUtf8("a\xD0"), "a?");                    // cut inside a character
  EXPECT_EQ(FromUtf8("\x80z"), "?z");                    // a stray continuation byte
  EXPECT_EQ(ToUtf8(FromUtf8("Новая ёлка №5")), "Новая ёлка №5");
}

// SameText ignores case for Latin and for the cp1251 Cyrillic letters, Ё/ё and Ї/ї included; texts
// of different lengths never match.
TEST(Text1251, NamesCompareAsWindowsComparesThem) {
  struct Case { const char* a; const char* b; bool same; };
  const Case cases[] = {
      {"Maps1", "MAPS1", true},         {"Город", "гОРОД", true},    {"ёлка", "ЁЛКА", true},
      {"Їжак", "їжак", true},           {"город", "горот", false},   {"a", "ab", false},
      {"Environment", "environment", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SameText(FromUtf8(c.a), FromUtf8(c.b)), c.same) << c.a << " / " << c.b;
}

// LfLineEnds drops a CR only when an LF follows it, so "\r\r\n" keeps its first CR and becomes
// "\r\n"; a lone or trailing CR and empty text are unchanged.
TEST(Text1251, LineEndsForOtherProgramsLoseOnlyTheCrBeforeLf) {
  struct Case { const char* text; const char* lf; };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\rb"}, {"a\r", "a\r"}, {"\r\r\n", "\r\n"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LfLineEnds(c.text), c.lf) << c.text;
}

// ---------------------------------------------------------------- numbers

TEST(Numeric, ConversionsAreDefinedForEveryInput) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Round is half to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). NaN gives 0 for all three
  // conversions. Infinities and values past the int32 range clamp to its limits.
  struct Case { double x; int32_t round, trunc, floor; };
  const Case cases[] = {
      {2.5, 2, 2, 2},         {3.5, 4, 3, 3},        {-2.5, -2, -2, -3},   {0.5, 0, 0, 0},
      {-1.7, -2, -1, -2},     {1.2, 1, 1, 1},        {nan, 0, 0, 0},       {inf, hi, hi, hi},
      {-inf, lo, lo, lo},     {1e300, hi, hi, hi},   {-1e300, lo, lo, lo}, {2147483647.4, hi, hi, hi},
      {-2147483648.4, lo, lo, lo}, {2147483648.0, hi, hi, hi},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToInt(c.x), c.round) << c.x;
    EXPECT_EQ(TruncToInt(c.x), c.trunc) << c.x;
    EXPECT_EQ(FloorToInt(c.x), c.floor) << c.x;
  }
  // The 64-bit form follows the same rules: 1e19 is past int64 and clamps to its maximum, and
  // 4.5e12 + 0.5 is an exact half that rounds to the even 4500000000000.
  EXPECT_EQ(RoundToInt64(nan), 0);
  EXPECT_EQ(RoundToInt64(1e19), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundToInt64(4.5e12 + 0.5), 4500000000000);
}

// Rounding must not depend on the floating-point rounding mode a library may have left behind, and
// must agree with the hardware's round-to-nearest-even wherever that mode is set.
TEST(Numeric, RoundingIsHalfToEvenInEveryRoundingMode) {
  // Values sit right at halves. 2.4999999999999996 is the largest double below 2.5 and gives 2.
  // 4503599627370495.5 is one of the last halves below 2^52 and goes to the even 4503599627370496.
  struct Case { double x; int64_t round; };
  const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999999999999996, 2},
                        {0.49999999999999994, 0}, {-7.5000000000000009, -8}, {4503599627370495.5, 4503599627370496},
                        {4503599627370497.0, 4503599627370497}, {-1e17, -100000000000000000}};
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const auto& c : cases) {
      volatile double x = c.x;  // read at run time, under the mode just set
      EXPECT_EQ(RoundToInt64(x), c.round) << c.x << " mode " << mode;
    }
  }
  // The random sweep needs round-to-nearest back in place, since std::nearbyint is its reference
  // and follows the current mode.
  std::fesetround(FE_TONEAREST);
  uint32_t seed = 7;
  for (int i = 0; i < 100000; ++i) {
    // The seed, taken as a signed 32-bit value over 65536, spans about ±32768. Scaling by 1..7
    // quarters gives many exact quarters and halves.
    seed = seed * 134775813u + 1u;
    volatile double x = (static_cast<int32_t>(seed) / 65536.0) * ((i % 7) + 1) / 4;
    EXPECT_EQ(RoundToInt64(x), static_cast<int64_t>(std::nearbyint(x))) << x;
  }
}

// The 32-bit rounding takes the 64-bit one and meets its range at the ends: every value from the
// halves around the limits to the edge of whole doubles (2^52), in every rounding mode.
TEST(Numeric, RoundingTo32BitsSaturatesAtTheLimitsOfTheRange) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  struct Case { double x; int32_t round; };
  // 2147483646.5 goes to the even 2147483646, but the next double above it lies past the half and
  // rounds to 2147483647. 2147483647.5 would round to 2^31 and clamps to hi. -2147483648.5 rounds
  // to the even -2^31, which is lo itself.
  const Case cases[] = {{2147483646.5, 2147483646}, {2147483646.5000005, hi},     {2147483647.5, hi},
                        {-2147483647.5, lo},         {-2147483648.5, lo},         {-2147483646.5, -2147483646},
                        {4503599627370495.5, hi},    {-4503599627370495.5, lo},   {4503599627370496.0, hi},
                        {-4503599627370497.0, lo},   {-0.0, 0},                   {-0.49999999999999994, 0},
                        {1e-300, 0}};
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const auto& c : cases) {
      volatile double x = c.x;
      EXPECT_EQ(RoundToInt(x), c.round) << c.x << " mode " << mode;
    }
  }
  std::fesetround(FE_TONEAREST);
  uint64_t seed = 11;
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Magnitudes from below one up to 2^44, halves included.
    volatile double x = static_cast<double>(static_cast<int64_t>(seed) >> (20 + i % 40)) / ((i % 3) + 1);
    const double n = std::nearbyint(x);
    // The reference clamps the nearest integer at ±2^31. -2147483648.0 is lo exactly, so clamping
    // there changes nothing.
    const int32_t want = n >= 2147483648.0 ? hi : n <= -2147483648.0 ? lo : static_cast<int32_t>(n);
    EXPECT_EQ(RoundToInt(x), want) << x;
  }
}

// ---------------------------------------------------------------- random generator

TEST(Random, FollowsTheLinearCongruentialSequence) {
  RandSeed = 1;
  EXPECT_EQ(Random(100), 3);  // seed 134775814: 134775814 * 100 >> 32
  EXPECT_EQ(RandSeed, 134775814u);
  // Each step sets seed = seed * 134775813 + 1 modulo 2^32. Random() returns that new seed over
  // 2^32, which keeps it in [0, 1).
  uint32_t expected = RandSeed * 134775813u + 1u;
  const double r = Random();
  EXPECT_EQ(RandSeed, expected);
  EXPECT_DOUBLE_EQ(r, expected / 4294967296.0);
  RandSeed = 0xFFFFFFFFu;  // the sequence wraps at 32 bits
  Random(1);
  EXPECT_EQ(RandSeed, static_cast<uint32_t>(0xFFFFFFFFull * 134775813ull + 1));
}

TEST(Random, StaysInRange) {
  RandSeed = 12345;
  for (int i = 0; i < 10000; ++i) {
    const int32_t v = Random(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    const double d = Random();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  // A bound of zero or below gives 0, with no range to draw from.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
}

TEST(Random, RandomizeSeedsFromTheInstalledClock) {
  // Going by the checks below, the fixed clock supplies time of day 0.25, tick count 1000 and seed
  // 4242. Randomize takes its seed from whichever clock is installed.
  TFixedClock clock(0.25, 1000, 4242);
  SetClock(&clock);
  Randomize();
  EXPECT_EQ(RandSeed, 4242u);
  EXPECT_DOUBLE_EQ(TimeOfDay(), 0.25);
  EXPECT_EQ(GetTickCount(), 1000u);
  SetClock(nullptr);
  // With the clock removed, the system clock answers, and its time of day is a fraction of a day
  // in [0, 1).
  EXPECT_GE(TimeOfDay(), 0.0);
  EXPECT_LT(TimeOfDay(), 1.0);
}

// ---------------------------------------------------------------- files

namespace {
// Creates any missing parent folders, then writes in binary so the text lands byte for byte.
void Touch(const std::filesystem::path& p, const std::string& text = "x") {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

// Paths are given in cp1251 with backslashes. LinuxPath maps each part to the entry that exists,
// whatever its case, and returns the name as it is spelled on disk.
TEST(Files, BackslashPathsResolveIgnoringCase) {
  testing_support::TTempFolder tmp;
  const std::filesystem::path root = tmp.Path();
  Touch(root / "Maps1" / "Город" / "City.TR", "map");
  const std::string base = BackslashPath(tmp.Path());

  std::string data;
  ASSERT_TRUE(ReadWholeFile(base + FromUtf8("\\maps1\\ГОРОД\\city.tr"), data));
  EXPECT_EQ(data, "map");
  EXPECT_EQ(LinuxPath(base + FromUtf8("\\MAPS1\\город\\CITY.tr")), tmp.Path() + "/Maps1/Город/City.TR");
  // A name that exists nowhere keeps its spelling, so a file written there gets the name asked for.
  EXPECT_EQ(LinuxPath(base + "\\Maps1\\New.tr"), tmp.Path() + "/Maps1/New.tr");
  EXPECT_FALSE(ReadWholeFile(base + "\\Maps1\\New.tr", data));
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(ReadWholeFile(base + "\\Maps1", data));  // a folder is not a file
  EXPECT_TRUE(FolderExists(base + "\\MAPS1"));
  // BackslashPath turns '/' into '\' and UTF-8 into cp1251.
  EXPECT_EQ(BackslashPath("maps/город.tr"), FromUtf8("maps\\город.tr"));
}

TEST(Files, NamesKeptInTheirWindowsBytesAreFound) {
  // A folder and a map copied from a Windows machine byte for byte: their names are cp1251, no
  // UTF-8. They list under their own names and are found by them (all '?' before).
  testing_support::TTempFolder tmp;
  const std::string folder = "\xC3\xEE\xF0\xEE\xE4", file = "\xEA\xE0\xF0\xF2\xE0.tr";  // Город, карта.tr
  Touch(std::filesystem::path(tmp.Path()) / folder / file, "map");
  const std::string base = BackslashPath(tmp.Path());
  const auto entries = ListFolder(base);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, FromUtf8("Город"));
  EXPECT_EQ(ListFolder(base + FromUtf8("\\Город"))[0].Name, FromUtf8("карта.tr"));
  std::string data;
  ASSERT_TRUE(ReadWholeFile(base + FromUtf8("\\ГОРОД\\Карта.TR"), data));
  EXPECT_EQ(data, "map");
  EXPECT_EQ(LinuxPath(base + FromUtf8("\\город\\карта.bmp")), tmp.Path() + "/" + folder + "/карта.bmp");  // a new file gets a UTF-8 name
}

TEST(Files, ANamedPipeIsRefusedWithoutWaiting) {
  // A pipe under a map's name: reading it must not wait for a writer (the program froze until one
  // came), and it counts as taken though it is no file.
  testing_support::TTempFolder tmp;
  ASSERT_EQ(::mkfifo((tmp.Path() + "/pipe.tr").c_str(), 0644), 0);
  const std::string path = BackslashPath(tmp.Path()) + "\\pipe.tr";
  // data starts out non-empty to show that a refused read empties it.
  std::string data = "old";
  EXPECT_FALSE(ReadWholeFile(path, data));
  EXPECT_TRUE(data.empty());
  // FileExists answers only for regular files, while PathExists is true for any entry at all.
  EXPECT_FALSE(FileExists(path));
  EXPECT_TRUE(PathExists(path));
  EXPECT_FALSE(PathExists(BackslashPath(tmp.Path()) + "\\none.tr"));
}

TEST(Files, ExactNamesWinOverOtherSpellings) {
  testing_support::TTempFolder tmp;
  Touch(std::filesystem::path(tmp.Path()) / "a.md", "lower");
  Touch(std::filesystem::path(tmp.Path()) / "A.md", "upper");
  std::string data;
  ASSERT_TRUE(ReadWholeFile(BackslashPath(tmp.Path()) + "\\A.md", data));
  EXPECT_EQ(data, "upper");
  ASSERT_TRUE(ReadWholeFile(BackslashPath(tmp.Path()) + "\\a.MD", data));
  EXPECT_EQ(data, "upper");  // no exact match: the smallest of the matching names, "A.md"
}

// Byte order puts capitals before small letters and cp1251 Cyrillic (0xC0 and up) after ASCII.
// Folders are not grouped apart from files. A missing folder lists as empty.
TEST(Files, FoldersListInByteOrderWithCp1251Names) {
  testing_support::TTempFolder tmp;
  const std::filesystem::path root = tmp.Path();
  Touch(root / "b.md");
  Touch(root / "Трамвай" / "x.md");
  Touch(root / "A.md");
  std::filesystem::create_directory(root / "Parts");
  const auto entries = ListFolder(BackslashPath(tmp.Path()));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Name, "A.md");
  EXPECT_EQ(entries[1].Name, "Parts");
  EXPECT_TRUE(entries[1].IsFolder);
  EXPECT_EQ(entries[2].Name, "b.md");
  EXPECT_FALSE(entries[2].IsFolder);
  EXPECT_EQ(entries[3].Name, FromUtf8("Трамвай"));
  EXPECT_TRUE(ListFolder(BackslashPath(tmp.Path()) + "\\missing").empty());
}

TEST(Files, WrittenFilesReadBack) {
  testing_support::TTempFolder tmp;
  const std::string path = BackslashPath(tmp.Path()) + FromUtf8("\\карта.bmp");
  // Content with NUL bytes survives the round trip, and on disk the file gets the UTF-8 form of
  // its cp1251 name.
  ASSERT_TRUE(WriteWholeFile(path, std::string("\0\1\2", 3)));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(tmp.Path()) / "карта.bmp"));
  std::string data;
  ASSERT_TRUE(ReadWholeFile(path, data));
  EXPECT_EQ(data, std::string("\0\1\2", 3));
  // WriteWholeFile creates no missing folders and reports failure instead.
  EXPECT_FALSE(WriteWholeFile(BackslashPath(tmp.Path()) + "\\no\\such\\folder.bmp", "x"));
}

TEST(Files, TheProgramFolderCanBeNamedByTheEnvironment) {
  testing_support::TTempFolder tmp;
  ::setenv("KANDOR_PROGRAM_FOLDER", tmp.Path().c_str(), 1);
  const std::string program = ProgramFilePath();
  ::unsetenv("KANDOR_PROGRAM_FOLDER");
  // The folder part of ProgramFilePath must match the variable's folder once both are in canonical
  // form.
  EXPECT_EQ(program.substr(0, program.rfind('\\')),
            BackslashPath(std::filesystem::canonical(tmp.Path()).string()));
  // With the variable unset again, the path names the test executable.
  EXPECT_NE(ProgramFilePath().find("kandor_tests"), std::string::npos);
}

// ---------------------------------------------------------------- reports

TEST(Reports, AreQueuedUntilTaken) {
  // Takes whatever earlier tests left behind, so the queue starts empty.
  TakeReports();
  PostError("Error in Trums.TTrum.Move!");
  PostReport(TReportKind::Information, "caption", "text");
  EXPECT_TRUE(HasReports());
  const auto reports = TakeReports();
  // Reports come back in posting order. PostError files its text as an Error, and taking them
  // empties the queue.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Kind, TReportKind::Error);
  EXPECT_EQ(reports[0].Text, "Error in Trums.TTrum.Move!");
  EXPECT_EQ(reports[1].Caption, "caption");
  EXPECT_FALSE(HasReports());
}

// ---------------------------------------------------------------- recorded GL calls

TEST(GlRecorder, StreamsCompareCallByCall) {
  TGlRecorder a, b;
  const float v[3] = {1, 2, 3};
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  // Both recorders get the same five calls, so they must compare equal call by call.
  for (TGlRecorder* r : {&a, &b}) {
    r->Color3f(1, 0.5f, 0);
    r->Begin(glQuads);
    r->Vertex3fv(v);
    r->End();
    r->MultMatrixf(m);
  }
  EXPECT_EQ(a.Calls, b.Calls);
  // Text puts each call on its own line with its arguments. Begin's mode prints in hex, so glQuads
  // shows as 0x7.
  EXPECT_EQ(a.Text(), "Color 1 0.5 0\nBegin 0x7\nVertex 1 2 3\nEnd\nMultMatrix 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1\n");
  // Changing one recorded argument breaks equality. It is then put back, so that only the next
  // difference counts.
  b.Calls[2].Args[1] = 2.5f;
  EXPECT_NE(a.Calls, b.Calls);
  b.Calls[2].Args[1] = 2;
  b.Enable(glCullFaceCap);
  a.Disable(glCullFaceCap);
  // The same enum passed through Enable and through Disable must still differ, so the call's kind
  // is part of each comparison.
  EXPECT_NE(a.Calls, b.Calls) << "the same enum through another call";
}

TEST(GlRecorder, IsReachedThroughTheCurrentOutput) {
  TGlRecorder recorder;
  // With no output installed, Gl() takes calls and drops them. Only the call made while the
  // recorder is installed is kept.
  Gl().Color3f(1, 1, 1);  // nothing installed: the call goes nowhere
  SetGl(&recorder);
  Gl().LineWidth(2);
  SetGl(nullptr);
  Gl().LineWidth(3);
  ASSERT_EQ(recorder.Calls.size(), 1u);
  EXPECT_EQ(recorder.Text(), "LineWidth 2\n");
}
