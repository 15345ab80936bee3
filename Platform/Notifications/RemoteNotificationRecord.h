#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class PlatformValue;

// The platform layer's record of a received remote notification, which the managed RemoteNotification
// keeps. The texts are engine strings, so a missing text reads as empty.
struct RemoteNotificationRecord
{
    core::string alertBody;
    int32_t hasAction;
    int32_t badgeNumber;
    core::string soundName;
    // Owned; null when the notification carried none.
    PlatformValue* userInfo;

    // Takes the dictionary.
    static RemoteNotificationRecord* Create(const char* alertBody, bool hasAction, int32_t badgeNumber,
                                            const char* soundName, PlatformValue* userInfo);
    // Releases the dictionary, destroys the texts and frees the record; null does nothing.
    static void Destroy(RemoteNotificationRecord* record);
};
