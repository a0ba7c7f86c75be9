/*
 * Defines the start window's shared state; every value starts at zero or false.
 */
#include "shell/start_state.h"

int32_t SelectedRow = 0;
uint8_t SelectedDigit = 0;
uint8_t SelectedSuffix = 0;
bool SelectionEnabled = false;
bool PreRunActive = false;
bool StopRequested = false;
bool NoTrams = false;
bool HelpRead = false;
int32_t TableWidth = 0;
int32_t SortColumn = 0;
bool SortAscending = false;
