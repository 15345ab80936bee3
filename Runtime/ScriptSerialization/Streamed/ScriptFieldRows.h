#pragma once

#include "Runtime/Animation/Playables/PropertyName.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/BitField.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <cstdint>

// The rows of the streamed back ends: for each managed field type, the C++ value that has its layout in
// managed memory and how one value travels through a streamed transfer.

// A value stored in place in managed memory.
template <typename T, bool kAlignAfterSingle, bool kRun, bool kFixedBuffer>
struct InPlaceRow
{
    typedef T Value;
    static constexpr bool kIsInPlace = true;
    // Single values of 1 and 2 bytes are padded; array elements are not.
    static constexpr bool kAlignSingle = kAlignAfterSingle;
    // Arrays move as one run of bytes in the native order.
    static constexpr bool kIsRun = kRun;
    static constexpr bool kHasFixedBuffer = kFixedBuffer;
    static constexpr uint64_t kMinStreamedSize = sizeof(T);

    template <class TransferFunction>
    static void TransferValue(T& value, TransferFunction& transfer)
    {
        transfer.Transfer(value, "data");
    }
};

template <typename T>
using PrimitiveRow = InPlaceRow<T, (sizeof(T) < 4), true, true>;
template <typename T>
using ValueRow = InPlaceRow<T, false, true, false>;

// The matrix travels row by row and is stored column by column: never one run.
struct MatrixRow : InPlaceRow<Matrix4x4f, false, false, false>
{
};

// The identifier and a pad, per element as well.
struct PropertyNameRow : InPlaceRow<PropertyName, false, false, false>
{
    static constexpr uint64_t kMinStreamedSize = 4;
};

// Managed strings, converted through engine strings.
struct StringRow
{
    static constexpr bool kIsInPlace = false;
    static constexpr bool kHasFixedBuffer = false;
    static constexpr uint64_t kMinStreamedSize = 4;
};

// Managed classes that wrap an engine value: the managed object keeps the value's address in its first
// field.
template <typename T>
struct EngineValueRow
{
    typedef T Value;
    static constexpr bool kIsInPlace = false;
    static constexpr bool kCallsAfterDeserialize = false;
    static constexpr bool kHasFixedBuffer = false;
    static constexpr uint64_t kMinStreamedSize = SerializeTraits<T>::kMinStreamedSize;

    template <class TransferFunction>
    static void TransferValue(T& value, TransferFunction& transfer)
    {
        transfer.Transfer(value, "data");
    }
};

// Left, right, top, bottom; laid out as the style record's RectOffset.
struct RectOffsetValue
{
    static const char* GetTypeString() { return "RectOffset"; }
    RectOffset offset;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset.m_Left, "m_Left");
        transfer.Transfer(offset.m_Right, "m_Right");
        transfer.Transfer(offset.m_Top, "m_Top");
        transfer.Transfer(offset.m_Bottom, "m_Bottom");
    }
};
template <>
struct SerializeTraits<RectOffsetValue>
{
    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 16;
    template <class TransferFunction>
    static void Transfer(RectOffsetValue& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// A reference held inside a style, travelling under the type name of the class it refers to.
template <class Name>
struct StyleReference
{
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return Name::kTypeString; }
    int GetInstanceID() const { return *instanceID; }
    void SetInstanceID(int id) { *instanceID = id; }
    int32_t* instanceID;
};
struct StyleTextureName
{
    static constexpr const char* kTypeString = "PPtr<Texture2D>";
};
struct StyleFontName
{
    static constexpr const char* kTypeString = "PPtr<Font>";
};

template <>
struct SerializeTraits<GUIStyleState>
{
    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 28;
    template <class TransferFunction>
    static void Transfer(GUIStyleState& data, TransferFunction& transfer)
    {
        StyleReference<StyleTextureName> background = {&data.m_Background};
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(data.m_TextColor, "m_TextColor");
    }
};

// The style's stored form; the clip offset is not stored.
template <>
struct SerializeTraits<GUIStyle>
{
    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    // Name count, eight states, four offsets, the font, then 44 bytes of numbers and flags.
    static constexpr uint64_t kMinStreamedSize = 4 + 8 * 28 + 4 * 16 + 12 + 44;
    template <class TransferFunction>
    static void Transfer(GUIStyle& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Name, "m_Name");
        transfer.Align();
        static const char* const kStateNames[GUIStyle::kStateCount] = {
            "m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
            "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            transfer.Transfer(data.GetState(i), kStateNames[i]);
        static const char* const kOffsetNames[GUIStyle::kRectOffsetCount] = {"m_Border", "m_Margin",
                                                                             "m_Padding", "m_Overflow"};
        for (int i = 0; i < GUIStyle::kRectOffsetCount; ++i)
            transfer.Transfer(reinterpret_cast<RectOffsetValue&>(data.GetRectOffset(i)), kOffsetNames[i]);
        StyleReference<StyleFontName> font = {&data.m_Font};
        transfer.Transfer(font, "m_Font");
        transfer.Transfer(data.m_FontSize, "m_FontSize");
        transfer.Transfer(data.m_FontStyle, "m_FontStyle");
        transfer.Transfer(data.m_Alignment, "m_Alignment");
        transfer.Transfer(data.m_WordWrap, "m_WordWrap");
        transfer.Transfer(data.m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(data.m_TextClipping, "m_TextClipping");
        transfer.Transfer(data.m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(data.m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(data.m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(data.m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(data.m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(data.m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// Styles: after a read back end has filled a managed style, the style's InternalOnAfterDeserialize runs.
struct GUIStyleRow : EngineValueRow<GUIStyle>
{
    static constexpr bool kCallsAfterDeserialize = true;
};
// Calls InternalOnAfterDeserialize on the style, when its class has the method; an exception is logged.
void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style);
// The same for every non-null element of a managed array of styles, in index order.
void CallGUIStyleAfterDeserializeOnElements(ScriptingArrayPtr styles, int32_t count);

typedef EngineValueRow<AnimationCurveFloat> AnimationCurveRow;
typedef EngineValueRow<Gradient> GradientRow;
typedef EngineValueRow<RectOffsetValue> RectOffsetRow;

// The engine value behind a wrapping managed object; null for null, or for a class without the field.
template <typename T>
T* GetWrappedEngineValue(ScriptingObjectPtr object)
{
    if (object == nullptr || ScriptingClassGetInstanceSize(ScriptingObjectGetClass(object)) <
                                 static_cast<int32_t>(16 + sizeof(void*)))
        return nullptr;
    return *reinterpret_cast<T**>(reinterpret_cast<char*>(object) + 16);
}
template <>
inline RectOffsetValue* GetWrappedEngineValue<RectOffsetValue>(ScriptingObjectPtr object)
{
    return reinterpret_cast<RectOffsetValue*>(GetWrappedEngineValue<RectOffset>(object));
}

// References to engine objects travel as (file ID, path ID).
struct ReferenceRow
{
    static constexpr bool kIsInPlace = false;
    static constexpr bool kHasFixedBuffer = false;
    static constexpr uint64_t kMinStreamedSize = 12;
};

// The back end's functions of every row, in row order; Commands<Row> supplies Single, Array and
// FixedBuffer.
template <template <class> class Commands, class Row>
TransferCommandRowFunctions MakeRowFunctions()
{
    TransferCommandRowFunctions functions = {&Commands<Row>::Single, &Commands<Row>::Array, nullptr, 0};
    if constexpr (Row::kHasFixedBuffer)
        functions.fixedBufferCommand = &Commands<Row>::FixedBuffer;
    if constexpr (Row::kIsInPlace)
        functions.inPlaceSize = sizeof(typename Row::Value);
    return functions;
}

template <template <class> class Commands>
void FillRowFunctions(TransferCommandTableFunctions& functions)
{
    // Booleans and bytes share their functions, and so do characters and 16-bit integers.
    const TransferCommandRowFunctions rows[kTransferCommandRowCount] = {
        MakeRowFunctions<Commands, PrimitiveRow<int32_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<uint8_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<float>>(),
        MakeRowFunctions<Commands, StringRow>(),
        MakeRowFunctions<Commands, ValueRow<Vector3f>>(),
        MakeRowFunctions<Commands, ValueRow<Vector2f>>(),
        MakeRowFunctions<Commands, ValueRow<Quaternionf>>(),
        MakeRowFunctions<Commands, ValueRow<ColorRGBA>>(),
        MakeRowFunctions<Commands, ValueRow<AABB>>(),
        MakeRowFunctions<Commands, PrimitiveRow<uint8_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<int16_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<int64_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<uint16_t>>(),
        MakeRowFunctions<Commands, ValueRow<Vector4f>>(),
        MakeRowFunctions<Commands, ValueRow<Rectf>>(),
        MakeRowFunctions<Commands, MatrixRow>(),
        MakeRowFunctions<Commands, ValueRow<ColorRGBA8>>(),
        MakeRowFunctions<Commands, ValueRow<BitField>>(),
        MakeRowFunctions<Commands, PropertyNameRow>(),
        MakeRowFunctions<Commands, AnimationCurveRow>(),
        MakeRowFunctions<Commands, GradientRow>(),
        MakeRowFunctions<Commands, RectOffsetRow>(),
        MakeRowFunctions<Commands, PrimitiveRow<int8_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<uint16_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<uint32_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<uint64_t>>(),
        MakeRowFunctions<Commands, PrimitiveRow<double>>(),
        MakeRowFunctions<Commands, GUIStyleRow>(),
    };
    for (int i = 0; i < kTransferCommandRowCount; ++i)
        functions.rows[i] = rows[i];
    functions.referenceSingleCommand = &Commands<ReferenceRow>::Single;
    functions.referenceArrayCommand = &Commands<ReferenceRow>::Array;
}
