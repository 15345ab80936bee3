#pragma once

#include "Runtime/Core/Logging/LogEntry.h"

#include <cstdarg>

// Fuzz targets feed damaged input on purpose; the reports it draws would bury the fuzzer's own output.
inline int DiscardFuzzConsoleLine(int, const char*, va_list)
{
    return 0;
}

inline void SilenceConsoleForFuzzing()
{
    SetConsoleLogHandler(&DiscardFuzzConsoleLine);
}
