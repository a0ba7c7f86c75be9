// The windows that the program creates once at start beside the start window, the help, the error
// window and the map chooser. Each is made by a function of its own file, so that the route scheme,
// the top view, the pause menu and the cab view each change only their own file here.
#pragma once

void CreateRouteMapForm();  // the route-scheme window
void CreateTrumViewForm();  // the top view
void CreateSettingsForm();  // the pause menu
void CreateView3DForm();    // the cab view
void DestroyLaterForms();
