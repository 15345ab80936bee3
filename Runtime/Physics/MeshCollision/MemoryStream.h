#pragma once

#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

// Cooked collision-mesh bytes on their way between the cooking kit and the kit objects or a byte array:
// written once, then read from the front.
class MemoryStream : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    explicit MemoryStream(MemLabelIdentifier label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Grows by 4096 bytes for small writes, by twice the count for large ones; 0 when out of memory.
    uint32_t write(const void* source, uint32_t count) override;
    // Never past the bytes written.
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetSize() const { return m_Written; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    bool m_OwnsBuffer;
    MemLabelIdentifier m_Label;
    uint32_t m_ReadPosition;
    uint32_t m_Written;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};
