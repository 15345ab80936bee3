#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// The one device of the process, created by the platform's graphics start and destroyed at quit.
GfxDevice& CurrentGfxDevice();
GfxDevice* CurrentGfxDevicePtr();
bool IsGfxDevice();

// A back end that creates its device for the selected API; null when it cannot. Back ends install
// theirs before graphics start; without one, or when batch mode asks for no graphics, the null device is
// made.
typedef GfxDevice* (*GfxDeviceFactory)();
void SetGfxDeviceFactory(GfxDeviceFactory factory);
bool InitializeGfxDevice();
void DestroyGfxDevice();

// Empty when the device can run the project, else why not.
core::string GetGraphicsCapsSupportMessage();
