#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ScriptSerialization/Json/JsonDocumentTypes.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"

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

// Writes engine values and script fields as one JSON document: each transferred field becomes a member
// of the current object (an element when the current node is an array), structures become nested
// objects. The document is built in memory and turned into text once, at the end.
//
// Options: kReadWriteFromSerializedFile writes object references as (file index, path ID);
// kLeaveOutOptionalFields leaves out fields whose own meta flags carry kMetaOptionalField.
class JsonWriteTransfer : public TransferBase
{
public:
    explicit JsonWriteTransfer(uint32_t options = 0);
    ~JsonWriteTransfer();
    JsonWriteTransfer(const JsonWriteTransfer&) = delete;
    JsonWriteTransfer& operator=(const JsonWriteTransfer&) = delete;

    bool IsWriting() const { return true; }

    // One named field. Structures other than the engine value types write their fields through their
    // own Transfer function.
    template <typename T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        if (!BeginField(name, metaFlags))
            return;
        WriteValue(data);
        EndField();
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

    // One named field holding a sequence; elements are written unnamed and inherit the field's flags.
    template <typename Sequence>
    void TransferArray(Sequence& elements, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        if (!BeginField(name, metaFlags))
            return;
        MakeCurrentNodeArray();
        for (auto& element : elements)
            Transfer(element, "data");
        EndField();
    }

    // A reference to an engine object by instance ID: {"m_FileID", "m_PathID"}.
    void TransferObjectReference(int32_t& instanceID, const char* name, uint32_t metaFlags = kNoTransferFlags);
    // A field holding references, one {"m_FileID", "m_PathID"} element per instance ID.
    void TransferObjectReferenceArray(dynamic_array<int32_t>& instanceIDs, const char* name,
                                      uint32_t metaFlags = kNoTransferFlags);

    // Adds "serializedVersion" to the current object; types call it before their first field.
    void SetVersion(int version);
    void Align() {}

    // The document as text: compact, or with bit 0 of optionBits set indented by four spaces.
    void WriteText(core::string& out, int optionBits = 0) const;

private:
    // Steps common to every field: false when the field is left out. Otherwise the field's flags are
    // pushed and an empty object is appended to the current node under name and made current.
    bool BeginField(const char* name, uint32_t metaFlags);
    void EndField();
    void MakeCurrentNodeArray();
    uint32_t EffectiveFlags() const { return m_FlagStack[m_FlagStack.size() - 1]; }

    void WriteValue(bool& value);
    void WriteValue(uint8_t& value);
    void WriteValue(int8_t& value);
    void WriteValue(int16_t& value);
    void WriteValue(uint16_t& value);
    void WriteValue(int32_t& value);
    void WriteValue(uint32_t& value);
    void WriteValue(int64_t& value);
    void WriteValue(uint64_t& value);
    void WriteValue(float& value);
    void WriteValue(double& value);
    void WriteValue(core::string& value);
    void WriteValue(Vector2f& value);
    void WriteValue(Vector3f& value);
    void WriteValue(Vector4f& value);
    void WriteValue(Quaternionf& value);
    void WriteValue(ColorRGBA& value);
    void WriteValue(ColorRGBA8& value);
    void WriteValue(Rectf& value);
    void WriteValue(AABB& value);
    void WriteValue(Matrix4x4f& value);
    void WriteValue(BitField& value);
    void WriteValue(Keyframe<float>& value);
    void WriteValue(AnimationCurve<float>& value);
    void WriteValue(Gradient& value);
    void WriteValue(RectOffset& value);
    void WriteValue(GUIStyleState& value);
    void WriteValue(GUIStyle& value);
    template <typename T>
    void WriteValue(T& data)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    void WriteInstanceIDReference(int32_t& instanceID, const char* name);
    // Replaces the current node by a copy of text up to its first zero byte.
    void SetNodeString(const char* text);
    // Appends an empty object to parent, as a member under a copy of name or as an element, and gives
    // it; null with an error logged when parent is neither an object nor an array.
    JsonValue* AppendNode(JsonValue& parent, const char* name);

    dynamic_array<uint32_t> m_FlagStack;
    // The node fields are added to, and the nodes enclosing it; the first is the root.
    dynamic_array<JsonValue*> m_NodeStack;
    JsonValue* m_Node;
    JsonDocumentStorage* m_Storage;
};
