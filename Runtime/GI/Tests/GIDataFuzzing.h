#pragma once

#include "Platform/Enlighten/GeoStream.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GI/Enlighten/GIKitServices.h"

#include <cstddef>
#include <cstdint>

// GI data files come from the scene's GI folder: any bytes must read to an object or to null without
// reading past them, and LeakSanitizer sees nothing left of a failed read. Each kind's target hands the
// bytes to its reader and releases what it gives.
inline int InitializeGIDataFuzzing()
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    InstallGIKitServices();
    return 0;
}

template <class Read>
int FuzzGIData(const uint8_t* data, size_t size, Read read)
{
    Geo::GeoMemoryStream stream(data, size);
    read(stream);
    return 0;
}
