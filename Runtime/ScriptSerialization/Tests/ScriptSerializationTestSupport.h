#pragma once

#include "Platform/Brenic/Ref.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Transfer/Transfer/SwapEndian.h"

#include <cstdint>
#include <cstring>
#include <string>

class MonoScriptCache;
class TypeTree;

// Brings the managed runtime up with the stand-in engine image and the test image, the engine classes
// numbered and the command tables made, as scripting's start does, with a stand-in immediate-mode GUI
// module that reports the stand-in style class. Once per program.
void SetUpScriptSerializationEnvironment();
class IIMGUI;
IIMGUI& GetStandInIMGUI();

// A new instance run through its constructor.
ScriptingObjectPtr NewScriptInstance(ScriptingClassPtr klass);
template <typename T>
brenic::Ref<T> NewScript()
{
    return brenic::Ref<T>::FromObject(NewScriptInstance(brenic::ClassOf<T>()));
}

// Through the list of the instance's class for the streamed writer; the cache may be null.
dynamic_array<uint8_t> WriteScript(ScriptingObjectPtr instance, uint32_t options = 0,
                                   MonoScriptCache* cache = nullptr);
// Through the streamed reader of that byte order; answers whether the reader failed.
bool ReadScript(const dynamic_array<uint8_t>& bytes, ScriptingObjectPtr instance, bool swapped = false,
                uint32_t options = 0, MonoScriptCache* cache = nullptr);

// The instance's type tree under a root "Base" typed with its class name.
void BuildScriptTypeTree(ScriptingObjectPtr instance, TypeTree& tree);
// Reads the bytes into the instance through the stored tree, whose root is the object; answers whether
// the reader failed.
bool ReadScriptByTree(const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                      ScriptingObjectPtr instance, uint32_t options = 0, MonoScriptCache* cache = nullptr);

// The classes the streamed reader's fuzz target reads into, by index.
enum
{
    kFuzzedScriptClassCount = 9
};
ScriptingClassPtr FuzzedScriptClass(int index);
// The fuzz targets' first byte: the class index in bits 0-2 and 5, the other byte order in bit 3, no
// serialization callbacks in bit 4.
inline int FuzzedScriptClassIndex(uint8_t mode)
{
    return ((mode & 7) | ((mode & 32) >> 2)) % kFuzzedScriptClassCount;
}
inline uint8_t FuzzModeOfClass(int index)
{
    return static_cast<uint8_t>((index & 7) | ((index & 8) << 2));
}
// Gives the fuzz seed's instance filled arrays, lists, strings and nested objects.
void FillFuzzSeedInstance(ScriptingObjectPtr instance);

// Hand-made streams: values in this machine's order or reversed, as a writer of the other order would.
class ByteFixture
{
public:
    explicit ByteFixture(bool swapped = false) : m_Swapped(swapped) {}

    template <typename T>
    ByteFixture& Value(T value)
    {
        if (m_Swapped)
            SwapEndianBytes(value);
        const size_t at = m_Bytes.size();
        m_Bytes.resize_initialized(at + sizeof(T), 0);
        std::memcpy(m_Bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    ByteFixture& Int(int32_t value) { return Value(value); }
    ByteFixture& Float(float value) { return Value(value); }
    // Raw bytes, never reversed.
    ByteFixture& Raw(const void* data, size_t size);
    ByteFixture& Byte(uint8_t value) { return Raw(&value, 1); }
    ByteFixture& Align();
    // Count, bytes, pad.
    ByteFixture& String(const std::string& text);
    // File ID and path ID.
    ByteFixture& Reference(int32_t instanceID) { return Int(instanceID).Value<int64_t>(0); }

    const dynamic_array<uint8_t>& Bytes() const { return m_Bytes; }
    size_t Size() const { return m_Bytes.size(); }

private:
    bool m_Swapped;
    dynamic_array<uint8_t> m_Bytes{kMemSerialization};
};

std::string HexOf(const dynamic_array<uint8_t>& bytes);

// Styles: one with a distinct value in every stored field (and in the clip offset, which is not
// stored), its stored form as the streamed writer lays it out, and the first stored field in which two
// styles differ ("" when none).
struct GUIStyle;
void FillTestStyle(GUIStyle& style, int32_t seed);
ByteFixture& AppendStyle(ByteFixture& bytes, const GUIStyle& style);
std::string StoredStyleDifference(const GUIStyle& a, const GUIStyle& b);
