#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// Constant answers about the platform the player presents itself as (the iPhone player, whatever the
// host), and the system-language codes.

enum
{
    kRuntimePlatformIPhonePlayer = 8
};

int GetRuntimePlatform();
bool IsPlatformInRange3To5(int platform);
core::string GetPlatformName();
// The ISO 639-1 code of a system-language number, or an empty string.
core::string GetLanguageCode(int systemLanguage);

// Capability queries the analytics client turns into bits 1 and 2 of its sensors mask.
bool SupportsAccelerometer();
bool SupportsGyroscope();
