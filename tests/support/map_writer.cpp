/*
 * Turns a TMapDescription into the bytes of a .tr map in a chosen form. WriteMap writes the magic,
 * then a header in the KD forms, then the rails, the type names and the route table in that order
 * through TByteWriter, and records where each section starts in TMapSections. WriteMapFile puts
 * those bytes at a path, and LoadMapDescription does so inside a TTempFolder.
 */
#include "tests/support/map_writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/files.h"

namespace testing_support {

namespace {

// Appends little-endian integers to Out: I32(0x01020304) adds the bytes 04 03 02 01, and U8 keeps
// only the low byte of its argument.
class TByteWriter {
 public:
  void U8(uint32_t v) { Out += static_cast<char>(v & 0xFF); }
  void U16(uint32_t v) { U8(v); U8(v >> 8); }
  void I32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    U16(u); U16(u >> 16);
  }
  void Bytes(const std::string& s) { Out += s; }
  std::string Out;
};

}  // namespace

// TR gives -1 and each KD form gives its enum value less one, so KD0 is 0 and KD4 is 4.
int FormVersion(TMapForm form) { return form == TMapForm::TR ? -1 : static_cast<int>(form) - 1; }

std::string WriteMap(const TMapDescription& map, TMapForm form, TMapSections* sections) {
  const int version = FormVersion(form);
  const bool old = version < 0;
  TByteWriter w;
  w.Bytes(!map.Magic.empty() ? map.Magic : old ? "TR" : "KD");
  if (!old) {
    w.I32(map.VersionOverride.value_or(version));
    w.I32(map.HeaderValue);
  }
  TMapSections at;
  at.Rails = w.Out.size();
  const int32_t railCount = map.RailCountOverride.value_or(static_cast<int32_t>(map.Rails.size()));
  // TR stores the rail count in 16 bits, so only the low bits of a larger count are written; the
  // KD forms use 32 bits.
  if (old) w.U16(static_cast<uint32_t>(railCount)); else w.I32(railCount);
  for (const TRail& r : map.Rails) {
    // Only version 4 stores coordinates in 32 bits; the other forms keep only their low 16 bits.
    if (version == 4) {
      w.I32(r.X1); w.I32(r.Y1); w.I32(r.X2); w.I32(r.Y2);
    } else {
      w.U16(static_cast<uint32_t>(r.X1)); w.U16(static_cast<uint32_t>(r.Y1));
      w.U16(static_cast<uint32_t>(r.X2)); w.U16(static_cast<uint32_t>(r.Y2));
    }
    w.U8(r.Param); w.U8(r.Flags); w.U8(r.Load); w.U8(r.KindFlags);
    if (!old) w.I32(r.ObjectModel);
  }
  at.Types = w.Out.size();
  // Versions 2 and 3 write 256 fixed slots of a length byte and a name, empty where no type is
  // given, and a repeated index keeps its last name; version 4 writes a count and index-name
  // pairs; TR, 0 and 1 store no types.
  if (version == 2 || version == 3) {
    std::vector<std::string> names(256);
    for (const auto& [index, name] : map.Types)
      if (index >= 0 && index < 256) names[index] = name;
    for (const auto& name : names) { w.U8(static_cast<uint32_t>(name.size())); w.Bytes(name); }
  } else if (version == 4) {
    w.I32(map.TypeCountOverride.value_or(static_cast<int32_t>(map.Types.size())));
    for (const auto& [index, name] : map.Types) {
      w.I32(index); w.U8(static_cast<uint32_t>(name.size())); w.Bytes(name);
    }
  }
  at.Routes = w.Out.size();
  // Every digit and suffix gets a slot in order, filled from the last route that matches it or
  // from an empty description.
  const int suffixes = version < 2 ? 13 : 14;
  for (int d = 0; d < RouteDigitCount; ++d)
    for (int s = 0; s < suffixes; ++s) {
      TRouteDescription empty;
      const TRouteDescription* route = &empty;
      for (const auto& r : map.Routes)
        if (r.Digit == d && r.Suffix == s) route = &r;
      w.U8(route->PointCountOverride.value_or(static_cast<uint8_t>(route->Waypoints.size())));
      w.U8(route->Reserved);
      if (version == 0 || version == 1 || version == 2 || version == 3) {
        // Type t sets bit t % 8 of byte t / 8, so type 10 sets 0x04 in byte 1; types beyond the
        // set's size are dropped.
        std::vector<uint8_t> bits(version <= 1 ? 4 : 32);
        for (int32_t t : route->Allowed)
          if (t >= 0 && t < static_cast<int32_t>(bits.size()) * 8) bits[t / 8] |= 1u << (t % 8);
        for (uint8_t b : bits) w.U8(b);
      } else if (version == 4) {
        w.I32(static_cast<int32_t>(route->Allowed.size()));
        for (int32_t t : route->Allowed) w.I32(t);
      }
      for (int32_t p : route->Waypoints) {
        if (old || version <= 2) w.U16(static_cast<uint32_t>(p)); else w.I32(p);
      }
      // The KD forms pack Express above the low four bits of Cars, so Cars 2 with Express 1 writes
      // 0x12.
      w.U8(old ? route->Cars : (route->Cars & 0x0F) | (route->Express << 4));
      w.U8(route->Interval);
    }
  at.End = w.Out.size();
  if (sections) *sections = at;
  return w.Out;
}

std::string WriteMapFile(const std::string& linuxPath, const TMapDescription& map, TMapForm form) {
  std::ofstream(linuxPath, std::ios::binary) << WriteMap(map, form);
  return platform::BackslashPath(linuxPath);
}

TRail MakeRail(uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t param, uint8_t flags,
               int32_t objectModel) {
  TRail r{};
  r.X1 = x1; r.Y1 = y1; r.X2 = x2; r.Y2 = y2;
  r.Param = param;
  r.Flags = flags;
  r.KindFlags = kind;
  r.ObjectModel = objectModel;
  return r;
}

// The folder and its file are removed when this function returns, so the file exists only while
// LoadFromFile runs.
bool LoadMapDescription(TMap& map, const TMapDescription& description) {
  TTempFolder folder;
  map.FileName = WriteMapFile(folder.Path() + "/map.tr", description, TMapForm::KD4);
  return map.LoadFromFile();
}

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kandor-test-XXXXXX").string();
  // mkdtemp replaces the X's with a unique name and creates the folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  Folder = pattern;
}

TTempFolder::~TTempFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(Folder, ignored);
}

}  // namespace testing_support
