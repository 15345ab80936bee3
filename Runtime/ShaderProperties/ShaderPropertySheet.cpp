#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cstring>

namespace
{
const size_t kElementSizes[ShaderPropertySheet::kKindCount] = {4, 16, 64, 32, 4};
const size_t kFlatHeaderSize = sizeof(int32_t) * (ShaderPropertySheet::kKindCount + 1);

void Warn(const core::string& message)
{
    LogMessage(message.c_str(), 0, "", 0, kLogModeWarning, 0);
}
} // namespace

size_t ShaderPropertySheet::GetElementSize(PropertyKind kind)
{
    return kElementSizes[kind];
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label)
    : m_Label(label), m_Names(label), m_Descriptors(label), m_Values(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& other, MemLabelIdentifier label)
    : m_Label(label), m_Names(other.m_Names, label), m_Descriptors(other.m_Descriptors, label),
      m_Values(other.m_Values, label), m_Hash(other.m_Hash), m_LayoutHash(other.m_LayoutHash),
      m_Flag(other.m_Flag)
{
    std::memcpy(m_Boundaries, other.m_Boundaries, sizeof(m_Boundaries));
}

ShaderPropertySheet& ShaderPropertySheet::operator=(const ShaderPropertySheet& other)
{
    if (this == &other)
        return *this;
    std::memcpy(m_Boundaries, other.m_Boundaries, sizeof(m_Boundaries));
    m_Names = other.m_Names;
    m_Descriptors = other.m_Descriptors;
    m_Values = other.m_Values;
    m_Hash = other.m_Hash;
    m_LayoutHash = other.m_LayoutHash;
    m_Flag = other.m_Flag;
    return *this;
}

void ShaderPropertySheet::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelIdentifier label = m_Label;
        PLIMO_DELETE(this, label);
    }
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_Boundaries, 0, sizeof(m_Boundaries));
    m_Hash = 0;
    m_LayoutHash = 0;
    if (keepMemory && m_Names.owns_data())
    {
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
        return;
    }
    m_Names.clear_dealloc();
    m_Descriptors.clear_dealloc();
    m_Values.clear_dealloc();
}

void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Descriptors.reserve(count);
}

void ShaderPropertySheet::ReserveValues(size_t bytes)
{
    m_Values.reserve(bytes);
}

bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    const uint32_t key = static_cast<uint32_t>(name);
    for (int i = 0; i < m_Boundaries[kKindCount]; ++i)
        if (m_Names[i] == key)
            return true;
    return false;
}

int ShaderPropertySheet::AddProperty(int32_t name, PropertyKind kind, int arraySize)
{
    const size_t offset = m_Values.size();
    const size_t bytes = static_cast<size_t>(arraySize) * kElementSizes[kind];
    // The descriptor has 20 bits of offset: a value past them could never be addressed.
    if (offset + bytes > kMaxValueBytes)
    {
        LogMessage(Format("Property (%s) does not fit the property sheet (%zu bytes of values, at most %u).",
                          FastPropertyName::GetName(name), offset + bytes, unsigned(kMaxValueBytes))
                       .c_str(),
                   0, "", 0, kLogModeError, 0);
        return -1;
    }
    const int index = m_Boundaries[kind + 1];
    for (int k = kind + 1; k <= kKindCount; ++k)
        ++m_Boundaries[k];
    const uint32_t descriptor = static_cast<uint32_t>(offset) | (static_cast<uint32_t>(arraySize) << kArraySizeShift);
    const uint32_t key = static_cast<uint32_t>(name);
    m_Names.insert(m_Names.begin() + index, key);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    if (m_Values.capacity() < offset + bytes)
        m_Values.reserve(offset + bytes);
    m_Values.resize_uninitialized(offset + bytes);
    return index;
}

int ShaderPropertySheet::FindOrAddProperty(int32_t name, PropertyKind kind, int arraySize, int options)
{
    if ((options & kOptionNoSearch) == 0)
    {
        const int index = FindPropertyIndex(name, kind);
        if (index >= 0)
            return index;
    }
    return AddProperty(name, kind, arraySize);
}

void ShaderPropertySheet::SetFloat(int32_t name, float value)
{
    const int index = FindOrAddProperty(name, kFloat, 1);
    if (index >= 0)
        *ValueAt<float>(GetValueOffset(index)) = value;
}

void ShaderPropertySheet::SetVector(int32_t name, const float value[4])
{
    const int index = FindOrAddProperty(name, kVector, 1);
    if (index >= 0)
        std::memcpy(ValueAt<float>(GetValueOffset(index)), value, 16);
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    const int index = FindOrAddProperty(name, kMatrix, 1);
    if (index >= 0)
        std::memcpy(ValueAt<float>(GetValueOffset(index)), value.m_Data, 64);
}

void ShaderPropertySheet::SetBuffer(int32_t name, uint32_t handle)
{
    const int index = FindOrAddProperty(name, kBuffer, 1);
    if (index >= 0)
        *ValueAt<uint32_t>(GetValueOffset(index)) = handle;
}

int ShaderPropertySheet::CapArrayCount(int32_t name, int count) const
{
    if (count <= static_cast<int>(kMaxArraySize))
        return count;
    Warn(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", FastPropertyName::GetName(name),
                count, int(kMaxArraySize)));
    return kMaxArraySize;
}

int ShaderPropertySheet::SetArray(int32_t name, PropertyKind kind, const void* data, int count)
{
    if (count <= 0)
        return -1;
    count = CapArrayCount(name, count);
    const int index = FindOrAddProperty(name, kind, count);
    if (index < 0)
        return -1;
    const int existing = GetArraySize(index);
    if (existing < count)
    {
        Warn(Format("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                    FastPropertyName::GetName(name), count, existing));
        count = existing;
    }
    uint8_t* destination = ValueAt<uint8_t>(GetValueOffset(index));
    const size_t bytes = static_cast<size_t>(count) * kElementSizes[kind];
    if (data != nullptr)
        std::memcpy(destination, data, bytes);
    else
        std::memset(destination, 0, bytes);
    return index;
}

void ShaderPropertySheet::AddArrayProperty(int32_t name, PropertyKind kind, int count)
{
    if (count <= 0 || FindPropertyIndex(name, kind) >= 0)
        return;
    AddProperty(name, kind, CapArrayCount(name, count));
}

void ShaderPropertySheet::SetTextureByID(int32_t name, int32_t textureID, int32_t dimension, int32_t auxiliary)
{
    int index = FindPropertyIndex(name, kTexture);
    if (index < 0)
    {
        index = AddProperty(name, kTexture, 1);
        if (index < 0)
            return;
        *ValueAt<TexEnv>(GetValueOffset(index)) = TexEnv{0, 0, 1, 0, -1, -1, -1, -1};
    }
    TexEnv* slot = ValueAt<TexEnv>(GetValueOffset(index));
    slot->textureID = textureID;
    slot->dimension = dimension;
    slot->auxiliary = auxiliary;
}

void ShaderPropertySheet::SetTexEnv(int32_t name, const TexEnv& slot)
{
    const int index = FindOrAddProperty(name, kTexture, 1);
    if (index >= 0)
        *ValueAt<TexEnv>(GetValueOffset(index)) = slot;
}

size_t ShaderPropertySheet::GetFlatSize() const
{
    return m_Values.size() + 4 * (m_Names.size() + m_Descriptors.size()) + 32;
}

void ShaderPropertySheet::WriteFlat(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t count = m_Names.size();
    std::memcpy(out, m_Boundaries, kFlatHeaderSize);
    out += kFlatHeaderSize;
    std::memcpy(out, m_Names.data(), 4 * count);
    out += 4 * count;
    std::memcpy(out, m_Descriptors.data(), 4 * count);
    out += 4 * count;
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_Hash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

bool ShaderPropertySheet::ReadFlat(const void* block, size_t blockSize)
{
    Clear(false);
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    if (blockSize < kFlatHeaderSize + 8)
        return false;
    int32_t boundaries[kKindCount + 1];
    std::memcpy(boundaries, bytes, kFlatHeaderSize);
    // Boundaries must rise from 0 and the names and descriptors they declare must fit the block.
    if (boundaries[0] != 0)
        return false;
    for (int k = 0; k < kKindCount; ++k)
        if (boundaries[k + 1] < boundaries[k])
            return false;
    const size_t count = static_cast<size_t>(boundaries[kKindCount]);
    if (count > (blockSize - kFlatHeaderSize - 8) / 8)
        return false;
    std::memcpy(m_Boundaries, boundaries, sizeof(m_Boundaries));
    uint8_t* base = const_cast<uint8_t*>(bytes);
    uint32_t* names = reinterpret_cast<uint32_t*>(base + kFlatHeaderSize);
    m_Names.assign_external(names, names + count);
    m_Descriptors.assign_external(names + count, names + 2 * count);
    m_Values.assign_external(base + kFlatHeaderSize + 8 * count, base + blockSize - 8);
    std::memcpy(&m_Hash, bytes + blockSize - 8, 4);
    std::memcpy(&m_LayoutHash, bytes + blockSize - 4, 4);
    return true;
}
