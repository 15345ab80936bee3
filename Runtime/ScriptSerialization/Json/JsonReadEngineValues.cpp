/*
 * Converts JSON objects into the engine's math, curve, gradient and GUI style values, and into
 * references to engine objects. The generic Transfer enters a member and picks the ReadValue
 * overload for the target's type; that overload calls Transfer again for its fields, so nested
 * values such as a style's states recurse along the same path. Fields are found by name, so their
 * order in the text does not matter. The order of steps matters where a version is asked for or
 * where a value is checked or refreshed after loading.
 */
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
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/ScriptSerialization/Json/JsonEngineValueNames.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

// Reads of the engine's compound values: the current node is the value's object, and each field is
// read by name from it. A field the object lacks keeps its value; a node that is no object has no
// fields. The compact flag only shapes the written form, but is kept on the entry like every back end.

void JsonReadTransfer::ReadValue(Vector2f& value)
{
    // The top entry was pushed for this member, or for the array that holds it; the flag passes
    // down to x and y and goes when LeaveMember pops the entry.
    m_FlagStack[m_FlagStack.size() - 1].metaFlags |= kMetaCompactValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
}

void JsonReadTransfer::ReadValue(Vector3f& value)
{
    m_FlagStack[m_FlagStack.size() - 1].metaFlags |= kMetaCompactValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
}

void JsonReadTransfer::ReadValue(Vector4f& value)
{
    m_FlagStack[m_FlagStack.size() - 1].metaFlags |= kMetaCompactValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonReadTransfer::ReadValue(Quaternionf& value)
{
    m_FlagStack[m_FlagStack.size() - 1].metaFlags |= kMetaCompactValue;
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonReadTransfer::ReadValue(ColorRGBA& value)
{
    m_FlagStack[m_FlagStack.size() - 1].metaFlags |= kMetaCompactValue;
    Transfer(value.r, "r", kMetaHideInEditor);
    Transfer(value.g, "g", kMetaHideInEditor);
    Transfer(value.b, "b", kMetaHideInEditor);
    Transfer(value.a, "a", kMetaHideInEditor);
}

void JsonReadTransfer::ReadValue(ColorRGBA8& value)
{
    Transfer(value.r, "r");
    Transfer(value.g, "g");
    Transfer(value.b, "b");
    Transfer(value.a, "a");
}

void JsonReadTransfer::ReadValue(Rectf& value)
{
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.width, "width");
    Transfer(value.height, "height");
}

void JsonReadTransfer::ReadValue(AABB& value)
{
    Transfer(value.m_Center, "m_Center");
    Transfer(value.m_Extent, "m_Extent");
}

// Get has to return a reference into the matrix, since Transfer writes through it. Index 6, for
// example, reads "e12" into row 1, column 2, which is element 1 + 4 * 2 = 9.
void JsonReadTransfer::ReadValue(Matrix4x4f& value)
{
    // "eRC" is row R, column C: element R + 4C of the column-major storage.
    for (int i = 0; i < 16; ++i)
        Transfer(value.Get(i / 4, i % 4), kJsonMatrixMemberNames[i]);
}

void JsonReadTransfer::ReadValue(BitField& value)
{
    // The mask is read first because the widening below works on its bits: 0x21 in a version 1
    // object becomes 0xFFFF0021. An object without "serializedVersion" counts as version 1.
    Transfer(value.m_Bits, "m_Bits", kMetaBitMask | kMetaHideInEditor);
    // Version 1 masks kept layers 16 to 31 implied by bit 5.
    if (GetVersion() == 1 && (value.m_Bits & 0x20u) != 0)
        value.m_Bits |= 0xFFFF0000u;
}

void JsonReadTransfer::ReadValue(Keyframe<float>& value)
{
    Transfer(value.time, "time");
    Transfer(value.value, "value");
    Transfer(value.inSlope, "inSlope");
    Transfer(value.outSlope, "outSlope");
}

void JsonReadTransfer::ReadValue(AnimationCurve<float>& value)
{
    // The settings go through locals that start from the curve's present values, so a member the
    // text lacks is set back unchanged.
    int32_t preInfinity = value.GetPreInfinity();
    int32_t postInfinity = value.GetPostInfinity();
    int32_t rotationOrder = value.GetRotationOrder();
    TransferArray(value.GetKeys(), "m_Curve");
    Transfer(preInfinity, "m_PreInfinity", kMetaHideInEditor);
    Transfer(postInfinity, "m_PostInfinity", kMetaHideInEditor);
    Transfer(rotationOrder, "m_RotationOrder", kMetaHideInEditor);
    value.SetPreInfinity(preInfinity);
    value.SetPostInfinity(postInfinity);
    value.SetRotationOrder(rotationOrder);
    // The keys were filled through the reference from GetKeys, not through a setter, so the cache
    // is invalidated once everything is in place.
    value.InvalidateCache();
}

void JsonReadTransfer::ReadGradientKeyBytes(ColorRGBA& key, const char* name)
{
    // Channels are bytes scaled to 0..1; a channel the key lacks keeps its value.
    if (EnterMember(name, kMetaHideInEditor, "ColorRGBA"))
    {
        float* const channels[4] = {&key.r, &key.g, &key.b, &key.a};
        const char* const names[4] = {"r", "g", "b", "a"};
        for (int c = 0; c < 4; ++c)
        {
            // A byte of 255 gives 1.0 and 51 gives 0.2. m_MemberFound must be tested straight
            // after Transfer, as the next read overwrites it.
            uint8_t byte = 0;
            Transfer(byte, names[c]);
            if (m_MemberFound)
                *channels[c] = byte / 255.0f;
        }
    }
    // EnterMember pushes an entry whether or not it finds the key, so this call stands outside the
    // if.
    LeaveMember();
}

void JsonReadTransfer::ReadValue(Gradient& value)
{
    // The version is asked while the gradient's own object is current; keys are floats from
    // version 2 on and bytes before that.
    const bool floatKeys = GetVersion() >= 2;
    // The name tables have 8 entries each, so kMaxKeys must not exceed 8.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        if (floatKeys)
            Transfer(value.m_Keys[i], kJsonGradientKeyNames[i], kMetaHideInEditor);
        else
            ReadGradientKeyBytes(value.m_Keys[i], kJsonGradientKeyNames[i]);
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(value.m_ColorTimes[i], kJsonGradientColorTimeNames[i], kMetaHideInEditor);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(value.m_AlphaTimes[i], kJsonGradientAlphaTimeNames[i], kMetaHideInEditor);
    Transfer(value.m_Mode, "m_Mode", kMetaHideInEditor);
    Transfer(value.m_NumColorKeys, "m_NumColorKeys", kMetaHideInEditor);
    Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHideInEditor);
    // Validation comes last so that it sees the key counts and times just read, or the earlier
    // ones where the text has none.
    value.ValidateColorKeys();
    value.ValidateAlphaKeys();
}

void JsonReadTransfer::ReadValue(RectOffset& value)
{
    Transfer(value.m_Left, "m_Left");
    Transfer(value.m_Right, "m_Right");
    Transfer(value.m_Top, "m_Top");
    Transfer(value.m_Bottom, "m_Bottom");
}

void JsonReadTransfer::ReadValue(GUIStyleState& value)
{
    ReadInstanceIDReference(value.m_Background, "m_Background", "PPtr<Texture2D>");
    Transfer(value.m_TextColor, "m_TextColor");
}

// An object that holds only some of these members overlays the style: the rest, down to single
// fields of a nested state, keep what they had.
void JsonReadTransfer::ReadValue(GUIStyle& value)
{
    Transfer(value.m_Name, "m_Name");
    Transfer(value.m_Normal, "m_Normal");
    Transfer(value.m_Hover, "m_Hover");
    Transfer(value.m_Active, "m_Active");
    Transfer(value.m_Focused, "m_Focused");
    Transfer(value.m_OnNormal, "m_OnNormal");
    Transfer(value.m_OnHover, "m_OnHover");
    Transfer(value.m_OnActive, "m_OnActive");
    Transfer(value.m_OnFocused, "m_OnFocused");
    Transfer(value.m_Border, "m_Border");
    Transfer(value.m_Margin, "m_Margin");
    Transfer(value.m_Padding, "m_Padding");
    Transfer(value.m_Overflow, "m_Overflow");
    ReadInstanceIDReference(value.m_Font, "m_Font", "PPtr<Font>");
    Transfer(value.m_FontSize, "m_FontSize");
    Transfer(value.m_FontStyle, "m_FontStyle");
    Transfer(value.m_Alignment, "m_Alignment");
    Transfer(value.m_WordWrap, "m_WordWrap");
    Transfer(value.m_RichText, "m_RichText");
    Transfer(value.m_TextClipping, "m_TextClipping");
    Transfer(value.m_ImagePosition, "m_ImagePosition");
    Transfer(value.m_ContentOffset, "m_ContentOffset");
    Transfer(value.m_FixedWidth, "m_FixedWidth");
    Transfer(value.m_FixedHeight, "m_FixedHeight");
    Transfer(value.m_StretchWidth, "m_StretchWidth");
    Transfer(value.m_StretchHeight, "m_StretchHeight");
}

void JsonReadTransfer::ReadInstanceIDReference(int32_t& instanceID, const char* name, const char* typeName)
{
    // The ID is taken as it stands: an object without "instanceID" refers to nothing.
    if (EnterMember(name, kNoTransferFlags, typeName))
    {
        // The local starts at 0 so that a null member or an object lacking the ID clears the
        // reference, while an absent member leaves instanceID as it was.
        int32_t id = 0;
        Transfer(id, "instanceID");
        instanceID = id;
    }
    LeaveMember();
}

void JsonReadTransfer::TransferObjectReference(int32_t& instanceID, const char* name, uint32_t metaFlags)
{
    if (EnterMember(name, metaFlags, "PPtr<$>"))
        ReadObjectReference(instanceID);
    LeaveMember();
}

void JsonReadTransfer::TransferObjectReferenceArray(dynamic_array<int32_t>& instanceIDs, const char* name,
                                                    uint32_t metaFlags)
{
    size_t count;
    // An absent member empties the list just as a non-array does, unlike TransferArray, which
    // leaves its target alone in both cases.
    if (EnterArrayMember(name, metaFlags, &count))
    {
        // SelectElement moves m_Node to each element, so the array's own node is kept here to
        // index from.
        const JsonValue* array = m_Node;
        // Without remapping, an element that has no "m_FileID" leaves its slot alone, so slots
        // added by the resize need a defined value.
        instanceIDs.resize_initialized(count, 0);
        for (size_t i = 0; i < count; ++i)
        {
            SelectElement(array, i, "PPtr<$>");
            ReadObjectReference(instanceIDs[i]);
        }
        m_Node = array;
    }
    else
        instanceIDs.clear();
    LeaveMember();
}

void JsonReadTransfer::ReadObjectReference(int32_t& instanceID)
{
    // The options decide what "m_FileID" means: with remapping it is a file ID that the mapping
    // resolves together with the path ID; otherwise it is the instance ID itself, and the path ID
    // is read and dropped.
    if (NeedsInstanceIDRemapping())
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        Transfer(fileID, "m_FileID", kMetaHideInEditor);
        Transfer(pathID, "m_PathID", kMetaHideInEditor);
        instanceID = GetPersistentReferenceMapping().LocalFileAndPathIDToInstanceID(fileID, pathID);
    }
    else
    {
        int64_t pathID = 0;
        Transfer(instanceID, "m_FileID", kMetaHideInEditor);
        Transfer(pathID, "m_PathID", kMetaHideInEditor);
    }
}
