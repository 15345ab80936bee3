#pragma once

#include <cstdint>

// Stands in for the iOS screen list, its display manager and the view controller's orientation
// support: the attached screens with their rendering sizes and densities, given at start-up.

enum
{
    kPlatformMaxScreens = 8
};

// Replaces the attached screens (at most kPlatformMaxScreens; extra ones are ignored). Until called,
// one screen of 1136 x 640 at 326 dots per inch is attached.
void SetPlatformScreens(const int32_t (*sizes)[2], int count);
void SetPlatformScreenDPI(float dpi);

int GetPlatformScreenCount();
// False for a screen that is not attached.
bool GetPlatformScreenSize(int index, int32_t* width, int32_t* height);
float GetPlatformScreenDPI();

// The view controller re-reads which orientations it supports; counted so that callers can be seen.
void PlatformRefreshSupportedOrientations();
int GetPlatformOrientationRefreshCount();
