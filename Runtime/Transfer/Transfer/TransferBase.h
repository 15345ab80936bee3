#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <cstdint>

// State and answers shared by every visitor. The defaults suit the streamed back ends, which only
// ever see data of the current layout.
class TransferBase
{
public:
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }
    void SetMemoryLabel(MemLabelIdentifier label) { m_MemLabel = label; }

    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool IsInMemoryObjectCopy() const { return (m_Flags & kInMemoryObjectCopy) != 0; }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool IsTypeTreeReading() const { return false; }

    // Version queries: answered from the stored layout by the type-tree reader only.
    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersionEqual(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // Flags a value type adds to its own type-tree node.
    void AddMetaFlag(uint32_t) {}
    // Meta flags for the fields that follow; kept by the remap back end only.
    void PushMetaFlag(uint32_t) {}
    void PopMetaFlag() {}
    // Whether the last requested field was found and read (type-tree reader only).
    bool DidReadLastField() const { return true; }

protected:
    explicit TransferBase(uint32_t flags = 0, MemLabelIdentifier label = kMemDefault)
        : m_Flags(flags), m_MemLabel(label)
    {
    }

    uint32_t m_Flags;
    void* m_UserData = nullptr;
    MemLabelIdentifier m_MemLabel;
};
