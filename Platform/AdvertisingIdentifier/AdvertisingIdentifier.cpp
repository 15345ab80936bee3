/*
 * Reports tracking as off and returns null on every call.
 */
#include "Platform/AdvertisingIdentifier/AdvertisingIdentifier.h"

const char* GetAdvertisingIdentifier(bool* trackingEnabled)
{
    if (trackingEnabled != nullptr)
        *trackingEnabled = false;
    return nullptr;
}
