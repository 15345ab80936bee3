/*
 * Tells whether a number is a command id in use: within the first-to-last range and not in one of
 * its gaps.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

bool IsAssignedGfxCommand(uint32_t id)
{
    if (id < kGfxCmdFirst || id > kGfxCmdLast)
        return false;
    // The ids no command was given.
    if ((id >= 10021 && id <= 10025) || id == 10028 || id == 10029 || id == 10040 || id == 10045 ||
        id == 10089 || id == 10117 || (id >= 10125 && id <= 10132) || (id >= 10138 && id <= 10146) ||
        id == 10172 || (id >= 10177 && id <= 10179))
        return false;
    return true;
}
