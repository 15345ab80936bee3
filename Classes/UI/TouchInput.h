#pragma once

#include "Platform/UIKit/Touches.h"

#include <cstdint>

// The view's touch events folded into the engine's touch tables, and the per-frame hand-over. Main
// thread only.

// One touch callback of the view: the changed touches and every touch of the event.
void UpdateTouches(const uikit::TouchSet& touches, const uikit::TouchSet& allTouches);
// The frame's hand-over of the touches, then the input manager's touch-derived refresh and the game
// controllers' poll.
void ProcessTouchesForFrame();
// The frame counter at 1, every slot free, the accelerometer's events gone.
void InitTouches();
// Every slot free and the accelerometer's events gone; the device's orientation notifications stop.
void ShutdownTouches();
// Mode 0: the view's touches are ignored; 1: they are measured in the main view; else neither.
void SetViewTouchProcessing(const uikit::View* view, int32_t mode);
bool IsPressureSupported();
bool IsMultiTouchEnabled();

// The touch objects are held by the tables through their reference counts: installed at start-up.
void InstallTouchReferences();
