#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ScriptSerialization/Json/JsonDocumentTypes.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct AABB;
struct BitField;
struct ColorRGBA;
struct ColorRGBA8;
class Gradient;
struct GUIStyle;
struct GUIStyleState;
struct Matrix4x4f;
struct Quaternionf;
struct RectOffset;
struct Rectf;
struct Vector2f;
struct Vector3f;
struct Vector4f;
template <typename T>
class AnimationCurve;
template <typename T>
struct Keyframe;

// Fills engine values from JSON text, parsed whole when the reader is made. Each read names a member of
// the current object (or one of its old names registered for the enclosing type), converts what it
// finds to the target's type and leaves the target untouched when the member is absent. Reads never
// fail: text that does not parse reads as a document with no members, which HasParseError tells.
//
// Options: kReadWriteFromSerializedFile resolves object references given as (file ID, path ID);
// kLeaveOutOptionalFields skips members whose own meta flags carry kMetaOptionalField.
class JsonReadTransfer : public TransferBase
{
public:
    // Parses a copy of text (NUL-terminated UTF-8). Arrays that own no storage yet take arrayLabel.
    explicit JsonReadTransfer(const char* text, uint32_t options = 0, MemLabelIdentifier arrayLabel = kMemTempAlloc);
    // With parseInPlace the text itself holds the parsed strings: it is changed and must outlive the
    // reader.
    JsonReadTransfer(char* text, uint32_t options, MemLabelIdentifier arrayLabel, bool parseInPlace);
    ~JsonReadTransfer();
    JsonReadTransfer(const JsonReadTransfer&) = delete;
    JsonReadTransfer& operator=(const JsonReadTransfer&) = delete;

    bool IsReading() const { return true; }

    // Whether the text failed to parse; the code is RapidJSON's (rapidjson::ParseErrorCode) and the
    // offset the byte where parsing stopped.
    bool HasParseError() const { return m_ParseErrorCode != 0; }
    int GetParseErrorCode() const { return m_ParseErrorCode; }
    size_t GetParseErrorOffset() const { return m_ParseErrorOffset; }

    // A member of exactly this name in the current object; old names are not consulted.
    bool HasMember(const char* name) const;
    // "serializedVersion" of the value being read, 1 without one; asked once per member.
    int GetVersion();
    // Whether the last read found its member, whatever it held.
    bool DidReadLastField() const { return m_MemberFound; }

    template <typename T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        if (EnterMember(name, metaFlags, TypeNameOf(data)))
            ReadValue(data);
        LeaveMember();
    }
    template <typename T, size_t Align>
    void Transfer(dynamic_array<T, Align>& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        TransferArray(data, name, metaFlags);
    }
    template <typename T, typename Allocator>
    void Transfer(std::vector<T, Allocator>& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        TransferArray(data, name, metaFlags);
    }

    // An array member: null empties the array, another array resizes it to exactly its length and reads
    // every element; any other value is an error and leaves the array as it was.
    template <typename T, size_t Align>
    void TransferArray(dynamic_array<T, Align>& array, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        size_t count;
        if (EnterArrayMember(name, metaFlags, &count) && serialize_detail::ResizeForRead(array, count, m_MemLabel))
            ReadElements(array.data(), array.size());
        LeaveMember();
    }
    template <typename T, typename Allocator>
    void TransferArray(std::vector<T, Allocator>& list, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        size_t count;
        if (EnterArrayMember(name, metaFlags, &count))
        {
            ResizeExactly(list, count);
            ReadElements(list.data(), list.size());
        }
        LeaveMember();
    }

    // A script field's reference to an engine object, {"m_FileID", "m_PathID"}, as an instance ID.
    void TransferObjectReference(int32_t& instanceID, const char* name, uint32_t metaFlags = kNoTransferFlags);
    // A field holding such references: a present member that is null or no array gives none.
    void TransferObjectReferenceArray(dynamic_array<int32_t>& instanceIDs, const char* name,
                                      uint32_t metaFlags = kNoTransferFlags);

    // Stepping through an array member by hand (arrays of script objects): EnterArrayMember enters the
    // member and gives its element count (0 for null); false when absent or not an array ("Unexpected node
    // type." is logged). LeaveMember ends it as any member.
    bool EnterArrayMember(const char* name, uint32_t metaFlags, size_t* count);
    // Inside an entered array member: makes element index current, read as typeName.
    const JsonValue* GetCurrentNode() const { return m_Node; }
    void SelectElement(const JsonValue* array, size_t index, const char* typeName);
    void SetCurrentNode(const JsonValue* node) { m_Node = node; }

    // The two halves of every member read: EnterMember makes the member current and tells whether it was
    // found; LeaveMember restores the enclosing node and records the answer for DidReadLastField.
    bool EnterMember(const char* name, uint32_t metaFlags, const char* typeName);
    void LeaveMember();

    void Align() {}

private:
    struct MetaFlagEntry
    {
        // -1 until asked for.
        int32_t version;
        uint32_t metaFlags;
        bool found;
        const JsonValue* savedNode;
        const char* savedTypeName;
    };

    void Parse(char* text, bool inPlace);
    const JsonValue* LookupMember(const char* name) const;
    uint32_t EffectiveFlags() const { return m_FlagStack[m_FlagStack.size() - 1].metaFlags; }

    // The reference {"m_FileID", "m_PathID"} of the current node.
    void ReadObjectReference(int32_t& instanceID);
    template <typename T>
    void ReadElements(T* elements, size_t count)
    {
        const JsonValue* array = m_Node;
        for (size_t i = 0; i < count; ++i)
        {
            SelectElement(array, i, TypeNameOf(elements[i]));
            ReadValue(elements[i]);
        }
        m_Node = array;
    }
    // Lists end with capacity exactly count whenever their length changes.
    template <typename T, typename Allocator>
    static void ResizeExactly(std::vector<T, Allocator>& list, size_t count)
    {
        if (count < list.size())
        {
            std::vector<T, Allocator> shrunk(list.begin(), list.begin() + static_cast<ptrdiff_t>(count),
                                             list.get_allocator());
            list.swap(shrunk);
        }
        else if (count > list.size())
        {
            list.reserve(count);
            list.resize(count);
        }
    }

    // Conversions of the current node into a target.
    void ReadValue(bool& value);
    void ReadValue(uint8_t& value);
    void ReadValue(int8_t& value);
    void ReadValue(int16_t& value);
    void ReadValue(uint16_t& value);
    void ReadValue(int32_t& value);
    void ReadValue(uint32_t& value);
    void ReadValue(int64_t& value);
    void ReadValue(uint64_t& value);
    void ReadValue(float& value);
    void ReadValue(double& value);
    void ReadValue(core::string& value);
    void ReadValue(Vector2f& value);
    void ReadValue(Vector3f& value);
    void ReadValue(Vector4f& value);
    void ReadValue(Quaternionf& value);
    void ReadValue(ColorRGBA& value);
    void ReadValue(ColorRGBA8& value);
    void ReadValue(Rectf& value);
    void ReadValue(AABB& value);
    void ReadValue(Matrix4x4f& value);
    void ReadValue(BitField& value);
    void ReadValue(Keyframe<float>& value);
    void ReadValue(AnimationCurve<float>& value);
    void ReadValue(Gradient& value);
    void ReadValue(RectOffset& value);
    void ReadValue(GUIStyleState& value);
    void ReadValue(GUIStyle& value);
    template <typename T>
    void ReadValue(T& data)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    void ReadGradientKeyBytes(ColorRGBA& key, const char* name);
    // {"instanceID"}: the references of GUI styles.
    void ReadInstanceIDReference(int32_t& instanceID, const char* name, const char* typeName);

    // The type name a value is read under; it selects the old field names of its members.
    static const char* TypeNameOf(const Vector2f&) { return "Vector2f"; }
    static const char* TypeNameOf(const Vector3f&) { return "Vector3f"; }
    static const char* TypeNameOf(const Vector4f&) { return "Vector4f"; }
    static const char* TypeNameOf(const Quaternionf&) { return "Quaternionf"; }
    static const char* TypeNameOf(const ColorRGBA&) { return "ColorRGBA"; }
    static const char* TypeNameOf(const ColorRGBA8&) { return "ColorRGBA"; }
    static const char* TypeNameOf(const Rectf&) { return "Rectf"; }
    static const char* TypeNameOf(const AABB&) { return "AABB"; }
    static const char* TypeNameOf(const Matrix4x4f&) { return "Matrix4x4f"; }
    static const char* TypeNameOf(const BitField&) { return "BitField"; }
    static const char* TypeNameOf(const Keyframe<float>&) { return "Keyframe"; }
    static const char* TypeNameOf(const AnimationCurve<float>&) { return "AnimationCurve"; }
    static const char* TypeNameOf(const Gradient&) { return "Gradient"; }
    static const char* TypeNameOf(const RectOffset&) { return "RectOffset"; }
    static const char* TypeNameOf(const GUIStyleState&) { return "GUIStyleState"; }
    static const char* TypeNameOf(const GUIStyle&) { return "GUIStyle"; }
    template <typename T>
    static const char* TypeNameOf(const T&)
    {
        return SerializeTraits<T>::GetTypeString();
    }

    const char* m_TypeName = nullptr;
    bool m_MemberFound = false;
    const JsonValue* m_Node = nullptr;
    dynamic_array<MetaFlagEntry> m_FlagStack;
    JsonDocumentStorage* m_Storage;
    int m_ParseErrorCode = 0;
    size_t m_ParseErrorOffset = 0;
};
