// The fleet and the world step: every tram of every route created at once, then moved tick by tick
// in the order of their delays, with the occupancy counters, the lights and the stop loads.
#include <sys/mman.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "platform/numeric.h"
#include "platform/prefetch.h"
#include "platform/random.h"
#include "platform/text1251.h"
#include "world/network.h"
#include "world/trum_rails.h"
#include "world/trums.h"

TTrum* TrumList[MaxTrums] = {};
TTrum* TrumsByDelay[MaxTrums] = {};
int32_t TrumCount = 0;
int32_t TrumsOut = 0;
int32_t TrumTotal = 0;
TTrum* PlayerTram = nullptr;
std::vector<int16_t> Occupancy;
bool ElectroLeft = false;
bool GameRunning = false;
bool ViewingTrums = false;
double DayLight = 1;
int32_t TickCount = 0;

namespace {

bool RouteRuns(const TRoute& route) {
  return route.PointCount >= 2 && route.AllowedCount > 0 && route.ChoiceCount >= 0 && InfoOf(route.Waypoints[0]);
}

void PlayerFault() {
  if (PlayerTram) PlayerTram->Accident = 8;
}

// Tram positions whose last point changed rail in this step, kept between the steps' phases.
int32_t LeftRails[MaxTrums];

// Below this many trams the records and rails that the moves read stay in the processor's cache from
// one step to the next, and fetching them ahead (below) only costs its own instructions (measured:
// it pays from about 600 trams up, and costs 3-4% of the step at 100 and 256).
constexpr int32_t PrefetchFleet = 512;

// With a thousand trams a step waits on memory: each tram's record and rails were pushed out of the
// cache by the trams moved before it. They are fetched a few trams ahead, in two stages (the second
// reads the fields and the chain's first entries the first fetched), so that the waits overlap with
// the work.
void PrefetchForMove(int32_t i) {
  constexpr int32_t firstEntries = 12;  // of the chain, fetched with the record's fixed parts
  if (i + 4 < TrumCount) {
    // Only lines at fixed places in the record: a read of the record here would wait for the very
    // lines just asked for.
    const TTrum* t = TrumsByDelay[i + 4];
    const char* front = reinterpret_cast<const char*>(t);
    platform::PrefetchBytes(front, reinterpret_cast<const char*>(t->Axles.data() + 10) - front);  // a two-car train's points
    platform::Prefetch(t->MarkedRails.data());
    platform::Prefetch(&t->ChainGeneration);  // with what the chain's last reading found
    platform::PrefetchBytes(t->Chain.data(), firstEntries * sizeof(TTrum::TChainStep));
  }
  if (i + 2 < TrumCount) {
    const TTrum* t = TrumsByDelay[i + 2];
    if (!t->SwayAtRest) platform::Prefetch(t->CarSway.data());
    // The rest of the chain from the rear up to the reservation's end (about twice the entries
    // behind point 0).
    const int32_t chain = std::min(t->ChainCount, 2 * t->ChainFront + 8);
    if (chain > firstEntries)
      platform::PrefetchBytes(t->Chain.data() + firstEntries, static_cast<size_t>(chain - firstEntries) * sizeof(TTrum::TChainStep));
    // The chain's rails are those its release, its walks and its marks read: their counters and
    // their limits and links (most often two rails to a line, in the order the chain runs); then the
    // rails of the rear and of points 1 and 0, which the move reads for their lengths and ways.
    const int16_t* counters = Occupancy.data();
    const uint32_t size = static_cast<uint32_t>(Occupancy.size());
    const int32_t ahead = std::min(chain, 16);
    for (int32_t k = 0; k < ahead; ++k) {
      const int32_t rail = t->Chain[k].Rail;
      if (static_cast<uint32_t>(rail) < WalkRailCount) platform::Prefetch(&LinksOf(rail));
      if (static_cast<uint32_t>(rail) < size) platform::Prefetch(counters + rail);
    }
    for (const int32_t k : {t->AxleCount - 1, 1})
      if (k >= 0 && k < MaxAxlePoints)
        if (const TWalkRail* w = RailOf(t->Axles[k].Rail)) platform::Prefetch(w);
    if (const TWalkRail* w = RailOf(t->Axles[0].Rail)) platform::Prefetch(w);
  }
}

// Zeroed memory in huge pages where the system gives them: the rail table and the fleet's records
// are read all over by every step, and in 4 KB pages the walks of a thousand trams would miss the
// address translation cache on most of their reads.
class THugeBlock {
 public:
  THugeBlock() = default;
  THugeBlock(const THugeBlock&) = delete;
  THugeBlock& operator=(const THugeBlock&) = delete;
  ~THugeBlock() { Release(); }

  // At least `bytes`, aligned to a huge page; what the block held before is dropped.
  char* Reserve(size_t bytes) {
    Release();
    if (bytes == 0) return nullptr;
    constexpr size_t huge = size_t{2} << 20;
    Bytes = (bytes + huge - 1) / huge * huge + huge;  // room to align the start
    void* p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      Bytes = 0;
      throw std::bad_alloc();
    }
    Map = static_cast<char*>(p);
    char* start = Map + (huge - reinterpret_cast<uintptr_t>(Map) % huge) % huge;
#ifdef MADV_HUGEPAGE
    madvise(start, Bytes - huge, MADV_HUGEPAGE);  // only a hint: ordinary pages work the same
#endif
    return start;
  }
  void Release() {
    if (Map) munmap(Map, Bytes);
    Map = nullptr;
    Bytes = 0;
  }

 private:
  char* Map = nullptr;
  size_t Bytes = 0;
};

// The storage of WalkRailData, and the fleet's records, one slot each, in the order they were made.
// Neither block is ever destroyed: whatever frees the fleet late in the program's exit still finds
// the records where they were.
THugeBlock& WalkRails = *new THugeBlock;
THugeBlock& TrumRecords = *new THugeBlock;
constexpr size_t TrumSlot = (sizeof(TTrum) + 63) / 64 * 64;
static_assert(alignof(TTrum) <= 64);

}  // namespace

const TWalkRail* WalkRailData = nullptr;
const TWalkLinks* WalkLinkData = nullptr;
const int32_t* WalkMoreLinks = nullptr;
uint32_t WalkRailCount = 0;
uint32_t WalkRailGeneration = 0;

void BuildWalkRails() {
  const int32_t count = std::max(Map->RailCount, 0);
  WalkRailData = nullptr;
  WalkLinkData = nullptr;
  WalkMoreLinks = nullptr;
  WalkRailCount = 0;
  // A record's links: those before the first that is not a rail (all MaxLinks when none is).
  auto linkCount = [](const TRailInfo& r) {
    int32_t n = 0;
    while (n < MaxLinks && r.Links[n] >= 0) ++n;
    return n;
  };
  size_t more = 0;
  for (int32_t i = 0; i < count; ++i)
    if (const TRailInfo* r = Map->RailInfo[i])
      if (const int32_t n = linkCount(*r); n > WalkLinks) more += static_cast<size_t>(n);
  const size_t tables = static_cast<size_t>(count) * (sizeof(TWalkRail) + sizeof(TWalkLinks));
  char* block = WalkRails.Reserve(tables + more * sizeof(int32_t));
  auto* rails = reinterpret_cast<TWalkRail*>(block);
  auto* links = reinterpret_cast<TWalkLinks*>(block + static_cast<size_t>(count) * sizeof(TWalkRail));
  auto* moreLinks = reinterpret_cast<int32_t*>(block + tables);
  int32_t moreUsed = 0;
  for (int32_t i = 0; i < count; ++i) {
    TWalkRail& w = *new (rails + i) TWalkRail{};
    TWalkLinks& l = *new (links + i) TWalkLinks{};
    std::fill(std::begin(l.Links), std::end(l.Links), linksEnd);
    const TRail& rail = Map->Rails[i];
    w.Stop = rail.Flags >= 64;
    w.Advance = (rail.KindFlags & railAdvance) != 0;
    w.Raised = rail.Kind() == kindRaisedTrack;
    w.Param = rail.Param;
    const TRailInfo* r = Map->RailInfo[i];
    if (!r) {
      w.Next0 = w.Next1 = w.ThirdWay = -1;
      continue;
    }
    w.Has = 1;
    w.Next0 = r->Next0;
    w.Next1 = r->Next1;
    w.ThirdWay = r->ThirdWay;
    w.Length16 = r->Length16;
    w.EntryRun0 = r->EntryRun0;
    w.EntryRun1 = r->EntryRun1;
    w.ContactPoint = r->ContactPoint;
    l.Limit = r->Limit;
    l.Approach = r->Approach;
    const int32_t n = linkCount(*r);
    if (n <= WalkLinks) {
      std::copy(r->Links, r->Links + n, l.Links);
    } else {
      l.Links[0] = linksMore;
      l.Links[1] = n;
      l.Links[2] = moreUsed;
      std::copy(r->Links, r->Links + n, moreLinks + moreUsed);
      moreUsed += n;
    }
  }
  WalkRailData = rails;
  WalkLinkData = links;
  WalkMoreLinks = moreLinks;
  WalkRailCount = static_cast<uint32_t>(count);
  ++WalkRailGeneration;
}

void CreateAllTrams() {
  FreeAllTrams();
  BuildWalkRails();
  OnCallDepthExceeded = PlayerFault;
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s) {
      TRoute& route = Map->Routes[d][s];
      if (!RouteRuns(route)) continue;
      route.TrumsCreated = 0;
      route.TrumsOut = 0;
      route.StartOffset = platform::Random(platform::RoundToInt(std::max(route.Interval, 1) * 1500.0));
      Map->CalcRouteTimes(d, s);
    }
  Occupancy.assign(std::max(Map->RailCount, 1), 0);
  TrumCount = 0;
  TrumsOut = 0;
  TickCount = 0;
  Map->ListLightsAndStops();
  Map->ClearStops();
  Map->UpdateStops(true, DayAngle);
  GameRunning = false;
  ViewingTrums = false;
  int32_t planned = 0;
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s)
      if (RouteRuns(Map->Routes[d][s]))
        planned = std::min(planned + std::clamp(Map->Routes[d][s].TrumsPlanned, 0, MaxTrums), MaxTrums);
  char* slots = TrumRecords.Reserve(static_cast<size_t>(planned) * TrumSlot);
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s) {
      TRoute& route = Map->Routes[d][s];
      if (!RouteRuns(route)) continue;
      const double headway = std::max(route.Interval, 1) * 1500.0;
      for (int32_t a = 0; a < route.TrumsPlanned && TrumCount < MaxTrums; ++a) {
        TTrum* t = new (slots + TrumCount * TrumSlot) TTrum(d, s, route.StartOffset + a * headway);
        TrumList[TrumCount] = TrumsByDelay[TrumCount] = t;
        t->BoardNumber = ++TrumCount;
      }
    }
}

void FreeAllTrams() {
  for (int32_t i = 0; i < TrumCount; ++i) {
    if (TrumList[i] == PlayerTram) PlayerTram = nullptr;
    TrumList[i]->~TTrum();
    TrumList[i] = TrumsByDelay[i] = nullptr;
  }
  TrumCount = 0;
  TrumRecords.Release();
  Occupancy.clear();
}

namespace {

// The delays beside the trams while sorting, so the sort reads no tram record; the key of position k
// is SortKeys[k + KeyPad]. The pads let the scans below read whole groups of four past either end
// of a range: what they read there is never taken.
constexpr int32_t KeyPad = 4;
int32_t SortKeys[KeyPad + MaxTrums + KeyPad];
// Beside the keys while the world step sorts: the tram at that position waits to appear (taken from
// its record before the sort, so the step need not read every record again to find the few).
uint8_t SortWaiting[MaxTrums];

// The first position from i on whose key is not below the pivot: the scan of a partition, four keys
// at a time where the processor compares four at once. The caller knows that such a position lies
// within the keys.
[[gnu::always_inline]] inline int32_t ScanUp(int32_t i, int32_t pivot) {
  const int32_t* keys = SortKeys + KeyPad;
#ifdef __SSE2__
  const __m128i p = _mm_set1_epi32(pivot);
  for (;; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i));
    const int below = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(v, p)));
    if (below != 0xF) return i + __builtin_ctz(~below & 0xF);
  }
#else
  while (keys[i] < pivot) ++i;
  return i;
#endif
}

// The last position from j down whose key is not above the pivot.
[[gnu::always_inline]] inline int32_t ScanDown(int32_t j, int32_t pivot) {
  const int32_t* keys = SortKeys + KeyPad;
#ifdef __SSE2__
  const __m128i p = _mm_set1_epi32(pivot);
  for (;; j -= 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + j - 3));
    const int above = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(v, p)));
    if (above != 0xF) return j - 3 + (31 - __builtin_clz(~above & 0xF));
  }
#else
  while (pivot < keys[j]) --j;
  return j;
#endif
}

// Where the run of keys in order (none below the one before it) that ends at a position starts, from
// the start of the range being sorted on. Every delay counts down alike, so the keys keep most of last
// step's order, and a partition of a range in order needs no scan (below).
int16_t RiseStart[MaxTrums];
int32_t SortStart = 0;  // the first position of the range being sorted

[[gnu::always_inline]] inline void NoteRise(const int32_t* keys, int32_t k) {
  RiseStart[k] = static_cast<int16_t>(k > SortStart && keys[k - 1] <= keys[k] ? RiseStart[k - 1] : k);
}

// RiseStart again from position from up to hi, after the keys from there on changed (those below
// it did not, nor those above highestChange). Past the changes the old starts hold again as soon as
// one comes out the same.
void FindRises(int32_t from, int32_t hi, int32_t highestChange) {
  const int32_t* keys = SortKeys + KeyPad;
  for (int32_t k = from; k <= hi; ++k) {
    const int16_t before = RiseStart[k];
    NoteRise(keys, k);
    if (k > highestChange && RiseStart[k] == before) return;
  }
}

// The partitions of a range whose keys are in order, as the partition sort makes them. The scans
// from either side stop at the two ends of the run of keys equal to the pivot; the swaps then turn
// that run round, pair by pair from its ends, and the range splits around its middle (about the
// middle one itself when the run is odd). The keys stay as they were, so both parts are in order
// again. Parts are taken in the sort's order (a range, its part below, then its part above): the
// range taken next stays in registers, and a part above waits on a stack while the part below is
// split.
struct TRange {
  int16_t Lo, Hi;
};
TRange SortedParts[MaxTrums + 1];

void SplitSorted(int32_t lo, int32_t hi) {
  const int32_t* keys = SortKeys + KeyPad;
  uint32_t seed = platform::RandSeed;
  int32_t top = 0;
  for (;;) {
    const int32_t p = lo + platform::RandomFrom(seed, hi - lo + 1);
    int32_t a = p, b = p;
    while (a > lo && keys[a - 1] == keys[p]) --a;
    while (b < hi && keys[b + 1] == keys[p]) ++b;
    const int32_t i = (a + b) / 2 + 1;            // past the middle of the run
    const int32_t j = (a + b + 1) / 2 - 1;        // before it
    for (int32_t x = a, y = b; x < y; ++x, --y) {  // equal keys: only the trams trade places
      std::swap(TrumsByDelay[x], TrumsByDelay[y]);
      std::swap(SortWaiting[x], SortWaiting[y]);
    }
    if (lo < j) {
      SortedParts[top] = {static_cast<int16_t>(i), static_cast<int16_t>(hi)};
      top += i < hi;
      hi = j;
    } else if (i < hi) {
      lo = i;
    } else {
      if (top == 0) break;
      const TRange r = SortedParts[--top];
      lo = r.Lo;
      hi = r.Hi;
    }
  }
  platform::RandSeed = seed;
}

void SortByKeys(int32_t lo, int32_t hi) {
  if (RiseStart[hi] <= lo) {
    SplitSorted(lo, hi);
    return;
  }
  int32_t* keys = SortKeys + KeyPad;
  const int32_t pivot = keys[lo + platform::Random(hi - lo + 1)];
  int32_t i = lo, j = hi;
  int32_t highestChange = -1, lowestChange = hi + 1;
  do {
    i = ScanUp(i, pivot);
    j = ScanDown(j, pivot);
    if (i <= j) {
      if (lowestChange > hi && keys[i] != keys[j]) {  // equal keys trade places without changing the rises
        highestChange = j;  // the first swap's places are the outermost
        lowestChange = i;
      }
      std::swap(TrumsByDelay[i], TrumsByDelay[j]);
      std::swap(keys[i], keys[j]);
      std::swap(SortWaiting[i], SortWaiting[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lowestChange <= hi) FindRises(lowestChange, hi, highestChange);
  if (lo < j) SortByKeys(lo, j);
  if (i < hi) SortByKeys(i, hi);
}

}  // namespace

void SortTrams(int32_t lo, int32_t hi) {
  if (lo < 0 || hi >= TrumCount || lo > hi) return;
  int32_t* keys = SortKeys + KeyPad;
  SortStart = lo;
  for (int32_t i = lo; i <= hi; ++i) {
    if (i + 8 <= hi) platform::Prefetch(&TrumsByDelay[i + 8]->Delay);
    keys[i] = TrumsByDelay[i]->Delay;
    NoteRise(keys, i);
  }
  SortByKeys(lo, hi);
}

void BringPlayerTramForward() {
  if (!PlayerTram) return;
  int32_t p = 0;
  for (int32_t i = 0; i < TrumCount; ++i)
    if (TrumsByDelay[i] == PlayerTram) p = i;
  const TAxlePoint& front = PlayerTram->Axles[0];
  for (int32_t round = 0; round <= TrumCount; ++round) {
    bool swapped = false;
    bool passed = false;
    for (int32_t i = 0; i < TrumCount; ++i) {
      if (i + 8 < TrumCount) {  // every record is read: their flags, then the axle behind the rear
        const TTrum* ahead = TrumsByDelay[i + 8];
        platform::Prefetch(&ahead->Active);
        platform::Prefetch(&ahead->Axles[std::clamp(ahead->AxleCount - 2, 0, MaxAxlePoints - 1)]);
      }
      TTrum* t = TrumsByDelay[i];
      if (t == PlayerTram) {
        passed = true;
        continue;
      }
      if (!t->Active || t->AxleCount < 2) continue;
      const TAxlePoint& q = t->Axles[t->AxleCount - 2];
      if (q.Rail == front.Rail && (q.Run > front.Run) == passed) {
        std::swap(TrumsByDelay[i], TrumsByDelay[p]);
        std::swap(SortWaiting[i], SortWaiting[p]);
        p = i;
        swapped = true;
        break;
      }
    }
    if (!swapped) return;
  }
}

void WorldStep() {
  EnsureWalkRails();
  DayAngle = DayAngleOfClock();
  // One pass over the records before the sort: the sort's keys, which trams wait to appear, and the
  // release of every reservation, which must all be gone before any tram moves (releases add up the
  // same in any order, and neither the sort nor bringing the user's tram forward reads a counter).
  int32_t* keys = SortKeys + KeyPad;
  const bool prefetch = TrumCount > PrefetchFleet;
  SortStart = 0;
  for (int32_t i = 0; i < TrumCount; ++i) {
    if (i + 4 < TrumCount) {  // the release reads the flags at the record's front and the marked rails
      const TTrum* ahead = TrumsByDelay[i + 4];
      static_assert(offsetof(TTrum, ReserveMarkCount) / 64 == offsetof(TTrum, Delay) / 64);
      platform::Prefetch(&ahead->Delay);
      platform::Prefetch(ahead->MarkedRails.data());
    }
    TTrum* t = TrumsByDelay[i];
    keys[i] = t->Delay;
    NoteRise(keys, i);
    SortWaiting[i] = !t->Active;
    if (!t->Active || t->State >= 4) continue;  // a retired tram is never Active
    if (!t->Bell && !t->MarksOverflow) {  // ReleaseRails(true) from the list, without the call
      AddOccupancyAll(t->MarkedRails.data() + t->BodyMarkCount, t->ReserveMarkCount, -16);
      t->ReserveMarkCount = 0;
    } else {
      t->ReleaseRails(true);
    }
  }
  if (TrumCount > 0) SortByKeys(0, TrumCount - 1);
  BringPlayerTramForward();
  for (int32_t i = 0; i < TrumCount; ++i)
    if (SortWaiting[i]) TrumsByDelay[i]->SaveAndAdvance();
  for (int32_t i = 0; i < TrumCount; ++i) {
    TTrum* t = TrumsByDelay[i];
    if (prefetch) PrefetchForMove(i);
    LeftRails[i] = -1;
    if (!t->Active) continue;
    const int32_t before = t->Axles[t->AxleCount - 1].Rail;
    t->Move();
    if (t->Axles[t->AxleCount - 1].Rail != before) {
      AddOccupancy(before, 1);  // still counted while the trams after it move
      LeftRails[i] = before;
    }
  }
  for (int32_t i = 0; i < TrumCount; ++i)
    if (LeftRails[i] >= 0) AddOccupancy(LeftRails[i], -1);
  if (GameRunning && PlayerTram)
    for (int32_t i = 0; i < TrumCount; ++i)
      if (TrumList[i] == PlayerTram) {
        if (!PlayerTram->CheckCollision(i)) PlayerTram->Accident = 5;
        break;
      }
  ++TickCount;
  Map->UpdateLights(TickCount, Occupancy.empty() ? nullptr : Occupancy.data());
  Map->UpdateStops(false, DayAngle);
}

void RefreshFleetGeometry() {
  for (int32_t i = 0; i < TrumCount; ++i) {
    TTrum* t = TrumList[i];
    if (t->Active && t->Visible && (t->GeometryStale || t->FramesDeferred)) t->UpdateGeometry();
  }
}

void MarkOccupiedRails() {
  Map->ClearMarks();
  for (int32_t i = 0; i < Map->RailCount && i < static_cast<int32_t>(Occupancy.size()); ++i)
    if (Occupancy[i] != 0) Map->Rails[i].KindFlags |= railMark;
}

void RouteStatistics(std::string& text) {
  text.clear();
  int32_t out = 0, planned = 0;
  auto line = [&](int32_t d, int32_t s) {
    const TRoute& r = Map->Routes[d][s];
    if (r.PointCount < 2) return;
    text += RouteDigits[d];
    text += RouteSuffixes[s];
    text += ": " + std::to_string(r.TrumsOut) + " (" + std::to_string(r.TrumsPlanned) + ")\r\n";
    out += r.TrumsOut;
    planned += r.TrumsPlanned;
  };
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s : {0, 11, 12}) line(d, s);
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 1; s <= 10; ++s) line(d, s);
  for (int32_t d = 0; d < RouteDigitCount; ++d) line(d, 13);
  text += platform::FromUtf8("Итого ") + std::to_string(out) + " (" + std::to_string(planned) + ")";
}
