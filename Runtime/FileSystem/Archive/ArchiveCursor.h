#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class ArchiveByteSource;

// Sequential big-endian reads from a byte source, never past a given end. Reads in small buffered
// pieces, so strings can be read byte by byte cheaply.
class ArchiveCursor
{
public:
    ArchiveCursor(ArchiveByteSource& source, uint64_t position, uint64_t end);

    bool Seek(uint64_t position);
    uint64_t Position() const { return m_Position; }
    uint64_t End() const { return m_End; }
    uint64_t Remaining() const { return m_End - m_Position; }

    bool ReadBytes(void* out, uint64_t size);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    // Up to the NUL, which is consumed; false when the end comes first.
    bool ReadString(core::string& value);

private:
    bool Fill();

    ArchiveByteSource& m_Source;
    uint64_t m_Position;
    uint64_t m_End;
    uint64_t m_BufferStart;
    uint32_t m_BufferLength;
    uint8_t m_Buffer[512];
};
