// The connection record of a network rail (kinds 4, 11 and 14): how the rail continues, what touches
// or crosses it, the curve that joins it to its successors and its speed limits. Built by
// TMap::BuildConnections; all records of a map live in one block (TMap::RailInfoPool).
#pragma once
#include <cstdint>

constexpr int32_t MaxLinks = 32;   // rails touching or crossing a rail; the 32nd makes it bad
constexpr int32_t MaxOthers = 16;  // links other than the successors; the 16th makes it bad

// Successor values below 0.
constexpr int32_t nextNone = -1;       // dead end
constexpr int32_t nextTooMany = -2;    // three or more successors
constexpr int32_t nextTooSharp = -3;   // a successor joins at too sharp an angle

struct TRailInfo {
  int32_t Next0;           // successor 0, or nextNone / nextTooMany / nextTooSharp
  int32_t Next1;           // successor 1; equal to Next0 unless the rail is a switch
  int32_t ThirdWay;        // reversing twin of a stop rail, -1 none
  int32_t SwitchPos;       // the successor a tram will take
  int32_t FrontSwitchPos;  // what the front of the last passing tram saw
  int32_t Links[MaxLinks];        // ended by -1 unless full
  int32_t Others[MaxOthers];      // ended by -1 unless full
  uint8_t OtherCrosses[MaxOthers];  // 1: that other rail is track crossing this one
  int32_t Length16;        // 16.16 metres: the straight part, length minus Fillet
  int32_t EntryRun0, EntryRun1;  // 16.16: run at which a point enters successor 0 / 1
  int32_t ContactPoint;    // 16.16: where a passing tram throws the switch
  int32_t BranchSide;      // +1 when successor 0 bends more than successor 1, else -1
  double Limit;            // running speed limit, km/h
  double Approach;         // approach speed limit, km/h
  int32_t SafeSpeed;       // posted km/h, plus 1000 per predecessor posting the same
  double Flow;             // sum of the weights of the routes over the rail
  double Fillet;           // metres of curve joining the rail to its successors
  double EntryFillet;      // at most the Fillet of every predecessor
  double Curve0, Curve1;   // curve parameter with successor 0 / 1
  uint8_t IsSuccessor;     // 1: successor 0 or 1 of some track rail
};
