#pragma once

#include "Platform/Enlighten/GeoStream.h"

#include <cstdint>

class FileAccessor;

// The GI kit's stream over an open engine file, read and written through one page of 4096 bytes aligned
// to file offsets; what does not fit in one page goes straight between the file and the caller. The
// file stays the caller's; nothing is flushed at destruction (GI only reads through it).
class PlimoGeoStream : public Geo::IGeoStream
{
public:
    explicit PlimoGeoStream(FileAccessor& file) : m_File(&file) {}

    size_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsDirectRead() const override { return m_DirectRead; }
    bool IsOk() const override { return m_Good; }
    size_t Write(const void* source, size_t elementSize, size_t count) override;

    static constexpr uint64_t kPageSize = 4096;
    // Direct transfers go in pieces no larger than this.
    static constexpr uint64_t kDirectChunk = 0x20000000;

private:
    bool InBuffer(uint64_t position, uint64_t total) const
    {
        return position >= m_BufferStart && position + total <= m_BufferStart + m_BufferFill;
    }
    bool FlushBuffer();

    FileAccessor* m_File;
    bool m_Good = true;
    bool m_DirectRead = false;
    uint64_t m_Position = 0;
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferFill = 0;
    uint8_t m_Buffer[kPageSize];
};
