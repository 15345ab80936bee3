#pragma once

#include <cstddef>
#include <cstdint>

// The GI kit's stream interfaces, through which its readers take data and its writers give it.
namespace Geo
{
class IGeoInputStream
{
public:
    virtual ~IGeoInputStream() = default;
    // Elements read: count on success, 0 on failure.
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    // Moves the position on by bytes without reading them.
    virtual bool Skip(uint64_t bytes);
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsDirectRead() const = 0;
    virtual bool IsOk() const = 0;
};

class IGeoStream : public IGeoInputStream
{
public:
    virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
};

// Whether the stream holds bytes more bytes from its position, which is kept: checked before a block
// of a size read from a file is allocated, so a damaged size never allocates what the file cannot fill.
bool HasBytesAhead(IGeoInputStream& stream, uint64_t bytes);

// A stream over a growable buffer of the kit's allocator.
class GeoMemoryStream : public IGeoStream
{
public:
    GeoMemoryStream() = default;
    // Reads the bytes in place; writing to such a stream fails.
    GeoMemoryStream(const void* bytes, size_t size);
    ~GeoMemoryStream() override;
    GeoMemoryStream(const GeoMemoryStream&) = delete;
    GeoMemoryStream& operator=(const GeoMemoryStream&) = delete;

    size_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    bool IsDirectRead() const override { return false; }
    bool IsOk() const override { return m_Ok; }
    size_t Write(const void* source, size_t elementSize, size_t count) override;

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }

private:
    const uint8_t* m_Data = nullptr;
    uint8_t* m_Owned = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};
} // namespace Geo
