/*
 * Builds a JSON document in memory out of typed fields and turns it into text on request. Each
 * Transfer call opens a field, lets the matching WriteValue overload fill the new node and closes
 * the field; compound types do the same again for their members, so the nesting of calls becomes
 * the nesting of the JSON. Two stacks follow that nesting, one of nodes and one of meta flags, and
 * m_Node is the top of the node stack. A BeginField that returned true needs one EndField, and one
 * that returned false needs none. WriteText reads the tree and leaves it unchanged.
 */
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"

#include "Runtime/Core/Logging/LogMessage.h"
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
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/ScriptSerialization/Json/JsonEngineValueNames.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstring>

namespace
{
const size_t kWriterReservedDepth = 64;
const size_t kTextBufferCapacity = 1024;
} // namespace

// Both stacks get a root entry before any field is begun, so EffectiveFlags and EndField find one
// even at the outermost level. SetObject matters as well: a fresh rapidjson document is null, and
// AppendNode accepts nothing but objects and arrays. If no field is transferred, the text is {}.
JsonWriteTransfer::JsonWriteTransfer(uint32_t options)
    : TransferBase(options, kMemTempAlloc), m_FlagStack(kMemTempAlloc), m_NodeStack(kMemTempAlloc)
{
    m_FlagStack.reserve(kWriterReservedDepth);
    m_FlagStack.push_back(0);
    m_NodeStack.reserve(kWriterReservedDepth);
    m_Storage = CreateJsonDocumentStorage();
    JsonDocument& document = GetJsonDocument(*m_Storage);
    document.SetObject();
    m_Node = &document;
    m_NodeStack.push_back(m_Node);
}

JsonWriteTransfer::~JsonWriteTransfer()
{
    DestroyJsonDocumentStorage(m_Storage);
}

bool JsonWriteTransfer::BeginField(const char* name, uint32_t metaFlags)
{
    // Only the field's own flag counts here, not one inherited from an enclosing field.
    if ((metaFlags & kMetaOptionalField) != 0 && (m_Flags & kLeaveOutOptionalFields) != 0)
        return false;
    // The optional test and the append both come before the pushes, so a false return leaves the
    // two stacks as they were.
    JsonValue* node = AppendNode(*m_Node, name);
    if (node == nullptr)
        return false;
    // Flags add up on the way down: kMetaHexInteger on an array field also reaches its elements,
    // which pass no flags themselves, and it stops applying once the array field has ended.
    m_FlagStack.push_back(metaFlags | EffectiveFlags());
    m_NodeStack.push_back(node);
    m_Node = node;
    return true;
}

// Undoes one successful BeginField and makes the parent current again. An extra call would pop the
// root entry and leave the index below without an element to read.
void JsonWriteTransfer::EndField()
{
    m_FlagStack.pop_back();
    m_NodeStack.pop_back();
    m_Node = m_NodeStack[m_NodeStack.size() - 1];
}

// The returned pointer leads into the parent's own storage, which rapidjson may move when it
// grows. It holds only until the next node is appended to the same parent, so a field must be
// ended before its sibling is begun.
JsonValue* JsonWriteTransfer::AppendNode(JsonValue& parent, const char* name)
{
    JsonPoolAllocator& allocator = GetJsonDocument(*m_Storage).GetAllocator();
    if (parent.IsObject())
    {
        // The name is copied into the document's pool, so the caller's text need not outlive the
        // call. AddMember does not look for an existing key: the same name used twice gives two
        // members.
        JsonValue key(name, static_cast<rapidjson::SizeType>(std::strlen(name)), allocator);
        JsonValue node(rapidjson::kObjectType);
        parent.AddMember(key, node, allocator);
        return &(parent.MemberEnd() - 1)->value;
    }
    // Elements have no key, so name is ignored here and the "data" that TransferArray passes does
    // not appear in the text.
    if (parent.IsArray())
    {
        JsonValue node(rapidjson::kObjectType);
        parent.PushBack(node, allocator);
        return &parent[parent.Size() - 1];
    }
    LogReport(kLogModeError, 0, "Unexpected node type.");
    return nullptr;
}

// Must run before the first element is appended, because SetArray discards what the node held. It
// also runs for a sequence without elements, which is therefore written as [] and not as {}.
void JsonWriteTransfer::MakeCurrentNodeArray()
{
    m_Node->SetArray();
}

void JsonWriteTransfer::SetNodeString(const char* text)
{
    // The copying form of SetString is needed: the hexadecimal writers pass a buffer on their own
    // stack, which is gone long before WriteText runs.
    m_Node->SetString(text, static_cast<rapidjson::SizeType>(std::strlen(text)),
                      GetJsonDocument(*m_Storage).GetAllocator());
}

void JsonWriteTransfer::SetVersion(int version)
{
    if (!m_Node->IsObject())
    {
        LogReport(kLogModeError, 0, "Unexpected node type.");
        return;
    }
    // The version is stored as a string, so SetVersion(2) adds "serializedVersion": "2". The
    // longest 32-bit value, -2147483648, takes 11 characters and a terminator, which fits. The
    // value is copied into the pool because text is local; the key is a literal, which rapidjson
    // refers to without a copy.
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%d", version);
    JsonPoolAllocator& allocator = GetJsonDocument(*m_Storage).GetAllocator();
    JsonValue value(text, static_cast<rapidjson::SizeType>(length), allocator);
    m_Node->AddMember("serializedVersion", value, allocator);
}

void JsonWriteTransfer::WriteValue(bool& value)
{
    m_Node->SetBool(value);
}

void JsonWriteTransfer::WriteValue(uint8_t& value)
{
    // A byte that holds a boolean, itself or by an enclosing field's flag.
    if ((EffectiveFlags() & kMetaShowAsCheckBox) != 0)
        m_Node->SetBool(value != 0);
    else
        m_Node->SetUint(value);
}

void JsonWriteTransfer::WriteValue(int8_t& value)
{
    m_Node->SetInt(value);
}

void JsonWriteTransfer::WriteValue(int16_t& value)
{
    m_Node->SetInt(value);
}

void JsonWriteTransfer::WriteValue(uint16_t& value)
{
    m_Node->SetUint(value);
}

void JsonWriteTransfer::WriteValue(int32_t& value)
{
    m_Node->SetInt(value);
}

void JsonWriteTransfer::WriteValue(uint32_t& value)
{
    m_Node->SetUint(value);
}

namespace
{
// The 8 bytes in memory order, two lower-case digits each.
void FormatHexInteger(const void* value, char (&text)[17])
{
    // On a little-endian machine the lowest byte comes first: 0x1234 gives 3412000000000000, not
    // 0000000000001234. Whoever parses the text has to undo the same byte order.
    BytesToHexString(value, 8, text);
    text[16] = '\0';
}
} // namespace

void JsonWriteTransfer::WriteValue(int64_t& value)
{
    // As a string all 64 bits survive even in JSON readers that hold numbers as doubles, which are
    // exact for every integer only up to 2^53.
    if ((EffectiveFlags() & kMetaHexInteger) != 0)
    {
        char text[17];
        FormatHexInteger(&value, text);
        SetNodeString(text);
    }
    else
        m_Node->SetInt64(value);
}

void JsonWriteTransfer::WriteValue(uint64_t& value)
{
    if ((EffectiveFlags() & kMetaHexInteger) != 0)
    {
        char text[17];
        FormatHexInteger(&value, text);
        SetNodeString(text);
    }
    else
        m_Node->SetUint64(value);
}

void JsonWriteTransfer::WriteValue(float& value)
{
    // Goes through the double overload to share its treatment of zero. Widening is exact, but the
    // text then shows the digits of the double: 0.1f comes out as 0.10000000149011612.
    double widened = value;
    WriteValue(widened);
}

void JsonWriteTransfer::WriteValue(double& value)
{
    // The document knows one zero: -0.0 would otherwise be written with its sign.
    m_Node->SetDouble(value == 0.0 ? 0.0 : value);
}

// The length is measured up to the first zero byte, so a string holding a, b, a zero byte and c is
// written as "ab".
void JsonWriteTransfer::WriteValue(core::string& value)
{
    SetNodeString(value.c_str());
}

void JsonWriteTransfer::WriteValue(Vector2f& value)
{
    Transfer(value.x, "x");
    Transfer(value.y, "y");
}

void JsonWriteTransfer::WriteValue(Vector3f& value)
{
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
}

void JsonWriteTransfer::WriteValue(Vector4f& value)
{
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonWriteTransfer::WriteValue(Quaternionf& value)
{
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.z, "z");
    Transfer(value.w, "w");
}

void JsonWriteTransfer::WriteValue(ColorRGBA& value)
{
    Transfer(value.r, "r", kMetaHideInEditor);
    Transfer(value.g, "g", kMetaHideInEditor);
    Transfer(value.b, "b", kMetaHideInEditor);
    Transfer(value.a, "a", kMetaHideInEditor);
}

void JsonWriteTransfer::WriteValue(ColorRGBA8& value)
{
    Transfer(value.r, "r");
    Transfer(value.g, "g");
    Transfer(value.b, "b");
    Transfer(value.a, "a");
}

void JsonWriteTransfer::WriteValue(Rectf& value)
{
    SetVersion(2);
    Transfer(value.x, "x");
    Transfer(value.y, "y");
    Transfer(value.width, "width");
    Transfer(value.height, "height");
}

void JsonWriteTransfer::WriteValue(AABB& value)
{
    Transfer(value.m_Center, "m_Center");
    Transfer(value.m_Extent, "m_Extent");
}

void JsonWriteTransfer::WriteValue(Matrix4x4f& value)
{
    // The index is split into two coordinates while the name table is read straight through: i = 6
    // takes Get(1, 2) and the name at index 6. The order of the table has to match this split.
    for (int i = 0; i < 16; ++i)
        Transfer(value.Get(i / 4, i % 4), kJsonMatrixMemberNames[i]);
}

void JsonWriteTransfer::WriteValue(BitField& value)
{
    SetVersion(2);
    Transfer(value.m_Bits, "m_Bits", kMetaBitMask | kMetaHideInEditor);
}

void JsonWriteTransfer::WriteValue(Keyframe<float>& value)
{
    SetVersion(2);
    Transfer(value.time, "time");
    Transfer(value.value, "value");
    Transfer(value.inSlope, "inSlope");
    Transfer(value.outSlope, "outSlope");
}

void JsonWriteTransfer::WriteValue(AnimationCurve<float>& value)
{
    SetVersion(2);
    // Transfer takes a modifiable reference, so these values are put into named locals before they
    // can be passed.
    int32_t preInfinity = value.GetPreInfinity();
    int32_t postInfinity = value.GetPostInfinity();
    int32_t rotationOrder = value.GetRotationOrder();
    TransferArray(value.GetKeys(), "m_Curve", kMetaHideInEditor);
    Transfer(preInfinity, "m_PreInfinity", kMetaHideInEditor);
    Transfer(postInfinity, "m_PostInfinity", kMetaHideInEditor);
    Transfer(rotationOrder, "m_RotationOrder", kMetaHideInEditor);
}

void JsonWriteTransfer::WriteValue(Gradient& value)
{
    SetVersion(2);
    // All kMaxKeys slots of each table are written, however many keys are in use. The two counts
    // at the end are what tells a reader how many color and alpha entries count.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(value.m_Keys[i], kJsonGradientKeyNames[i], kMetaHideInEditor);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(value.m_ColorTimes[i], kJsonGradientColorTimeNames[i], kMetaHideInEditor);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(value.m_AlphaTimes[i], kJsonGradientAlphaTimeNames[i], kMetaHideInEditor);
    Transfer(value.m_Mode, "m_Mode", kMetaHideInEditor);
    Transfer(value.m_NumColorKeys, "m_NumColorKeys", kMetaHideInEditor);
    Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaHideInEditor);
}

void JsonWriteTransfer::WriteValue(RectOffset& value)
{
    Transfer(value.m_Left, "m_Left");
    Transfer(value.m_Right, "m_Right");
    Transfer(value.m_Top, "m_Top");
    Transfer(value.m_Bottom, "m_Bottom");
}

void JsonWriteTransfer::WriteValue(GUIStyleState& value)
{
    WriteInstanceIDReference(value.m_Background, "m_Background");
    Transfer(value.m_TextColor, "m_TextColor");
}

// Members appear in the text in the order of these calls. None of the calls passes flags, so the
// flags of the field holding the style apply to all its members.
void JsonWriteTransfer::WriteValue(GUIStyle& value)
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
    WriteInstanceIDReference(value.m_Font, "m_Font");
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

// Writes the ID exactly as held, as {"instanceID": n}. No remapping takes place here, unlike in
// TransferObjectReference, so the result does not depend on the serialized-file option.
void JsonWriteTransfer::WriteInstanceIDReference(int32_t& instanceID, const char* name)
{
    if (!BeginField(name, kNoTransferFlags))
        return;
    Transfer(instanceID, "instanceID");
    EndField();
}

void JsonWriteTransfer::TransferObjectReference(int32_t& instanceID, const char* name, uint32_t metaFlags)
{
    if (!BeginField(name, metaFlags))
        return;
    // Without remapping the instance ID itself is written as the file ID: 42 gives {"m_FileID":
    // 42, "m_PathID": 0}. With remapping both halves are replaced by what the mapping returns.
    LocalFileAndPathID local{instanceID, 0};
    if (NeedsInstanceIDRemapping())
        local = GetPersistentReferenceMapping().InstanceIDToLocalFileAndPathID(instanceID);
    Transfer(local.fileID, "m_FileID");
    Transfer(local.pathID, "m_PathID");
    EndField();
}

namespace
{
typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, JsonTempAllocator> JsonTextBuffer;
// Without this flag a rapidjson writer refuses NaN and infinities, and Accept would stop at the
// first one, leaving the text cut off in the middle.
static_assert((rapidjson::kWriteDefaultFlags & rapidjson::kWriteNanAndInfFlag) != 0,
              "the library is built with NaN and infinities as the default write flags");
} // namespace

void JsonWriteTransfer::WriteText(core::string& out, int optionBits) const
{
    // Declared first and so destroyed last: the buffer and the writers take their memory from this
    // allocator and must be gone before it.
    JsonTempAllocator blocks;
    JsonTextBuffer buffer(&blocks, kTextBufferCapacity);
    const JsonDocument& document = GetJsonDocument(*m_Storage);
    if ((optionBits & 1) != 0)
    {
        rapidjson::PrettyWriter<JsonTextBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>,
                                JsonTempAllocator>
            writer(buffer, &blocks);
        writer.SetIndent(' ', 4);
        document.Accept(writer);
    }
    else
    {
        rapidjson::Writer<JsonTextBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempAllocator>
            writer(buffer, &blocks);
        document.Accept(writer);
    }
    // The text is assigned before the buffer goes out of scope, replacing whatever out held.
    out.assign(buffer.GetString(), buffer.GetSize());
}

void JsonWriteTransfer::TransferObjectReferenceArray(dynamic_array<int32_t>& instanceIDs, const char* name,
                                                     uint32_t metaFlags)
{
    if (!BeginField(name, metaFlags))
        return;
    MakeCurrentNodeArray();
    // The elements pass no flags of their own, so the optional-field test cannot drop one and the
    // array has as many elements as instanceIDs.
    for (int32_t& instanceID : instanceIDs)
        TransferObjectReference(instanceID, "data");
    EndField();
}
