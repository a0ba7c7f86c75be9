// The start window's state, which the start buttons, the top view and the cab view read.
#pragma once
#include <cstdint>

extern int32_t SelectedRow;      // data row of the route table whose route is selected
extern uint8_t SelectedDigit;    // index of the selected route's first character in RouteDigits
extern uint8_t SelectedSuffix;   // index of its second character in RouteSuffixes
extern bool SelectionEnabled;    // row selections change the selected route only while set
extern bool PreRunActive;        // a run-ahead loop is stepping the world
extern bool StopRequested;       // the user asked that loop to stop
extern bool NoTrams;             // the loaded map plans no tram at all (or did not load)
extern bool HelpRead;            // the help need not be advised before the first game
extern int32_t TableWidth;       // 4 + the widths of the table's columns
extern int32_t SortColumn;       // the header sort's column and direction
extern bool SortAscending;
