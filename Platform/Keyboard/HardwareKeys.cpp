/*
 * Keeps one process-wide handler and passes each named key event straight to it, dropping events
 * without a handler or name.
 */
#include "Platform/Keyboard/HardwareKeys.h"

namespace
{
HardwareKeyHandler s_Handler = nullptr;
}

void SetHardwareKeyHandler(HardwareKeyHandler handler)
{
    s_Handler = handler;
}

HardwareKeyHandler GetHardwareKeyHandler()
{
    return s_Handler;
}

void ReportHardwareKey(const char* keyName, bool pressed)
{
    if (s_Handler != nullptr && keyName != nullptr && keyName[0] != '\0')
        s_Handler(keyName, pressed);
}
