#pragma once

#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

// Values the player preferences cannot hold directly: booleans and 64-bit integers spread over integer
// preferences, and arrays (of numbers, flags, vectors, rotations, colours and strings) packed into one
// byte buffer behind a type tag and stored as Base64 text. A damaged value logs one error line and reads
// as the empty result, so a damaged preference file never stops the game.

namespace Marrowtide
{
// The first byte of every array buffer.
enum class PrefsValueType : uint8_t
{
    FloatValues = 0,
    IntValues = 1,
    BoolValues = 2,
    StringValues = 3,
    Vector2Values = 4,
    Vector3Values = 5,
    QuaternionValues = 6,
    ColorValues = 7,
};

class PrefsArrays : public System::Object
{
    PLIMO_CLASS(PrefsArrays, System::Object)
public:
    using S = brenic::Ref<System::String>;
    template <typename E>
    using ArrayOf = brenic::Ref<brenic::Array<E>>;

    static bool SetBool(S key, bool value);
    static bool GetBool(S key);
    static bool GetBool(S key, bool defaultValue);
    // Lets a refused store's exception pass.
    static void SetLong(S key, int64_t value);
    static int64_t GetLong(S key);
    static int64_t GetLong(S key, int64_t defaultValue);
    static void SplitLong(int64_t value, int32_t& low, int32_t& high);

    static bool SetVector2(S key, PlimoEngine::Vector2 value);
    static bool SetVector3(S key, PlimoEngine::Vector3 value);
    static bool SetQuaternion(S key, PlimoEngine::Quaternion value);
    static bool SetColorValue(S key, PlimoEngine::Color value);
    // Too short a stored array reads as zero, the identity rotation or (0, 0, 0, 0).
    static PlimoEngine::Vector2 GetVector2(S key);
    static PlimoEngine::Vector3 GetVector3(S key);
    static PlimoEngine::Quaternion GetQuaternion(S key);
    static PlimoEngine::Color GetColorValue(S key);
    // The default only when the key is missing.
    static PlimoEngine::Vector2 GetVector2(S key, PlimoEngine::Vector2 defaultValue);
    static PlimoEngine::Vector3 GetVector3(S key, PlimoEngine::Vector3 defaultValue);
    static PlimoEngine::Quaternion GetQuaternion(S key, PlimoEngine::Quaternion defaultValue);
    static PlimoEngine::Color GetColorValue(S key, PlimoEngine::Color defaultValue);

    // Setters answer false when the store refused the value; getters answer an empty array for a missing
    // or damaged key, and the default-filled one only for a missing key.
    static bool SetFloatArray(S key, ArrayOf<float> values);
    static bool SetIntArray(S key, ArrayOf<int32_t> values);
    static bool SetVector2Array(S key, ArrayOf<PlimoEngine::Vector2> values);
    static bool SetVector3Array(S key, ArrayOf<PlimoEngine::Vector3> values);
    static bool SetQuaternionArray(S key, ArrayOf<PlimoEngine::Quaternion> values);
    static bool SetColorArray(S key, ArrayOf<PlimoEngine::Color> values);
    static ArrayOf<float> GetFloatArray(S key);
    static ArrayOf<int32_t> GetIntArray(S key);
    static ArrayOf<PlimoEngine::Vector2> GetVector2Array(S key);
    static ArrayOf<PlimoEngine::Vector3> GetVector3Array(S key);
    static ArrayOf<PlimoEngine::Quaternion> GetQuaternionArray(S key);
    static ArrayOf<PlimoEngine::Color> GetColorArray(S key);
    static ArrayOf<float> GetFloatArray(S key, float defaultValue, int32_t defaultSize);
    static ArrayOf<int32_t> GetIntArray(S key, int32_t defaultValue, int32_t defaultSize);
    static ArrayOf<PlimoEngine::Vector2> GetVector2Array(S key, PlimoEngine::Vector2 defaultValue,
                                                         int32_t defaultSize);
    static ArrayOf<PlimoEngine::Vector3> GetVector3Array(S key, PlimoEngine::Vector3 defaultValue,
                                                         int32_t defaultSize);
    static ArrayOf<PlimoEngine::Quaternion> GetQuaternionArray(S key, PlimoEngine::Quaternion defaultValue,
                                                               int32_t defaultSize);
    static ArrayOf<PlimoEngine::Color> GetColorArray(S key, PlimoEngine::Color defaultValue,
                                                     int32_t defaultSize);

    // Strings of up to 255 code units; a null or longer entry is refused with one error line.
    static bool SetStringArray(S key, ArrayOf<S> values);
    static ArrayOf<S> GetStringArray(S key);
    static ArrayOf<S> GetStringArray(S key, S defaultValue, int32_t defaultSize);
    static bool SetBoolArray(S key, ArrayOf<bool> values);
    static ArrayOf<bool> GetBoolArray(S key);
    static ArrayOf<bool> GetBoolArray(S key, bool defaultValue, int32_t defaultSize);

    // Logs the type tag of the stored buffer; nothing for an empty or missing value.
    static void LogStoredType(S key);
    // The one error line of a damaged value under the key.
    static void LogCorrupt(S key);

    // The codec the element converters share: one cursor, one scratch block, main thread only.
    static void ResetCursor();
    static void WriteInt(int32_t value, ArrayOf<uint8_t> buffer);
    static void WriteFloat(float value, ArrayOf<uint8_t> buffer);
    static int32_t ReadInt(ArrayOf<uint8_t> buffer);
    static float ReadFloat(ArrayOf<uint8_t> buffer);
    static bool StoreBytes(S key, ArrayOf<uint8_t> buffer);

private:
    static void Cctor();
    template <typename E>
    static bool EncodeArray(S key, ArrayOf<E> values);
    template <typename E>
    static ArrayOf<E> DecodeArray(S key);
    template <typename E>
    static ArrayOf<E> Filled(E value, int32_t size);
    // The stored buffer; null (the corruption line logged) when the text is no Base64.
    static ArrayOf<uint8_t> DecodeStored(S key, S text);
    // IndexOutOfRangeException unless four bytes are left at the cursor.
    static void CheckRoom(ArrayOf<uint8_t> buffer);
    static void CopyOut(uint8_t* destination);
    static void CopyIn(const uint8_t* source);

    static int32_t cursor;
    static int32_t byteOrder1;
    static int32_t byteOrder2;
    static ArrayOf<uint8_t> scratch;

    friend struct brenic::Describe<PrefsArrays>;
};
} // namespace Marrowtide

PLIMO_DECLARE_ENUM(Marrowtide::PrefsValueType)
