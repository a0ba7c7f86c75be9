// Reading a .tr map file. Two forms: the older one with the magic "TR", and "KD" followed by a
// version 0..4. Every field is read with its size and byte order; a file that ends early, names an
// unknown form or states counts beyond the map's tables is refused as a whole.

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/text1251.h"
#include "world/map.h"

namespace {

// Little-endian fields from a byte buffer; reading past the end sets Failed and yields zeros.
class TByteReader {
 public:
  explicit TByteReader(const std::string& data) : Data(data) {}

  bool Failed = false;

  uint8_t U8() { return Take<uint8_t>(); }
  uint16_t U16() { return Take<uint16_t>(); }
  int16_t I16() { return static_cast<int16_t>(Take<uint16_t>()); }
  int32_t I32() { return static_cast<int32_t>(Take<uint32_t>()); }
  std::string Bytes(size_t n) {
    if (!Have(n)) return {};
    std::string s = Data.substr(Pos, n);
    Pos += n;
    return s;
  }

 private:
  bool Have(size_t n) {
    if (Data.size() - Pos >= n) return true;
    Failed = true;
    Pos = Data.size();
    return false;
  }
  template <class T>
  T Take() {
    if (!Have(sizeof(T))) return 0;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, Data.data() + Pos, sizeof bytes);
    Pos += sizeof bytes;
    if constexpr (std::endian::native == std::endian::big) std::reverse(std::begin(bytes), std::end(bytes));
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }

  const std::string& Data;
  size_t Pos = 0;
};

// The type names that maps without a type table run with.
const char* const kBuiltInTypes[] = {"ГЗРВ-10", "ГЗРВ-10М", "КТМ-5М3", "ЛМ-68",
                                     "ЛМ-68М",  "ЛМ-68ММ",  "ЛВС-86",  "ЛВС-97"};

enum class TForm { Old, KD };

class TMapFileReader {
 public:
  TMapFileReader(TMap& map, const std::string& data) : M(map), In(data) {}

  // Fills the (new) map from the file; false when the file is refused.
  bool Read() {
    const std::string magic = In.Bytes(2);
    if (magic == "TR") {
      Form = TForm::Old;
    } else if (magic == "KD") {
      Form = TForm::KD;
      const uint32_t version = static_cast<uint32_t>(In.I32());
      if (In.Failed || version > 4) return false;
      M.Version = static_cast<int32_t>(version);
      M.HeaderValue = In.I32();
    } else {
      return false;
    }
    return ReadRails() && ReadTypes() && ReadRoutes() && !In.Failed;
  }

 private:
  // rails -> count record*
  bool ReadRails() {
    const int32_t n = Form == TForm::Old ? int32_t{In.U16()} : In.I32();
    if (In.Failed || n < 0 || n > MaxRails) return false;
    M.TruncateRails(n);
    for (int32_t i = 0; i < n && !In.Failed; ++i) {
      TRail& r = M.Rails[i];
      if (Form == TForm::KD && M.Version == 4) {
        r.X1 = In.I32(); r.Y1 = In.I32(); r.X2 = In.I32(); r.Y2 = In.I32();
      } else {
        r.X1 = In.I16(); r.Y1 = In.I16(); r.X2 = In.I16(); r.Y2 = In.I16();
      }
      r.Param = In.U8();
      r.Flags = In.U8();
      r.Load = In.U8();
      r.KindFlags = In.U8();
      r.ObjectModel = Form == TForm::Old ? 0 : In.I32();
      if (Form == TForm::KD && M.Version < 4 && r.Kind() == kindObject) r.ObjectModel = r.Param;
      // An object naming a model beyond the type table is dropped with the other bad rails.
      if (r.Kind() == kindObject && r.ObjectModel >= MaxTypes) r.ObjectModel = -1;
      if (r.Kind() == kindSceneryLine && (Form == TForm::Old || M.Version <= 2)) r.Param = 0;
    }
    return !In.Failed;
  }

  // types -> (nothing | 256 x name | count (index name)*)
  bool ReadTypes() {
    if (Form == TForm::Old || M.Version <= 1) {
      // The older forms store no type table: their routes run the built-in types.
      M.TypeCount = 8;
      for (int t = 0; t < 8; ++t) M.TypeNames[t] = platform::FromUtf8(kBuiltInTypes[t]);
      return true;
    }
    if (M.Version <= 3) {
      M.TypeCount = 0;
      for (int t = 0; t < 256 && !In.Failed; ++t) {
        M.TypeNames[t] = In.Bytes(In.U8());
        M.TypeCount += !M.TypeNames[t].empty();
      }
      return !In.Failed;
    }
    const int32_t count = In.I32();
    if (In.Failed || count < 0 || count > MaxTypes) return false;
    M.TypeCount = count;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = In.I32();
      std::string name = In.Bytes(In.U8());
      if (In.Failed || index < 0 || index >= MaxTypes) return false;
      if (index < count) M.TypeNames[index] = std::move(name);
    }
    return true;
  }

  // routes -> digit x suffix x route
  bool ReadRoutes() {
    const int suffixes = Form == TForm::Old || M.Version <= 1 ? 13 : 14;
    for (int d = 0; d < RouteDigitCount; ++d)
      for (int s = 0; s < suffixes; ++s)
        if (!ReadRoute(M.Routes[d][s])) return false;
    return true;
  }

  // route -> points reserved allowed waypoint* cars interval
  bool ReadRoute(TRoute& route) {
    const int32_t points = In.U8();
    route.Reserved = In.U8();
    if (In.Failed || points > MaxWaypoints) return false;
    if (Form == TForm::Old) {
      RouteSetModels(route, 2, 7);
    } else if (!ReadAllowed(route)) {
      return false;
    }
    route.PointCount = 0;
    for (int32_t i = 0; i < points; ++i) {
      const int32_t w = Form == TForm::Old || M.Version <= 2 ? int32_t{In.U16()} : In.I32();
      // A waypoint must name a rail of this map.
      if (w >= 0 && w < M.RailCount) route.Waypoints[route.PointCount++] = w;
    }
    const uint8_t cars = In.U8();
    if (Form == TForm::Old) {
      route.Cars = cars;
    } else {
      route.Cars = cars & 0x0F;
      route.Express = cars >> 4;
    }
    route.Cars = std::clamp<uint8_t>(route.Cars, 1, MaxCars);
    route.Interval = std::max<int32_t>(In.U8(), 1);  // the headway divides elsewhere
    return !In.Failed;
  }

  // allowed -> 4-byte set | 32-byte set | count index*
  bool ReadAllowed(TRoute& route) {
    RouteSetModels(route, 0, -1);
    if (M.Version <= 3) {
      const int bytes = M.Version <= 1 ? 4 : 32;
      for (int b = 0; b < bytes; ++b) {
        const uint8_t bits = In.U8();
        for (int k = 0; k < 8; ++k)
          if (bits & (1u << k)) route.Allowed[b * 8 + k] = true;
      }
    } else {
      const int32_t count = In.I32();
      if (In.Failed || count < 0) return false;
      for (int32_t i = 0; i < count && !In.Failed; ++i) {
        const int32_t t = In.I32();
        if (In.Failed || t < 0 || t >= MaxTypes) return false;
        route.Allowed[t] = true;
      }
    }
    // A type listed twice is still one allowed type.
    route.AllowedCount = 0;
    for (bool a : route.Allowed) route.AllowedCount += a;
    return !In.Failed;
  }

  TMap& M;
  TByteReader In;
  TForm Form = TForm::Old;
};

}  // namespace

bool TMap::LoadFromFile() {
  FreeConnections();
  std::string data;
  if (!platform::ReadWholeFile(FileName, data)) return false;
  // Each load starts from an empty map, so nothing of an earlier file survives into this one.
  ClearContents();
  const bool ok = TMapFileReader(*this, data).Read();
  if (!ok) New();
  ClearMarks();
  RemoveBadRails();
  Modified = false;
  ViewX = ViewY = 14800;
  MarkMode = 0;
  return ok;
}
