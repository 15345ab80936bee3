#pragma once

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <cstddef>
#include <cstdint>

struct Quaternionf;
struct Vector3f;

// Reads or writes one serialisation of engine values through a bit stream. With a previous state each
// value costs a change bit and travels only when it changed; the values that count as sent are appended
// to the next state in native byte order, one record per value. The packer owns nothing.
class DeltaStatePacker
{
public:
    DeltaStatePacker(RakNet::BitStream& stream, bool reading, const uint8_t* previous = nullptr,
                     size_t previousSize = 0, dynamic_array<uint8_t>* next = nullptr);

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    // A float within maxDelta of the last sent value counts as unchanged; a negative maxDelta never does.
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(core::string& value);
    void Serialize(NetworkViewID& value);
    // length bytes, never transmitted: a previous record fixes the length on both sides.
    void Serialize(char* buffer, int& length);

    bool IsReading() const { return m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }
    RakNet::BitStream& GetStream() { return m_Stream; }

private:
    bool Delta() const { return m_Next != nullptr; }
    bool TakePreviousBlock(core::string& value, bool& present);
    void Append(const void* value, size_t size);
    void AppendBlock(const char* data, uint32_t length);
    // The previous state's next record, zero past its end (the position moves on all the same).
    template <size_t Size>
    void TakePreviousFixed(void* value);
    template <size_t Size>
    void AppendFixed(const void* value);
    template <typename T>
    void SerializePlain(T& value);
    void SerializeFloat(float& value, float maxDelta);

    RakNet::BitStream& m_Stream;
    const uint8_t* m_Previous;
    size_t m_PreviousSize;
    size_t m_PreviousPosition = 0;
    dynamic_array<uint8_t>* m_Next;
    bool m_Reading;
    bool m_Changed = false;
    bool m_Ok = true;
};
