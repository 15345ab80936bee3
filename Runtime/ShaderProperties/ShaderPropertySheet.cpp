/*
 * Stores shader properties in three arrays: names, descriptors and raw value bytes. Names and
 * descriptors are grouped by kind, with kind k lying between m_Boundaries[k] and m_Boundaries[k +
 * 1], while values stay in the order they were added and are reached through the offset in the
 * descriptor. Setters find or add an entry and then write at its offset; values marked as gamma
 * are stored linear in a linear project and converted back when read. WriteFlat and ReadFlat carry
 * the whole sheet, hashes included, in one contiguous block.
 */
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cmath>
#include <cstring>

namespace
{
// Bytes per element, indexed by PropertyKind, so the order must follow that enum.
const size_t kElementSizes[ShaderPropertySheet::kKindCount] = {4, 16, 64, 32, 4};
// Five kinds have six boundaries, which makes 24 bytes.
const size_t kFlatHeaderSize = sizeof(int32_t) * (ShaderPropertySheet::kKindCount + 1);
const uint32_t kHashSeed = 0x8F37154Bu;

bool IsLinearProject()
{
    return GetActiveColorSpace() == 1;
}
} // namespace

// Follows the sRGB curve up to 1 and a plain 2.2 power above it, so 0.5 gives about 0.214 and 2
// about 4.59. Negative input takes the straight segment and stays negative.
float GammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

// Inverse of GammaToLinear for values from 0 up; negative input gives 0.
float LinearToGamma(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666669f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

size_t ShaderPropertySheet::GetElementSize(PropertyKind kind)
{
    return kElementSizes[kind];
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelIdentifier label)
    : ThreadSharedObject<ShaderPropertySheet>(label), m_Names(label), m_Descriptors(label), m_Values(label)
{
}

// The hashes are taken over as they stand, not computed again.
ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& other, MemLabelIdentifier label)
    : ThreadSharedObject<ShaderPropertySheet>(label), m_Names(other.m_Names, label),
      m_Descriptors(other.m_Descriptors, label), m_Values(other.m_Values, label), m_Hash(other.m_Hash),
      m_LayoutHash(other.m_LayoutHash), m_Flag(other.m_Flag)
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

void ShaderPropertySheet::Clear(bool keepMemory)
{
    // With all boundaries at 0 every kind is empty, and 0 is also what ComputeHash gives an empty
    // sheet. m_Flag keeps its value.
    std::memset(m_Boundaries, 0, sizeof(m_Boundaries));
    m_Hash = 0;
    m_LayoutHash = 0;
    // A view of a flat block has nothing of its own to keep.
    if (keepMemory && m_Names.owns_data() && m_Descriptors.owns_data() && m_Values.owns_data())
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

// Searches all kinds at once, unlike FindPropertyIndex, which is given one.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    const uint32_t key = static_cast<uint32_t>(name);
    for (int i = 0; i < m_Boundaries[kKindCount]; ++i)
        if (m_Names[i] == key)
            return true;
    return false;
}

// Adds without looking for an existing entry; that is up to the caller. The returned index holds
// only until the next insertion, which may shift it.
int ShaderPropertySheet::AddProperty(int32_t name, PropertyKind kind, int arraySize)
{
    const size_t offset = m_Values.size();
    const size_t bytes = static_cast<size_t>(arraySize) * kElementSizes[kind];
    // The descriptor has 20 bits of offset: a value past them would corrupt every later descriptor.
    if (offset + bytes > kMaxValueBytes)
    {
        LogReport(kLogModeError, 0,
                  "Property (%s) does not fit the property sheet (%zu bytes of values, at most %u).",
                  FastPropertyName::GetName(name), offset + bytes, unsigned(kMaxValueBytes));
        return -1;
    }
    // The new entry goes at the end of its kind's range, and every later boundary moves up by one.
    // With boundaries 0 2 3 3 3 3, a property of kind 0 lands at index 2 and leaves 0 3 4 4 4 4.
    const int index = m_Boundaries[kind + 1];
    for (int k = kind + 1; k <= kKindCount; ++k)
        ++m_Boundaries[k];
    // Values are packed without padding: a vector added after a single float has offset 4. The
    // array size sits in the bits above the offset.
    const uint32_t descriptor =
        static_cast<uint32_t>(offset) | (static_cast<uint32_t>(arraySize) << kArraySizeShift);
    m_Names.insert(m_Names.begin() + index, static_cast<uint32_t>(name));
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    if (m_Values.capacity() < offset + bytes)
        m_Values.reserve(offset + bytes);
    // The new bytes hold no defined value until the caller writes them.
    m_Values.resize_uninitialized(offset + bytes);
    return index;
}

// An entry that is found keeps its own array size, whatever arraySize says. With kOptionNoSearch
// the caller must know that the name is absent, or a second entry is added.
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

int ShaderPropertySheet::FindOrAddColorProperty(int32_t name, PropertyKind kind, int options, bool* convert)
{
    // On failure *convert is not written, so callers test the index before using it.
    const int index = FindOrAddProperty(name, kind, 1, options);
    if (index < 0)
        return -1;
    // The mark stays on the entry, so later writes without kOptionGamma are converted too.
    if ((options & kOptionGamma) != 0)
        m_Descriptors[index] |= kGammaBit;
    *convert = (m_Descriptors[index] & kGammaBit) != 0 && IsLinearProject();
    return index;
}

void ShaderPropertySheet::SetFloatFull(int32_t name, float value, int options)
{
    bool convert;
    const int index = FindOrAddColorProperty(name, kFloat, options, &convert);
    if (index >= 0)
        *ValueAt<float>(GetValueOffset(index)) = convert ? GammaToLinear(value) : value;
}

void ShaderPropertySheet::SetVector(int32_t name, const float value[4], int options)
{
    bool convert;
    const int index = FindOrAddColorProperty(name, kVector, options, &convert);
    if (index < 0)
        return;
    float* stored = ValueAt<float>(GetValueOffset(index));
    for (int i = 0; i < 3; ++i)
        stored[i] = convert ? GammaToLinear(value[i]) : value[i];
    // The fourth component is stored as given: a gamma 0.5 in all four becomes about 0.214 three
    // times, then 0.5.
    stored[3] = value[3];
}

void ShaderPropertySheet::SetVectorComponent(int32_t name, int component, const float defaultValue[4],
                                             int options, float value)
{
    if (component < 0 || component > 3)
        return;
    float vector[4];
    // A stored vector is already in its stored form and is taken over raw; a default still has to
    // be converted. Working on a local copy matters because adding the property can move the value
    // bytes.
    const int existing = FindPropertyIndex(name, kVector);
    if (existing >= 0)
        std::memcpy(vector, GetValueAt<float>(GetValueOffset(existing)), sizeof(vector));
    else
    {
        std::memcpy(vector, defaultValue, sizeof(vector));
        if ((options & kOptionGamma) != 0 && IsLinearProject())
            for (int i = 0; i < 3; ++i)
                vector[i] = GammaToLinear(vector[i]);
    }
    bool convert;
    const int index = FindOrAddColorProperty(name, kVector, options, &convert);
    if (index < 0)
        return;
    vector[component] = convert ? GammaToLinear(value) : value;
    std::memcpy(ValueAt<float>(GetValueOffset(index)), vector, sizeof(vector));
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value, int options)
{
    const int index = FindOrAddProperty(name, kMatrix, 1, options);
    if (index >= 0)
        std::memcpy(ValueAt<float>(GetValueOffset(index)), value.m_Data, 64);
}

void ShaderPropertySheet::SetBuffer(int32_t name, uint32_t handle, int options)
{
    const int index = FindOrAddProperty(name, kBuffer, 1, options);
    if (index >= 0)
        *ValueAt<uint32_t>(GetValueOffset(index)) = handle;
}

int ShaderPropertySheet::CapArrayCount(int32_t name, int count) const
{
    if (count <= static_cast<int>(kMaxArraySize))
        return count;
    LogReport(kLogModeWarning, 0, "Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
              FastPropertyName::GetName(name), count, int(kMaxArraySize));
    return kMaxArraySize;
}

int ShaderPropertySheet::SetArray(int32_t name, PropertyKind kind, const void* data, int count)
{
    // An empty array adds no entry, even when the name is new.
    if (count <= 0)
        return -1;
    count = CapArrayCount(name, count);
    const int index = FindOrAddProperty(name, kind, count);
    if (index < 0)
        return -1;
    // An array cannot grow in place, since the next value starts right behind it. One made with 8
    // elements takes only the first 8 of 12; setting 5 overwrites the first 5 and leaves the other
    // 3.
    const int existing = GetArraySize(index);
    if (existing < count)
    {
        LogReport(kLogModeWarning, 0,
                  "Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                  FastPropertyName::GetName(name), count, existing);
        count = existing;
    }
    uint8_t* destination = ValueAt<uint8_t>(GetValueOffset(index));
    const size_t bytes = static_cast<size_t>(count) * kElementSizes[kind];
    // Null data means zeros.
    if (data != nullptr)
        std::memcpy(destination, data, bytes);
    else
        std::memset(destination, 0, bytes);
    return index;
}

void ShaderPropertySheet::ReserveArray(int32_t name, PropertyKind kind, int count)
{
    if (count <= 0 || FindPropertyIndex(name, kind) >= 0)
        return;
    // The size given here becomes the limit for later SetArray calls on this name and kind.
    AddProperty(name, kind, CapArrayCount(name, count));
}

// Takes a position in the sheet, not a name id, and undoes the conversion made on write, so the
// caller gets back the gamma value that was set, within rounding.
float ShaderPropertySheet::GetFloat(int index) const
{
    const float value = *GetValueAt<float>(GetValueOffset(index));
    return (m_Descriptors[index] & kGammaBit) != 0 && IsLinearProject() ? LinearToGamma(value) : value;
}

Vector4f ShaderPropertySheet::GetVector(int index) const
{
    Vector4f value;
    std::memcpy(&value, GetValueAt<float>(GetValueOffset(index)), sizeof(value));
    if ((m_Descriptors[index] & kGammaBit) != 0 && IsLinearProject())
        for (int i = 0; i < 3; ++i)
            value[i] = LinearToGamma(value[i]);
    return value;
}

void ShaderPropertySheet::CopyVectorFrom(const ShaderPropertySheet& other, int index)
{
    const int32_t name = other.GetName(index);
    const uint32_t marks = other.m_Descriptors[index] & (kGammaBit | kTextureSideBit);
    float value[4];
    // Reads the stored bytes, not GetVector's result. The marks follow only after the store,
    // because a gamma bit set earlier would make SetVector convert a value that is already linear.
    std::memcpy(value, other.GetValueAt<float>(other.GetValueOffset(index)), sizeof(value));
    SetVector(name, value);
    // SetVector returns no index, and the entry is missing if it did not fit.
    const int mine = FindPropertyIndex(name, kVector);
    if (mine >= 0)
        m_Descriptors[mine] |= marks;
}

// Each hash seeds the next: names, then descriptors, then values. Sheets that differ only in
// values therefore share m_LayoutHash. The setters here leave both hashes alone, so this has to
// run again after a change.
uint32_t ShaderPropertySheet::ComputeHash()
{
    const size_t count = static_cast<size_t>(m_Boundaries[kKindCount]);
    if (count == 0)
    {
        m_Hash = 0;
        m_LayoutHash = 0;
        return 0;
    }
    const uint32_t namesHash = ComputeXXHash32(m_Names.data(), 4 * count, kHashSeed);
    m_LayoutHash = ComputeXXHash32(m_Descriptors.data(), 4 * count, namesHash);
    m_Hash = ComputeXXHash32(m_Values.data(), m_Values.size(), m_LayoutHash);
    return m_Hash;
}

size_t ShaderPropertySheet::GetFlatSize() const
{
    // The 32 is the 24-byte header plus two 4-byte hashes; a sheet with one float takes 4 + 8 + 32
    // = 44 bytes.
    return m_Values.size() + 4 * (m_Names.size() + m_Descriptors.size()) + 32;
}

// Writes boundaries, names, descriptors, values, then the two hashes, in the order ReadFlat
// expects. The destination must hold GetFlatSize bytes, and the hashes are those of the last
// ComputeHash.
void ShaderPropertySheet::WriteFlat(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t count = m_Names.size();
    std::memcpy(out, m_Boundaries, kFlatHeaderSize);
    out += kFlatHeaderSize;
    // Empty arrays may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count != 0)
    {
        std::memcpy(out, m_Names.data(), 4 * count);
        std::memcpy(out + 4 * count, m_Descriptors.data(), 4 * count);
    }
    out += 8 * count;
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_Hash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

// Makes the sheet a view of the block instead of copying it, so the block must outlive that use. A
// rejected block leaves the sheet empty.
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
    // Rising from 0 also means the last boundary is not negative, so it can be cast to an unsigned
    // count.
    for (int k = 0; k < kKindCount; ++k)
        if (boundaries[k + 1] < boundaries[k])
            return false;
    const size_t count = static_cast<size_t>(boundaries[kKindCount]);
    // Dividing the room left avoids overflow from multiplying a huge count. A 44-byte block has 12
    // bytes between header and hashes, so at most one property fits.
    if (count > (blockSize - kFlatHeaderSize - 8) / 8)
        return false;
    std::memcpy(m_Boundaries, boundaries, sizeof(m_Boundaries));
    uint8_t* base = const_cast<uint8_t*>(bytes);
    uint32_t* names = reinterpret_cast<uint32_t*>(base + kFlatHeaderSize);
    m_Names.assign_external(names, names + count);
    m_Descriptors.assign_external(names + count, names + 2 * count);
    // The block stores no value size: values are whatever lies between the descriptors and the
    // last 8 bytes, so blockSize must be the exact flat size.
    m_Values.assign_external(base + kFlatHeaderSize + 8 * count, base + blockSize - 8);
    std::memcpy(&m_Hash, bytes + blockSize - 8, 4);
    std::memcpy(&m_LayoutHash, bytes + blockSize - 4, 4);
    return true;
}
