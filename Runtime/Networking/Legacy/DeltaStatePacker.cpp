/*
 * Writes or reads a sequence of values, either in full or as differences from a previous state. In
 * delta mode each call takes its record from the previous state, moves m_PreviousPosition on, and
 * appends the record for the following round to the next state. The records carry no type or name,
 * so writer and reader must make the same calls in the same order, starting from equal previous
 * states. Whoever drives the packer passes the next state of one round as the previous state of
 * the following one.
 */
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"

#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"

#include <cmath>
#include <cstring>

namespace
{
// The WriteTo and ReadFrom overloads let SerializePlain pick the encoding by type: integers go out
// as they are, a char as one unsigned byte and a view ID in its packed form.
bool WriteTo(RakNet::BitStream& stream, const int16_t& value)
{
    stream.Write(value);
    return true;
}
bool WriteTo(RakNet::BitStream& stream, const int32_t& value)
{
    stream.Write(value);
    return true;
}
bool WriteTo(RakNet::BitStream& stream, const char& value)
{
    stream.Write(uint8_t(value));
    return true;
}
bool WriteTo(RakNet::BitStream& stream, const NetworkViewID& value)
{
    WritePackedViewID(stream, value);
    return true;
}
bool ReadFrom(RakNet::BitStream& stream, int16_t& value)
{
    return stream.Read(value);
}
bool ReadFrom(RakNet::BitStream& stream, int32_t& value)
{
    return stream.Read(value);
}
bool ReadFrom(RakNet::BitStream& stream, char& value)
{
    // Goes through a separate byte so that value is left untouched when the stream has run out.
    uint8_t byte;
    if (!stream.Read(byte))
        return false;
    value = char(byte);
    return true;
}
bool ReadFrom(RakNet::BitStream& stream, NetworkViewID& value)
{
    return ReadPackedViewID(stream, value);
}

// Block contents compare as text, but never past their own length: a block without a NUL ends there.
bool SameText(const char* a, size_t aLength, const char* b, size_t bLength)
{
    // For example "ab", NUL, "x" with length 4 equals "ab" with length 2: both texts end after two
    // characters, and bytes behind the NUL do not count.
    const void* aEnd = std::memchr(a, 0, aLength);
    const void* bEnd = std::memchr(b, 0, bLength);
    size_t aText = aEnd ? size_t(static_cast<const char*>(aEnd) - a) : aLength;
    size_t bText = bEnd ? size_t(static_cast<const char*>(bEnd) - b) : bLength;
    return aText == bText && std::memcmp(a, b, aText) == 0;
}
} // namespace

// A null next switches delta mode off: values then travel without change bits and no state is
// kept. A null previous gets size 0, whatever size was passed, so the range checks turn its
// records into zeros or empty blocks without touching the pointer.
DeltaStatePacker::DeltaStatePacker(RakNet::BitStream& stream, bool reading, const uint8_t* previous,
                                   size_t previousSize, dynamic_array<uint8_t>* next)
    : m_Stream(stream), m_Previous(previous), m_PreviousSize(previous ? previousSize : 0), m_Next(next),
      m_Reading(reading)
{
    // The next state is about as long as the previous one.
    if (m_Next != nullptr && m_PreviousSize > 0)
        m_Next->reserve(m_Next->size() + m_PreviousSize);
}

// With a previous state of 6 bytes, a first int32 takes bytes 0 to 3; a second would need bytes 4
// to 7, so it reads as zero and the position becomes 8. Later records are then past the end too.
template <size_t Size>
inline void DeltaStatePacker::TakePreviousFixed(void* value)
{
    if (m_PreviousPosition + Size <= m_PreviousSize)
        std::memcpy(value, m_Previous + m_PreviousPosition, Size);
    else
        std::memset(value, 0, Size);
    m_PreviousPosition += Size;
}

// Must run in delta mode, since it uses m_Next unchecked. The old size is taken before the resize
// because the new record starts there; if the buffer cannot grow, nothing is copied.
template <size_t Size>
inline void DeltaStatePacker::AppendFixed(const void* value)
{
    const size_t at = m_Next->size();
    if (m_Next->resize_uninitialized(at + Size))
        std::memcpy(m_Next->data() + at, value, Size);
}

// A string or block record: u32 length and the bytes. A record running past the buffer is empty.
bool DeltaStatePacker::TakePreviousBlock(core::string& value, bool& present)
{
    value.clear();
    present = false;
    uint32_t length = 0;
    if (m_PreviousPosition + 4 > m_PreviousSize)
    {
        m_PreviousPosition += 4;
        return false;
    }
    std::memcpy(&length, m_Previous + m_PreviousPosition, 4);
    m_PreviousPosition += 4;
    // The check above guarantees that the position is within the buffer, so the subtraction cannot
    // wrap. In a 10-byte state with a length of 7 at its start, only 6 bytes follow: the record is
    // refused and the position goes to the end, because the start of the next record is unknown.
    if (length > m_PreviousSize - m_PreviousPosition)
    {
        m_PreviousPosition = m_PreviousSize;
        return false;
    }
    // The length is passed explicitly, so NUL bytes inside a block survive.
    value.assign(reinterpret_cast<const char*>(m_Previous + m_PreviousPosition), length);
    m_PreviousPosition += length;
    present = true;
    return true;
}

// A size of 0 returns early, so an empty block consists of its four length bytes alone and data is
// not looked at.
void DeltaStatePacker::Append(const void* value, size_t size)
{
    const size_t at = m_Next->size();
    if (size == 0 || !m_Next->resize_uninitialized(at + size))
        return;
    std::memcpy(m_Next->data() + at, value, size);
}

void DeltaStatePacker::AppendBlock(const char* data, uint32_t length)
{
    Append(&length, 4);
    Append(data, length);
}

// Values are compared and stored as raw bytes, so T has to be a type that can be copied with
// memcpy. Outside delta mode the value travels without a change bit and HasChanged becomes true
// with any write.
template <typename T>
void DeltaStatePacker::SerializePlain(T& value)
{
    if (!Delta())
    {
        if (!m_Reading)
        {
            WriteTo(m_Stream, value);
            m_Changed = true;
        }
        else if (!ReadFrom(m_Stream, value))
            m_Ok = false;
        return;
    }
    T previous;
    TakePreviousFixed<sizeof(T)>(&previous);
    if (!m_Reading)
    {
        if (std::memcmp(&value, &previous, sizeof(T)) == 0)
        {
            m_Stream.Write(false);
            // An unchanged value still needs its record in the next state; without it the records
            // behind it would shift and be read at wrong positions.
            AppendFixed<sizeof(T)>(&previous);
            return;
        }
        m_Stream.Write(true);
        WriteTo(m_Stream, value);
        AppendFixed<sizeof(T)>(&value);
        m_Changed = true;
        return;
    }
    // A missing change bit or a cut-off value falls back to the previous value and clears m_Ok, so
    // the caller gets a defined value along with the error.
    bool sent = false;
    if (!m_Stream.Read(sent))
    {
        value = previous;
        m_Ok = false;
    }
    else if (!sent)
        value = previous;
    else if (!ReadFrom(m_Stream, value))
    {
        value = previous;
        m_Ok = false;
    }
    // The reader stores what it now holds, which keeps its state in step with the writer's for the
    // next round.
    AppendFixed<sizeof(T)>(&value);
}

// A bool is as small as a change bit, so in delta mode it is sent directly and the previous value
// serves to set m_Changed or to replace a failed read. Its record in the state is one byte, 0 or
// 1.
void DeltaStatePacker::Serialize(bool& value)
{
    if (!Delta())
    {
        if (!m_Reading)
        {
            m_Stream.Write(value);
            m_Changed = true;
        }
        else if (!m_Stream.Read(value))
            m_Ok = false;
        return;
    }
    uint8_t previous;
    TakePreviousFixed<1>(&previous);
    if (!m_Reading)
    {
        if (uint8_t(value) != previous)
            m_Changed = true;
        m_Stream.Write(value);
    }
    else if (!m_Stream.Read(value))
    {
        value = previous != 0;
        m_Ok = false;
    }
    uint8_t byte = value ? 1 : 0;
    AppendFixed<1>(&byte);
}

void DeltaStatePacker::Serialize(char& value)
{
    SerializePlain(value);
}

void DeltaStatePacker::Serialize(int16_t& value)
{
    SerializePlain(value);
}

void DeltaStatePacker::Serialize(int32_t& value)
{
    SerializePlain(value);
}

void DeltaStatePacker::Serialize(NetworkViewID& value)
{
    SerializePlain(value);
}

// The tolerance matters in delta mode alone; without a next state the float is written in full
// whatever maxDelta is.
void DeltaStatePacker::SerializeFloat(float& value, float maxDelta)
{
    if (!Delta())
    {
        if (!m_Reading)
        {
            m_Stream.Write(value);
            m_Changed = true;
        }
        else if (!m_Stream.Read(value))
            m_Ok = false;
        return;
    }
    float previous;
    TakePreviousFixed<sizeof(float)>(&previous);
    if (!m_Reading)
    {
        // Against the last value sent, not the last value seen: small drifts add up until they count.
        if (maxDelta >= 0.0f && std::fabs(value - previous) <= maxDelta)
        {
            m_Stream.Write(false);
            AppendFixed<sizeof(float)>(&previous);
            return;
        }
        m_Stream.Write(true);
        m_Stream.Write(value);
        AppendFixed<sizeof(float)>(&value);
        m_Changed = true;
        return;
    }
    bool sent = false;
    if (!m_Stream.Read(sent))
    {
        value = previous;
        m_Ok = false;
    }
    else if (!sent)
        value = previous;
    else if (!m_Stream.Read(value))
    {
        value = previous;
        m_Ok = false;
    }
    AppendFixed<sizeof(float)>(&value);
}

void DeltaStatePacker::Serialize(float& value, float maxDelta)
{
    SerializeFloat(value, maxDelta);
}

// The components are independent: each has its own change bit and tolerance, so an unchanged
// vector costs three bits and a move along x sends one float.
void DeltaStatePacker::Serialize(Vector3f& value, float maxDelta)
{
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
}

// Four separate floats, as with the vector. The result is not normalised here, although components
// from different rounds can be combined.
void DeltaStatePacker::Serialize(Quaternionf& value, float maxDelta)
{
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
    SerializeFloat(value.w, maxDelta);
}

void DeltaStatePacker::Serialize(core::string& value)
{
    char decoded[RakNet::StringCompressor::kMaxCharacters];
    if (!Delta())
    {
        if (!m_Reading)
        {
            RakNet::StringCompressor::EncodeString(value.c_str(), value.size(), m_Stream);
            m_Changed = true;
            return;
        }
        long length = RakNet::StringCompressor::DecodeString(decoded, sizeof(decoded), m_Stream);
        if (length < 0)
        {
            value.clear();
            m_Ok = false;
        }
        else
            value.assign(decoded, size_t(length));
        return;
    }
    core::string previous(kMemString);
    bool present;
    // A missing record counts as an empty string here, so present is not looked at and an empty
    // value against it is unchanged.
    TakePreviousBlock(previous, present);
    if (!m_Reading)
    {
        if (value == previous)
        {
            m_Stream.Write(false);
            AppendBlock(previous.c_str(), uint32_t(previous.size()));
            return;
        }
        m_Stream.Write(true);
        RakNet::StringCompressor::EncodeString(value.c_str(), value.size(), m_Stream);
        // What travels is cut at the compressor's limit, and so is what counts as sent.
        size_t sent = value.size() < sizeof(decoded) ? value.size() : sizeof(decoded);
        AppendBlock(value.c_str(), uint32_t(sent));
        m_Changed = true;
        return;
    }
    bool sent = false;
    if (!m_Stream.Read(sent) || !sent)
        value = previous;
    else
    {
        long length = RakNet::StringCompressor::DecodeString(decoded, sizeof(decoded), m_Stream);
        if (length < 0)
        {
            value = previous;
            m_Ok = false;
        }
        else
            value.assign(decoded, size_t(length));
    }
    AppendBlock(value.c_str(), uint32_t(value.size()));
}

void DeltaStatePacker::Serialize(char* buffer, int& length)
{
    if (length < 0)
        length = 0;
    if (!Delta())
    {
        if (!m_Reading)
        {
            m_Stream.WriteBytes(buffer, size_t(length));
            m_Changed = true;
        }
        else if (!m_Stream.ReadBytes(buffer, size_t(length)))
            m_Ok = false;
        return;
    }
    core::string previous(kMemString);
    bool present;
    TakePreviousBlock(previous, present);
    // The first serialisation fixes the length; a record longer than the caller's buffer cannot be
    // taken, so the caller's own length holds then.
    if (present && previous.size() <= size_t(length))
        length = int(previous.size());
    if (!m_Reading)
    {
        if (SameText(buffer, size_t(length), previous.c_str(), previous.size()))
        {
            m_Stream.Write(false);
            AppendBlock(previous.c_str(), uint32_t(previous.size()));
            return;
        }
        m_Stream.Write(true);
        m_Stream.WriteBytes(buffer, size_t(length));
        AppendBlock(buffer, uint32_t(length));
        m_Changed = true;
        return;
    }
    bool sent = false;
    if (m_Stream.Read(sent) && sent)
    {
        if (m_Stream.ReadBytes(buffer, size_t(length)))
        {
            AppendBlock(buffer, uint32_t(length));
            return;
        }
        m_Ok = false;
    }
    // Reached when no new block was taken; the old record is carried over so that the next round
    // compares against the same bytes.
    AppendBlock(previous.c_str(), uint32_t(previous.size()));
}
