#include "Platform/Touch/TouchTable.h"

uint32_t GetTouchCount()
{
    return 0;
}

bool GetTouchRecord(uint32_t index, void* destination)
{
    (void)destination;
    return index < GetTouchCount();
}
