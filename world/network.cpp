// The rail connection table: successors, switches, reversing twins, links, fillets and curves of every
// network rail, the check of the network, and the speed-limit pass.
#include "world/network.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/numeric.h"
#include "platform/text1251.h"
#include "world/dists.h"

namespace {

bool HasRecordKind(uint8_t kind) {
  return kind == kindTrack || kind == kindRaisedTrack || kind == kindLinkedRail;
}
bool IsTrackKind(uint8_t kind) { return kind == kindTrack || kind == kindRaisedTrack; }
bool IsRaisedKind(uint8_t kind) { return kind == kindRaisedTrack || kind == kindRaisedSection; }

bool SamePoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 == x2 && y1 == y2; }

void MarkBad(TMap& map, int32_t rail, int32_t& result) {
  map.Rails[rail].KindFlags |= railMark;  // the views show the rail
  result = rail;
}

// ---------------------------------------------------------------- the link grid

// 300 x 300 cells of 100 units over the world. A rail is listed, in rail order, in the cells its
// segment widened by a few units crosses, so a long rail costs the cells along it, not its bounding
// box. Kept as one index array with the start of each cell.
constexpr int32_t GridCells = 300;
constexpr int32_t CellSize = 100;
constexpr int32_t LinkReach = 4;
constexpr double CellReach = LinkReach + 1;  // a unit more than the link distance: rounding never loses a cell

struct TLinkGrid {
  std::vector<int32_t> CellStart;  // GridCells^2 + 1 offsets into Entries
  std::vector<int32_t> Entries;
};

int32_t GridCell(int32_t coordinate) { return std::clamp(coordinate / CellSize, 0, GridCells - 1); }
int32_t GridCellOf(double coordinate) {
  return static_cast<int32_t>(std::clamp(std::floor(coordinate / CellSize), 0.0, GridCells - 1.0));
}

struct TCellBox {
  int32_t X0, Y0, X1, Y1;
};

// The cells of the rail's bounding box widened by 4 units: the links are listed in the order in
// which a scan of these cells (x outer, y inner) meets them.
TCellBox RailCells(const TRail& r) {
  return {GridCell(std::min(r.X1, r.X2) - LinkReach), GridCell(std::min(r.Y1, r.Y2) - LinkReach),
          GridCell(std::max(r.X1, r.X2) + LinkReach), GridCell(std::max(r.Y1, r.Y2) + LinkReach)};
}

// Calls visit(cell) for every cell that a point within CellReach of the rail's segment lies in:
// column by column, the part of the segment inside the column's widened slab.
template <class TVisit>
void ForEachSegmentCell(const TRail& r, TVisit visit) {
  const double ax = r.X1, ay = r.Y1, bx = r.X2, by = r.Y2;
  const int32_t cx0 = GridCellOf(std::min(ax, bx) - CellReach), cx1 = GridCellOf(std::max(ax, bx) + CellReach);
  for (int32_t cx = cx0; cx <= cx1; ++cx) {
    double t0 = 0, t1 = 1;
    if (ax != bx) {  // the stretch of the segment whose x lies in the column, widened
      const double lo = cx == 0 ? -1e18 : cx * double{CellSize} - CellReach;
      const double hi = cx == GridCells - 1 ? 1e18 : (cx + 1) * double{CellSize} + CellReach;
      double ta = (lo - ax) / (bx - ax), tb = (hi - ax) / (bx - ax);
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(0.0, ta);
      t1 = std::min(1.0, tb);
      if (t0 > t1) continue;
    }
    const double y0 = ay + t0 * (by - ay), y1 = ay + t1 * (by - ay);
    const int32_t cy0 = GridCellOf(std::min(y0, y1) - CellReach), cy1 = GridCellOf(std::max(y0, y1) + CellReach);
    for (int32_t cy = cy0; cy <= cy1; ++cy) visit(cx * GridCells + cy);
  }
}

bool InLinkGrid(uint8_t kind) {
  return kind == kindTrack || kind == kindRaisedTrack || kind == kindTrafficLight;
}

// GridAddRail for every rail of kinds 4, 11 and 13, in rail order.
void FillLinkGrid(const TMap& map, TLinkGrid& grid) {
  grid.CellStart.assign(GridCells * GridCells + 1, 0);
  for (int32_t i = 0; i < map.RailCount; ++i)
    if (InLinkGrid(map.Rails[i].Kind()))
      ForEachSegmentCell(map.Rails[i], [&grid](int32_t cell) { ++grid.CellStart[cell + 1]; });
  for (int32_t c = 0; c < GridCells * GridCells; ++c) grid.CellStart[c + 1] += grid.CellStart[c];
  grid.Entries.resize(grid.CellStart.back());
  for (int32_t i = 0; i < map.RailCount; ++i)
    if (InLinkGrid(map.Rails[i].Kind()))
      ForEachSegmentCell(map.Rails[i], [&grid, i](int32_t cell) { grid.Entries[grid.CellStart[cell]++] = i; });
  // The fill moved every start to the next cell's start: shift back.
  for (int32_t c = GridCells * GridCells; c > 0; --c) grid.CellStart[c] = grid.CellStart[c - 1];
  grid.CellStart[0] = 0;
}

// The search state of GridLinkRail, kept across rails so a rail's search allocates nothing.
struct TLinkSearch {
  struct TFound {
    int32_t Cell;   // the first cell of the two widened bounding boxes in scan order
    int32_t Other;
    bool operator<(const TFound& o) const { return Cell != o.Cell ? Cell < o.Cell : Other < o.Other; }
  };
  std::vector<int32_t> SeenBy;  // per rail: the last rail whose search tested it
  std::vector<TFound> Found;
};

// GridLinkRail: Links of the rail, in cell order (x outer, y inner) and entry order. Every rail near
// it is tested once; a link is listed where a scan of the rail's widened bounding box would meet it
// first: at the first cell the two boxes share, in rail order within the cell. False when the last
// slot was filled.
bool GridLinkRail(const TMap& map, const TLinkGrid& grid, int32_t rail, TRailInfo& info, TLinkSearch& search) {
  std::fill(std::begin(info.Links), std::end(info.Links), -1);
  search.Found.clear();
  ForEachSegmentCell(map.Rails[rail], [&](int32_t cell) {
    for (int32_t e = grid.CellStart[cell]; e < grid.CellStart[cell + 1]; ++e) {
      const int32_t other = grid.Entries[e];
      if (other == rail || search.SeenBy[other] == rail) continue;
      search.SeenBy[other] = rail;
      if (RailsLinked(map, rail, other)) search.Found.push_back({0, other});
    }
  });
  const TCellBox b = RailCells(map.Rails[rail]);
  for (TLinkSearch::TFound& f : search.Found) {
    const TCellBox o = RailCells(map.Rails[f.Other]);
    f.Cell = std::max(b.X0, o.X0) * GridCells + std::max(b.Y0, o.Y0);
  }
  std::sort(search.Found.begin(), search.Found.end());
  int32_t count = 0;
  for (const TLinkSearch::TFound& f : search.Found) {
    info.Links[count++] = f.Other;
    if (count == MaxLinks) return false;
  }
  return true;
}

// Run at which a point enters a successor that joins through a curve of parameter k and fillet f.
int32_t EntryRun(double k, double fillet) {
  if (k != 0) return platform::RoundToInt((1 - 2 * std::atan(k) / k) * fillet * 65536);
  return platform::RoundToInt(-fillet * 65536);
}

}  // namespace

// ---------------------------------------------------------------- rail services

double RailLength(const TMap& map, int32_t rail) {
  const TRail& r = map.Rails[rail];
  const int64_t dx = int64_t{r.X1} - r.X2, dy = int64_t{r.Y1} - r.Y2;
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

double RailHasStop(const TMap& map, int32_t rail) { return map.Rails[rail].Flags > 63 ? 1 : 0; }

double RailsCurveParam(const TMap& map, int32_t a, int32_t b) {
  const TRail& ra = map.Rails[a];
  const TRail& rb = map.Rails[b];
  const double ax = static_cast<double>(ra.X2) - ra.X1, ay = static_cast<double>(ra.Y2) - ra.Y1;
  const double bx = static_cast<double>(rb.X2) - rb.X1, by = static_cast<double>(rb.Y2) - rb.Y1;
  const double cross = ax * by - ay * bx;
  if (std::fabs(cross) < 1e-8) return 0;
  return (std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by) - (ax * bx + ay * by)) / cross;
}

void RailSpeedLimits(const TMap& map, int32_t rail, double& limit, double& approach) {
  const TRailInfo& info = *map.RailInfo[rail];
  limit = map.Rails[rail].Param * 0.3 + 15;
  int32_t crossings = 0;
  for (int32_t s = 0; s < MaxOthers && info.Others[s] >= 0; ++s) crossings += info.OtherCrosses[s] != 0;
  if (crossings > info.IsSuccessor && limit > 30) limit = 30;
  double v[2];
  const int32_t next[2] = {info.Next0, info.Next1};
  for (int s = 0; s < 2; ++s) {
    v[s] = 120;
    if (next[s] < 0) continue;
    const double k = std::fabs(RailsCurveParam(map, rail, next[s]));
    if (k == 0) continue;  // straight on: no curve limit, also with a fillet of 0
    v[s] = 120 / std::max(1.0, std::sqrt(k / info.Fillet) * 120 / 7.2);
  }
  if (info.Next0 < 0) limit = 15;
  approach = std::min(v[0], v[1]);
  limit = std::max(limit, 15.0);
  approach = std::max(approach, 15.0);
}

double RailTravelTime(const TMap& map, int32_t rail, bool express) {
  const TRail& r = map.Rails[rail];
  const TRailInfo& info = *map.RailInfo[rail];
  double v = 0.7 * std::min(info.Limit, info.Approach);
  if (!express) v = std::min(v, 35.0);
  if (!(v > 0)) v = 0.7 * 15;  // limits not set yet: the lowest posted speed
  double t = RailLength(map, rail) / v * 3.6;
  const int stopClass = r.Flags >> 6;
  if (stopClass == 2) t += 20;
  if (stopClass == 3) t += 50;
  for (int32_t l = 0; l < MaxLinks && info.Links[l] >= 0; ++l) {
    const TRail& light = map.Rails[info.Links[l]];
    if (light.Kind() != kindTrafficLight) continue;
    const double red = light.Param, green = light.Flags;
    if (red + green > 0) t += (red + 2) / (red + green) * (red / 2 + 10);
  }
  if (info.Next0 != info.Next1) t += (1 - r.Param / 255.0) * 10;
  return t * 25;
}

bool RailsLinked(const TMap& map, int32_t a, int32_t b) {
  const TRail& ra = map.Rails[a];
  const TRail& rb = map.Rails[b];
  const uint8_t ka = ra.Kind(), kb = rb.Kind();
  if ((ka == kindTrack && kb == kindRaisedTrack) || (ka == kindRaisedTrack && kb == kindTrack))
    return SamePoint(ra.X1, ra.Y1, rb.X1, rb.Y1) || SamePoint(ra.X1, ra.Y1, rb.X2, rb.Y2) ||
           SamePoint(ra.X2, ra.Y2, rb.X1, rb.Y1) || SamePoint(ra.X2, ra.Y2, rb.X2, rb.Y2);
  return Dist2SSNear(ra.X1, ra.Y1, ra.X2, ra.Y2, rb.X1, rb.Y1, rb.X2, rb.Y2) < 16;
}

// ---------------------------------------------------------------- ramps of raised track

int32_t SetRampFlags(TMap& map) {
  // End points of all raised rails, sorted, so the rails meeting at a point are found at once.
  struct TEnd {
    uint64_t Point;
    int32_t Rail;
  };
  auto key = [](int32_t x, int32_t y) {
    return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
  };
  std::vector<TEnd> ends;
  for (int32_t i = 0; i < map.RailCount; ++i) {
    const TRail& r = map.Rails[i];
    if (!IsRaisedKind(r.Kind())) continue;
    ends.push_back({key(r.X1, r.Y1), i});
    ends.push_back({key(r.X2, r.Y2), i});
  }
  std::sort(ends.begin(), ends.end(), [](const TEnd& a, const TEnd& b) {
    return a.Point < b.Point || (a.Point == b.Point && a.Rail < b.Rail);
  });
  // True when a raised rail other than `rail` (and not the same segment either way) ends at p.
  auto continued = [&](int32_t rail, uint64_t p) {
    const TRail& r = map.Rails[rail];
    auto it = std::lower_bound(ends.begin(), ends.end(), p,
                               [](const TEnd& e, uint64_t point) { return e.Point < point; });
    for (; it != ends.end() && it->Point == p; ++it) {
      if (it->Rail == rail) continue;
      const TRail& o = map.Rails[it->Rail];
      const bool sameWay = SamePoint(o.X1, o.Y1, r.X1, r.Y1) && SamePoint(o.X2, o.Y2, r.X2, r.Y2);
      const bool otherWay = SamePoint(o.X1, o.Y1, r.X2, r.Y2) && SamePoint(o.X2, o.Y2, r.X1, r.Y1);
      if (!sameWay && !otherWay) return true;
    }
    return false;
  };
  int32_t result = -1;
  for (int32_t i = 0; i < map.RailCount; ++i) {
    TRail& r = map.Rails[i];
    if (!IsRaisedKind(r.Kind())) continue;
    r.Flags = 3;
    if (continued(i, key(r.X1, r.Y1))) r.Flags &= ~1;
    if (continued(i, key(r.X2, r.Y2))) r.Flags &= ~2;
    const double needed = 10 + 160 * ((r.Flags & 1) + ((r.Flags >> 1) & 1));
    if (RailLength(map, i) < needed) MarkBad(map, i, result);
  }
  return result;
}

// ---------------------------------------------------------------- the connection table

void TMap::FindNeighbours(int32_t rail) {
  TRailInfo& info = *RailInfo[rail];
  const TRail& r = Rails[rail];
  const double length = RailLength(*this, rail);
  info.Fillet = std::min(10.0, length / 2);
  info.Next0 = info.Next1 = nextNone;
  int32_t found = 0, first = -1;
  const int32_t dx = r.X2 - r.X1, dy = r.Y2 - r.Y1;
  for (int32_t l = 0; l < MaxLinks && info.Links[l] >= 0; ++l) {
    const int32_t c = info.Links[l];
    const TRail& cr = Rails[c];
    if (!IsTrackKind(cr.Kind()) || !SamePoint(cr.X1, cr.Y1, r.X2, r.Y2)) continue;
    const int32_t cdx = cr.X2 - cr.X1, cdy = cr.Y2 - cr.Y1;
    if (int64_t{cdx} * dx + int64_t{cdy} * dy <= 0) continue;  // runs back
    ++found;
    if (found == 1) {
      info.Next0 = info.Next1 = first = c;
    } else if (found == 2) {
      const TRail& f = Rails[first];
      const int64_t cross = int64_t{cdx} * (f.Y2 - f.Y1) - int64_t{f.X2 - f.X1} * cdy;
      if (cross > 0)
        info.Next0 = c;
      else
        info.Next1 = c;
    } else {
      info.Next0 = info.Next1 = nextTooMany;
    }
    if (found <= 2) info.Fillet = std::min(info.Fillet, RailLength(*this, c) / 2);
  }
  if (info.Next0 >= 0) {
    info.Curve0 = RailsCurveParam(*this, rail, info.Next0);
    info.Curve1 = RailsCurveParam(*this, rail, info.Next1);
  } else {
    info.Curve0 = info.Curve1 = 0;
  }
}

int32_t TMap::BuildConnections(const std::function<void(const std::string& text)>& statusText) {
  auto status = [&statusText](const char* utf8) {
    if (statusText) statusText(platform::FromUtf8(utf8));
  };
  FreeConnections();
  ClearMarks();
  int32_t result = -1;

  TLinkGrid grid;
  FillLinkGrid(*this, grid);
  TLinkSearch search;
  search.SeenBy.assign(RailCount, -1);

  // One block for all records, zeroed: kind-14 records keep fields the build never sets.
  int32_t records = 0;
  for (int32_t i = 0; i < RailCount; ++i) records += HasRecordKind(Rails[i].Kind());
  RailInfoPool.assign(records, TRailInfo{});
  for (int32_t i = 0, next = 0; i < RailCount; ++i) {
    if (!HasRecordKind(Rails[i].Kind())) continue;
    RailInfo[i] = &RailInfoPool[next++];
    if (!GridLinkRail(*this, grid, i, *RailInfo[i], search)) MarkBad(*this, i, result);
  }

  const std::string progress = platform::FromUtf8("Составление таблицы связей между рельсами... (");
  for (int32_t i = 0; i < RailCount; ++i) {
    if (statusText && i % 1000 == 0)
      statusText(progress + std::to_string(i) + "/" + std::to_string(RailCount) + ")");
    TRail& r = Rails[i];
    if (!HasRecordKind(r.Kind())) continue;
    TRailInfo& info = *RailInfo[i];
    const double length = RailLength(*this, i);
    const int stopClass = r.Flags >> 6;
    const int64_t dx = int64_t{r.X2} - r.X1, dy = int64_t{r.Y2} - r.Y1;
    if (r.Kind() == kindTrack && stopClass != 0 && dx * dx + dy * dy < 625) MarkBad(*this, i, result);
    std::fill(std::begin(info.Others), std::end(info.Others), -1);
    info.ThirdWay = -1;
    info.IsSuccessor = 0;
    FindNeighbours(i);
    info.SwitchPos = info.FrontSwitchPos = info.Next0;
    if (std::fabs(info.Curve0) * 14 > info.Fillet || std::fabs(info.Curve1) * 14 > info.Fillet)
      info.Next0 = info.Next1 = nextTooSharp;
    // The straight part in 16.16 metres must fit 32 bits.
    if (length > 32767) MarkBad(*this, i, result);
    info.Length16 = platform::RoundToInt((length - info.Fillet) * 65536);
    info.EntryFillet = std::min(10.0, length / 2);

    int32_t others = 0;
    for (int32_t l = 0; l < MaxLinks && info.Links[l] >= 0; ++l) {
      const int32_t d = info.Links[l];
      if (d == info.Next0 || d == info.Next1) continue;
      const TRail& dr = Rails[d];
      const bool dTrack = IsTrackKind(dr.Kind());
      if (dTrack && stopClass != 0 && SamePoint(dr.X1, dr.Y1, r.X2, r.Y2) &&
          SamePoint(dr.X2, dr.Y2, r.X1, r.Y1))
        info.ThirdWay = d;
      if (others == MaxOthers) continue;
      info.Others[others] = d;
      info.OtherCrosses[others] = dTrack && d != info.ThirdWay && !SamePoint(dr.X1, dr.Y1, r.X1, r.Y1) &&
                                  !SamePoint(dr.X2, dr.Y2, r.X2, r.Y2);
      if (++others == MaxOthers) MarkBad(*this, i, result);
    }
    if (info.Next0 < 0 && info.ThirdWay >= 0) r.KindFlags &= ~railAdvance;

    if (IsTrackKind(r.Kind())) {
      info.BranchSide = std::fabs(info.Curve0) > std::fabs(info.Curve1) ? 1 : -1;
      if (info.Next0 == nextTooMany) MarkBad(*this, i, result);
      if (info.Next0 >= 0) {
        info.EntryRun0 = EntryRun(info.Curve0, info.Fillet);
        info.EntryRun1 = EntryRun(info.Curve1, info.Fillet);
      }
      if ((info.Next0 == nextNone || info.Next0 == nextTooSharp) && info.ThirdWay < 0)
        MarkBad(*this, i, result);  // only a stop where trams reverse may end the track
    }
  }

  if (result == -1) {
    for (int32_t i = 0; i < RailCount; ++i) {
      if (!IsTrackKind(Rails[i].Kind())) continue;
      const TRailInfo& info = *RailInfo[i];
      if (info.Next0 < 0) continue;
      for (const int32_t s : {info.Next0, info.Next1}) {
        TRailInfo& next = *RailInfo[s];
        next.EntryFillet = std::min(next.EntryFillet, info.Fillet);
        next.IsSuccessor = 1;
      }
    }
    const int32_t ramps = SetRampFlags(*this);
    if (ramps >= 0) result = ramps;
  }

  for (TRailInfo& info : RailInfoPool) info.ContactPoint = platform::RoundToInt(info.EntryFillet * 65536 * 0.7);

  status("Обнуление таблицы...");
  Connected = result == -1;
  status(Connected ? "Составление таблицы связей между рельсами завершено успешно."
                   : "Составление таблицы связей между рельсами прервано.");
  return result;
}

// ---------------------------------------------------------------- speed limits

void TMap::CalcSpeedLimits() {
  for (int32_t i = 0; i < RailCount; ++i)
    if (IsTrackKind(Rails[i].Kind()) && RailInfo[i])
      RailSpeedLimits(*this, i, RailInfo[i]->Limit, RailInfo[i]->Approach);
  for (int32_t i = 0; i < RailCount; ++i) {
    if (!IsTrackKind(Rails[i].Kind()) || !RailInfo[i]) continue;
    TRailInfo& info = *RailInfo[i];
    if (info.Next0 < 0) {
      info.SafeSpeed = 15;
    } else {
      const double v = std::min({info.Approach, RailInfo[info.Next0]->Limit, RailInfo[info.Next1]->Limit});
      info.SafeSpeed = 5 * platform::TruncToInt(v / 5);
    }
    if (info.Next0 != info.Next1) info.Approach = 15;
  }
  // A speed sign stands where the posted speed changes: a successor posting the same gets +1000.
  for (int32_t i = 0; i < RailCount; ++i) {
    if (!IsTrackKind(Rails[i].Kind()) || !RailInfo[i]) continue;
    const TRailInfo& info = *RailInfo[i];
    if (info.Next0 < 0) continue;
    auto post = [&](int32_t s) {
      TRailInfo& next = *RailInfo[s];
      if (info.SafeSpeed % 1000 == next.SafeSpeed % 1000) next.SafeSpeed += 1000;
    };
    post(info.Next0);
    if (info.Next1 != info.Next0) post(info.Next1);
  }
}
