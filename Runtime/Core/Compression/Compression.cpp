/*
 * Maps a compression code to a decompressor object and takes that object apart again. Objects are
 * built by placement new in labelled storage, so they must go back through DestroyDecompressor and
 * not through delete.
 */
#include "Runtime/Core/Compression/Compression.h"

#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Compression/LzmaDecompressor.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
template <typename T>
IDecompressor* NewDecompressor(MemLabelIdentifier label)
{
    void* storage = AllocateWithLabel(sizeof(T), 16, label, kAllocateOptionsNone);
    return storage != nullptr ? new (storage) T() : nullptr;
}
} // namespace

IDecompressor* CreateDecompressor(int compressionType, MemLabelIdentifier label)
{
    switch (compressionType)
    {
    case kCompressionNone:
        return nullptr;
    case kCompressionLZMA:
        return NewDecompressor<LzmaDecompressor>(label);
    // Both LZ4 codes share one decoder, so the object made for code 3 reports kCompressionLZ4.
    case kCompressionLZ4:
    case kCompressionLZ4HC:
        return NewDecompressor<Lz4Decompressor>(label);
    // Code 4 also lands here: it is below kCompressionCount but has no decoder.
    default:
    {
        char message[128];
        FormatBuffer(message, sizeof(message),
                     "Decompressing this format (%d) is not supported on this platform.", compressionType);
        LogReport(kLogModeError, 0, "%s", message);
        return nullptr;
    }
    }
}

void DestroyDecompressor(IDecompressor* decompressor, MemLabelIdentifier label)
{
    if (decompressor == nullptr)
        return;
    decompressor->~IDecompressor();
    FreeWithLabel(decompressor, label);
}
