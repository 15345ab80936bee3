#pragma once

#include <cstdint>

// Stands in for the platform's table of current touches. The managed Touch value is the leading 68
// bytes of a touch record. A Linux desktop reports no touches.

enum
{
    kTouchRecordManagedBytes = 68
};

uint32_t GetTouchCount();
// False when the index is not below the touch count; else copies the record's leading 68 bytes.
bool GetTouchRecord(uint32_t index, void* destination);
