#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/BitField.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/SwapEndian.h"

#include <cstring>

// Serialized layouts of the core value types. These are fixed by the data files: node names, versions
// and field order must not change.

#define PLIMO_VALUE_SERIALIZE_TRAITS(CppType, Name, MinSize)                                                 \
    template <>                                                                                              \
    struct SerializeTraits<CppType>                                                                          \
    {                                                                                                        \
        static const char* GetTypeString() { return Name; }                                                  \
        static constexpr bool kIsBasicType = false;                                                          \
        static constexpr bool kIsContainer = false;                                                          \
        static constexpr uint64_t kMinStreamedSize = MinSize;                                                \
        template <class TransferFunction>                                                                    \
        static void Transfer(CppType& data, TransferFunction& transfer);                                     \
    };                                                                                                       \
    template <>                                                                                              \
    struct MightContainObjectReference<CppType>                                                              \
    {                                                                                                        \
        static constexpr bool value = false;                                                                 \
    };                                                                                                       \
    template <class TransferFunction>                                                                        \
    void SerializeTraits<CppType>::Transfer(CppType& data, TransferFunction& transfer)

PLIMO_VALUE_SERIALIZE_TRAITS(Vector2f, "Vector2f", 8)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
}

PLIMO_VALUE_SERIALIZE_TRAITS(Vector3f, "Vector3f", 12)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
}

PLIMO_VALUE_SERIALIZE_TRAITS(Vector4f, "Vector4f", 16)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
    transfer.Transfer(data.w, "w");
}

PLIMO_VALUE_SERIALIZE_TRAITS(Quaternionf, "Quaternionf", 16)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
    transfer.Transfer(data.w, "w");
}

PLIMO_VALUE_SERIALIZE_TRAITS(Rectf, "Rectf", 16)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.width, "width");
    transfer.Transfer(data.height, "height");
}

PLIMO_VALUE_SERIALIZE_TRAITS(ColorRGBA, "ColorRGBA", 16)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(data.r, "r", kMetaHideInEditor);
    transfer.Transfer(data.g, "g", kMetaHideInEditor);
    transfer.Transfer(data.b, "b", kMetaHideInEditor);
    transfer.Transfer(data.a, "a", kMetaHideInEditor);
}

PLIMO_VALUE_SERIALIZE_TRAITS(ColorRGBA8, "ColorRGBA", 4)
{
    transfer.SetVersion(2);
    uint32_t rgba;
    std::memcpy(&rgba, &data, 4);
    transfer.Transfer(rgba, "rgba", kMetaHideInEditor);
    // The four bytes are colour channels, not a number: a swapped read undoes its own swap.
    if (transfer.IsReading() && transfer.ConvertEndianess() && transfer.DidReadLastField())
        SwapEndianBytes(rgba);
    std::memcpy(&data, &rgba, 4);
}

PLIMO_VALUE_SERIALIZE_TRAITS(AABB, "AABB", 24)
{
    transfer.Transfer(data.m_Center, "m_Center");
    transfer.Transfer(data.m_Extent, "m_Extent");
}

PLIMO_VALUE_SERIALIZE_TRAITS(GUID, "GUID", 16)
{
    transfer.Transfer(data.data[0], "data[0]");
    transfer.Transfer(data.data[1], "data[1]");
    transfer.Transfer(data.data[2], "data[2]");
    transfer.Transfer(data.data[3], "data[3]");
}

PLIMO_VALUE_SERIALIZE_TRAITS(Hash128, "Hash128", 16)
{
    static const char* const kNames[16] = {
        "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
        "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(data.bytes[i], kNames[i]);
}

PLIMO_VALUE_SERIALIZE_TRAITS(BitField, "BitField", 4)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.m_Bits, "m_Bits", kMetaBitMask);
    // Version 1 masks kept layers 16 to 31 implied by bit 5.
    if (transfer.IsTypeTreeReading() && !transfer.IsCurrentVersion() && transfer.IsVersionEqual(1) &&
        (data.m_Bits & 0x20u) != 0)
        data.m_Bits |= 0xFFFF0000u;
}

#undef PLIMO_VALUE_SERIALIZE_TRAITS
