/*
 * Tells the transfer visitors how to pass the maths, colour, curve and identifier types, by
 * specialising SerializeTraits for each. A visitor enters a specialisation's Transfer, which hands
 * the fields back to the same visitor one by one, so one function serves both reading and writing
 * and its call order is the stored order. PLIMO_VALUE_SERIALIZE_TRAITS ends in the header of that
 * function, so the braces after each use are its body. The value types are also marked as holding
 * no object references, which lets ReferenceRemapTransfer skip them. A specialisation must be
 * visible before code that transfers its type.
 */
#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Kernels/SkinningKernels.h"
#include "Runtime/Core/Math/Matrix3x4.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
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

// The last argument is the least number of streamed bytes, here two floats of 4. It bounds element
// counts read from files, so it must not exceed what one value really takes.
PLIMO_VALUE_SERIALIZE_TRAITS(Vector2f, "Vector2f", 8)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
}

// Three floats, 3 * 4 = 12. No Align follows z, so the value itself adds no padding.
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

// The same four fields in the same order as Vector4f; only the type name differs.
PLIMO_VALUE_SERIALIZE_TRAITS(Quaternionf, "Quaternionf", 16)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
    transfer.Transfer(data.w, "w");
}

// Stored as a position and a size, not as two corners: a rectangle from (1, 2) to (4, 6) is stored
// as 1, 2, 3, 4.
PLIMO_VALUE_SERIALIZE_TRAITS(Rectf, "Rectf", 16)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.width, "width");
    transfer.Transfer(data.height, "height");
}

// The floating-point colour. ColorRGBA8 below uses the same type name, so the two layouts differ
// by their fields: four floats here, one packed "rgba" there.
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
    // Filled from the current colour even on a read: if the stored data has no "rgba" field, the
    // copy back at the end then restores the same bytes. Going through memcpy keeps the channels
    // in memory order.
    std::memcpy(&rgba, &data, 4);
    // Stored bytes 11 22 33 44 come out of a swapped read as 44 33 22 11, and the second swap
    // restores them. When the field was not read there was no first swap, so swapping would
    // reverse the channels of the kept colour.
    transfer.Transfer(rgba, "rgba", kMetaHideInEditor);
    // The four bytes are colour channels, not a number: a swapped read undoes its own swap.
    if (transfer.IsReading() && transfer.ConvertEndianess() && transfer.DidReadLastField())
        SwapEndianBytes(rgba);
    std::memcpy(&data, &rgba, 4);
}

// Two vectors of three floats, 2 * 12 = 24. All of the centre comes before the extent.
PLIMO_VALUE_SERIALIZE_TRAITS(AABB, "AABB", 24)
{
    transfer.Transfer(data.m_Center, "m_Center");
    transfer.Transfer(data.m_Extent, "m_Extent");
}

// Four separate 4-byte fields rather than an array, so no element count is stored before them.
PLIMO_VALUE_SERIALIZE_TRAITS(GUID, "GUID", 16)
{
    transfer.Transfer(data.data[0], "data[0]");
    transfer.Transfer(data.data[1], "data[1]");
    transfer.Transfer(data.data[2], "data[2]");
    transfer.Transfer(data.data[3], "data[3]");
}

// Sixteen fields of one byte each, so a difference in byte order cannot disturb the hash.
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
    // Set before the checks below, which depend on the current version.
    transfer.SetVersion(2);
    // Read before the upgrade, which works on the loaded mask. A version 1 mask of 0x21 has bit 5
    // set and becomes 0xFFFF0021; 0x01 lacks it and stays 0x01. Masks of the current version are
    // left as stored, so a mask with only bit 5 does not gain the upper layers.
    transfer.Transfer(data.m_Bits, "m_Bits", kMetaBitMask);
    // Version 1 masks kept layers 16 to 31 implied by bit 5.
    if (transfer.IsTypeTreeReading() && !transfer.IsCurrentVersion() && transfer.IsVersionEqual(1) &&
        (data.m_Bits & 0x20u) != 0)
        data.m_Bits |= 0xFFFF0000u;
}

// Matrices are stored column by column but serialized row by row: "eRC" is row R, column C.
PLIMO_VALUE_SERIALIZE_TRAITS(Matrix4x4f, "Matrix4x4f", 64)
{
    // Indexed by the loop counter, so the names must stay in row order.
    static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                           "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    // i / 4 is the row and i % 4 the column: i = 6 gives row 1, column 2, named "e12". Copying the
    // memory as one block would store the transpose instead.
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(data.Get(i / 4, i % 4), kNames[i]);
}

PLIMO_VALUE_SERIALIZE_TRAITS(Matrix3x4f, "Matrix3x4f", 48)
{
    static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                           "e12", "e13", "e20", "e21", "e22", "e23"};
    // Rows still have four columns, so the divisor stays 4 and only the row count drops: i = 11
    // gives row 2, column 3, named "e23".
    for (int i = 0; i < 12; ++i)
        transfer.Transfer(data.Get(i / 4, i % 4), kNames[i]);
}

PLIMO_VALUE_SERIALIZE_TRAITS(SphericalHarmonicsL2, "SphericalHarmonicsL2", 108)
{
    // The blank in names such as "sh[ 0]" is part of the stored name. The 27 entries match 27
    // floats, 108 bytes: a larger kFloatCount would leave null names at the end, and a smaller one
    // would not compile.
    static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
        "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
        "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        transfer.Transfer(data.sh[i], kNames[i]);
}

// The four weights come first, then the four indices, rather than weight and index in pairs: eight
// values of 4 bytes make 32.
PLIMO_VALUE_SERIALIZE_TRAITS(BoneWeights4, "BoneWeights4", 32)
{
    transfer.Transfer(data.weight[0], "weight[0]");
    transfer.Transfer(data.weight[1], "weight[1]");
    transfer.Transfer(data.weight[2], "weight[2]");
    transfer.Transfer(data.weight[3], "weight[3]");
    transfer.Transfer(data.boneIndex[0], "boneIndex[0]");
    transfer.Transfer(data.boneIndex[1], "boneIndex[1]");
    transfer.Transfer(data.boneIndex[2], "boneIndex[2]");
    transfer.Transfer(data.boneIndex[3], "boneIndex[3]");
}

// r, g, b of colour key i and a of alpha key i share "key<i>".
PLIMO_VALUE_SERIALIZE_TRAITS(Gradient, "Gradient", 168)
{
    // The three name tables are indexed by key slot and list eight names each, so they must change
    // together with kMaxKeys.
    static const char* const kKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                              "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                    "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                    "atime4", "atime5", "atime6", "atime7"};
    transfer.SetVersion(2);
    // Each slot is transferred whatever the key counts say, so a gradient using 2 keys takes as
    // much room as one using 8.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(data.m_Keys[i], kKeyNames[i], kMetaHideInEditor);
    // Times are kept apart from the keys because the colour and the alpha sharing slot i can lie
    // at different times.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(data.m_ColorTimes[i], kColorTimeNames[i], kMetaHideInEditor);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(data.m_AlphaTimes[i], kAlphaTimeNames[i], kMetaHideInEditor);
    transfer.Transfer(data.m_Mode, "m_Mode", kMetaHideInEditor);
    transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys", kMetaHideInEditor);
    transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHideInEditor);
    // Pads after the last fields, so that data following the gradient starts on an aligned
    // position.
    transfer.Align();
    // Loaded counts may be anything: the evaluators rely on 2 to 8 keys.
    if (transfer.IsReading())
    {
        // Must follow the transfers above, since the counts and times have to be loaded first. A
        // write skips it and leaves the gradient unchanged.
        data.ValidateColorKeys();
        data.ValidateAlphaKeys();
    }
}

// One template serves all value types. The fields go through the traits of their own types, while
// the type name stays "Keyframe" whatever T is.
template <typename T>
struct SerializeTraits<Keyframe<T>>
{
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = sizeof(Keyframe<T>);
    template <class TransferFunction>
    static void Transfer(Keyframe<T>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
};

// Needed because the general rule answers true for any type that is not basic, which would make
// the remap pass walk the keys. Key arrays take their answer from here too, through the
// dynamic_array rule.
template <typename T>
struct MightContainObjectReference<Keyframe<T>>
{
    static constexpr bool value = false;
};

// A curve's key array pads to 4 inside its own "vector" node.
template <typename T, size_t Align>
struct SerializeTraits<dynamic_array<Keyframe<T>, Align>>
{
    typedef Keyframe<T> value_type;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    // An empty array still stores its 32-bit count.
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(dynamic_array<Keyframe<T>, Align>& data, TransferFunction& transfer)
    {
        // This specialisation is chosen over the one for general arrays because it is narrower.
        // The general one does not align after its elements.
        transfer.TransferSTLStyleArray(data, kNoTransferFlags);
        transfer.Align();
    }
};

template <typename T>
struct SerializeTraits<AnimationCurve<T>>
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    // The count of an empty key array plus three 32-bit integers: 4 + 3 * 4 = 16.
    static constexpr uint64_t kMinStreamedSize = 16;
    template <class TransferFunction>
    static void Transfer(AnimationCurve<T>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The settings pass through locals because they are reached by getters and setters.
        // Starting from the current values means that a field absent from the stored data keeps
        // its setting.
        int32_t preInfinity = data.GetPreInfinity();
        int32_t postInfinity = data.GetPostInfinity();
        int32_t rotationOrder = data.GetRotationOrder();
        // Works on the curve's own key array, so a read replaces the keys in place.
        transfer.Transfer(data.GetKeys(), "m_Curve", kMetaHideInEditor);
        transfer.Transfer(preInfinity, "m_PreInfinity", kMetaHideInEditor);
        transfer.Transfer(postInfinity, "m_PostInfinity", kMetaHideInEditor);
        transfer.Transfer(rotationOrder, "m_RotationOrder", kMetaHideInEditor);
        if (transfer.IsReading())
        {
            data.SetPreInfinity(preInfinity);
            data.SetPostInfinity(postInfinity);
            data.SetRotationOrder(rotationOrder);
            // The keys were changed without going through the curve, so what it cached from the
            // old ones must be dropped before the next evaluation.
            data.InvalidateCache();
        }
    }
};

// As with Keyframe, the general rule would answer true.
template <typename T>
struct MightContainObjectReference<AnimationCurve<T>>
{
    static constexpr bool value = false;
};

#undef PLIMO_VALUE_SERIALIZE_TRAITS
