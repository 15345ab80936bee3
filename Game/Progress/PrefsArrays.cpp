/*
 * Stores bools, 64-bit integers, vectors, rotations, colours and arrays through the int and string
 * entries of PlayerPrefs. An array becomes a byte buffer, a tag followed by its data, saved as
 * Base64 text; reading checks tag and size and answers a damaged value with a logged error and an
 * empty array. EncodeArray and DecodeArray serve the numeric kinds through Element, while string
 * and bool arrays have layouts of their own. Cursor, byte order and scratch are static, so
 * ResetCursor must open each pass over a buffer and two passes must not overlap.
 */
#include "Game/Progress/PrefsArrays.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Convert.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringBuilder.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

#include <bit>
#include <cstring>
#include <string>

using brenic::Ref;
using brenic::Strings;
using Marrowtide::PrefsArrays;
using Marrowtide::PrefsValueType;
using PlimoEngine::PlayerPrefs;
namespace PE = PlimoEngine;

namespace
{
using S = Ref<System::String>;

// Never a Base64 character, so the first one ends the buffer's text.
const char16_t kStringSeparator = u'|';
// Appended to the caller's key by SetLong and GetLong: a long lives under two keys, and nothing is
// stored under the bare key.
const char kLowSuffix[] = "_lo";
const char kHighSuffix[] = "_hi";
const char kCorruptText[] = "Corrupt preference value: ";
const char kWrongTypeText[] = " does not hold ";
const char kTypeText[] = " holds ";
const char kClosingText[] = " data";
const char kNotStringArrayText[] = " is not a string array";
const char kNotBoolArrayText[] = " is not a bool array";
const char kNullEntryText[] = "A string array entry is null: ";
const char kTooLongText[] = "A string array entry is longer than 255 characters: ";

// Indexed by the stored tag, so the order has to follow the numeric values of PrefsValueType. The
// names appear only in log lines.
const char* const kTagNames[] = {"FloatValues",   "IntValues",     "BoolValues",       "StringValues",
                                 "Vector2Values", "Vector3Values", "QuaternionValues", "ColorValues"};

// A tag outside the table is printed as its number, since LogStoredType passes on whatever byte
// was stored; 200 gives "200".
std::string TagName(int tag)
{
    return tag >= 0 && tag < 8 ? kTagNames[tag] : std::to_string(tag);
}

S Text(const char* text)
{
    return Strings::FromUtf8(text);
}

S Text(const std::string& text)
{
    return Strings::FromUtf8(text.c_str());
}

void LogError(S line)
{
    PE::Debug::LogError(Ref<System::Object>(line));
}

// One element of each numeric array kind: its tag and its components, in stored order.
template <typename E>
struct Element;

// The specialisations give EncodeArray and DecodeArray a tag, a count of four-byte components and
// a matching Write and Read. kComponents must equal the number of values Write puts out, because
// it sizes the buffer, and Read must take them in the same order.
template <>
struct Element<float>
{
    static constexpr PrefsValueType kTag = PrefsValueType::FloatValues;
    static constexpr int kComponents = 1;
    static void Write(float v, Ref<brenic::Array<uint8_t>> b) { PrefsArrays::WriteFloat(v, b); }
    static float Read(Ref<brenic::Array<uint8_t>> b) { return PrefsArrays::ReadFloat(b); }
};

// Ints and floats both take four bytes, so only the tag keeps an int array from being read as
// floats.
template <>
struct Element<int32_t>
{
    static constexpr PrefsValueType kTag = PrefsValueType::IntValues;
    static constexpr int kComponents = 1;
    static void Write(int32_t v, Ref<brenic::Array<uint8_t>> b) { PrefsArrays::WriteInt(v, b); }
    static int32_t Read(Ref<brenic::Array<uint8_t>> b) { return PrefsArrays::ReadInt(b); }
};

template <>
struct Element<PE::Vector2>
{
    static constexpr PrefsValueType kTag = PrefsValueType::Vector2Values;
    static constexpr int kComponents = 2;
    static void Write(PE::Vector2 v, Ref<brenic::Array<uint8_t>> b)
    {
        PrefsArrays::WriteFloat(v.x, b);
        PrefsArrays::WriteFloat(v.y, b);
    }
    static PE::Vector2 Read(Ref<brenic::Array<uint8_t>> b)
    {
        // Read into a local first: C++ leaves the evaluation order of arguments open, so two reads
        // in one call could swap x and y.
        const float x = PrefsArrays::ReadFloat(b);
        return PE::Vector2::New(x, PrefsArrays::ReadFloat(b));
    }
};

template <>
struct Element<PE::Vector3>
{
    static constexpr PrefsValueType kTag = PrefsValueType::Vector3Values;
    static constexpr int kComponents = 3;
    static void Write(PE::Vector3 v, Ref<brenic::Array<uint8_t>> b)
    {
        PrefsArrays::WriteFloat(v.x, b);
        PrefsArrays::WriteFloat(v.y, b);
        PrefsArrays::WriteFloat(v.z, b);
    }
    static PE::Vector3 Read(Ref<brenic::Array<uint8_t>> b)
    {
        const float x = PrefsArrays::ReadFloat(b);
        const float y = PrefsArrays::ReadFloat(b);
        // The last read can stay in the argument list because it is the only one there.
        return PE::Vector3::New(x, y, PrefsArrays::ReadFloat(b));
    }
};

template <>
struct Element<PE::Quaternion>
{
    // An element takes 16 bytes, so a buffer with two rotations is 1 + 2 * 16 = 33 bytes long.
    static constexpr PrefsValueType kTag = PrefsValueType::QuaternionValues;
    static constexpr int kComponents = 4;
    static void Write(PE::Quaternion v, Ref<brenic::Array<uint8_t>> b)
    {
        PrefsArrays::WriteFloat(v.x, b);
        PrefsArrays::WriteFloat(v.y, b);
        PrefsArrays::WriteFloat(v.z, b);
        PrefsArrays::WriteFloat(v.w, b);
    }
    static PE::Quaternion Read(Ref<brenic::Array<uint8_t>> b)
    {
        const float x = PrefsArrays::ReadFloat(b);
        const float y = PrefsArrays::ReadFloat(b);
        const float z = PrefsArrays::ReadFloat(b);
        return PE::Quaternion::New(x, y, z, PrefsArrays::ReadFloat(b));
    }
};

template <>
struct Element<PE::Color>
{
    // Same size as a rotation, so storage tells the two kinds apart by tag alone.
    static constexpr PrefsValueType kTag = PrefsValueType::ColorValues;
    static constexpr int kComponents = 4;
    static void Write(PE::Color v, Ref<brenic::Array<uint8_t>> b)
    {
        PrefsArrays::WriteFloat(v.r, b);
        PrefsArrays::WriteFloat(v.g, b);
        PrefsArrays::WriteFloat(v.b, b);
        PrefsArrays::WriteFloat(v.a, b);
    }
    static PE::Color Read(Ref<brenic::Array<uint8_t>> b)
    {
        const float r = PrefsArrays::ReadFloat(b);
        const float g = PrefsArrays::ReadFloat(b);
        const float bl = PrefsArrays::ReadFloat(b);
        return PE::Color::New(r, g, bl, PrefsArrays::ReadFloat(b));
    }
};

// A float array of n components, as the single vectors, rotations and colours are stored.
template <int N>
Ref<brenic::Array<float>> Components(const float (&values)[N])
{
    // N comes from the braced list at the call, so the three values of SetVector3 give an array of
    // length three.
    Ref<brenic::Array<float>> array = brenic::NewArrayOf<float>(N);
    std::memcpy(array->Data(), values, sizeof values);
    return array;
}
} // namespace

namespace Marrowtide
{
// Working state of a pass: cursor is the next buffer byte to read or write, the two byte-order
// numbers steer CopyOut and CopyIn, and scratch holds the four bytes in transit.
int32_t PrefsArrays::cursor;
int32_t PrefsArrays::byteOrder1;
int32_t PrefsArrays::byteOrder2;
Ref<brenic::Array<uint8_t>> PrefsArrays::scratch;

// Leaves scratch null. ResetCursor creates it, so the read and write helpers depend on that call
// having come first.
void PrefsArrays::Cctor()
{
    cursor = 0;
    byteOrder1 = 0;
    byteOrder2 = 0;
    scratch = nullptr;
}

void PrefsArrays::LogCorrupt(S key)
{
    LogError(Strings::Concat(Text(kCorruptText), key));
}

// A managed exception from the store is turned into false. SetLong has no such guard and lets it
// pass to the caller.
bool PrefsArrays::SetBool(S key, bool value)
{
    try
    {
        PlayerPrefs::SetInt(key, value ? 1 : 0);
        return true;
    }
    catch (const brenic::ManagedException&)
    {
        return false;
    }
}

// Only a stored 1 is true; an int such as 2 under the same key reads as false.
bool PrefsArrays::GetBool(S key)
{
    return PlayerPrefs::GetInt(key, 0) == 1;
}

bool PrefsArrays::GetBool(S key, bool defaultValue)
{
    return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

// Cuts the 64 bits in two without changing any of them. 4294967298, which is 2^32 + 2, gives low 2
// and high 1; -1 gives -1 in both halves.
void PrefsArrays::SplitLong(int64_t value, int32_t& low, int32_t& high)
{
    low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    high = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}

void PrefsArrays::SetLong(S key, int64_t value)
{
    int32_t low, high;
    SplitLong(value, low, high);
    PlayerPrefs::SetInt(Strings::Concat(key, Text(kLowSuffix)), low);
    PlayerPrefs::SetInt(Strings::Concat(key, Text(kHighSuffix)), high);
}

int64_t PrefsArrays::GetLong(S key)
{
    return GetLong(key, 0);
}

// Each half falls back to the same half of the default, so with both keys missing the default
// comes out whole.
int64_t PrefsArrays::GetLong(S key, int64_t defaultValue)
{
    int32_t lowDefault, highDefault;
    SplitLong(defaultValue, lowDefault, highDefault);
    const int32_t low = PlayerPrefs::GetInt(Strings::Concat(key, Text(kLowSuffix)), lowDefault);
    const int32_t high = PlayerPrefs::GetInt(Strings::Concat(key, Text(kHighSuffix)), highDefault);
    // low passes through uint32_t before it is joined, because a negative low widened directly
    // would fill the upper half with ones. With low -2 and high 1 the result is 8589934590.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                static_cast<uint32_t>(low));
}

// Stored under the float array tag, not the Vector2 one, so GetFloatArray can read the value and
// GetVector2Array refuses it. The three setters below work the same way.
bool PrefsArrays::SetVector2(S key, PE::Vector2 value)
{
    return SetFloatArray(key, Components({value.x, value.y}));
}

bool PrefsArrays::SetVector3(S key, PE::Vector3 value)
{
    return SetFloatArray(key, Components({value.x, value.y, value.z}));
}

bool PrefsArrays::SetQuaternion(S key, PE::Quaternion value)
{
    return SetFloatArray(key, Components({value.x, value.y, value.z, value.w}));
}

bool PrefsArrays::SetColorValue(S key, PE::Color value)
{
    return SetFloatArray(key, Components({value.r, value.g, value.b, value.a}));
}

// A missing key, a damaged value or fewer than two floats gives the zero vector; floats beyond the
// second are ignored.
PE::Vector2 PrefsArrays::GetVector2(S key)
{
    Ref<brenic::Array<float>> f = GetFloatArray(key);
    return f->GetLength() >= 2 ? PE::Vector2::New(f->Data()[0], f->Data()[1]) : PE::Vector2::New(0, 0);
}

PE::Vector3 PrefsArrays::GetVector3(S key)
{
    Ref<brenic::Array<float>> f = GetFloatArray(key);
    const float* v = f->Data();
    // v is indexed only when the length covers all three components, as a failed read gives an
    // empty array.
    return f->GetLength() >= 3 ? PE::Vector3::New(v[0], v[1], v[2]) : PE::Vector3::New(0, 0, 0);
}

// Falls back to 0, 0, 0, 1, the rotation that turns nothing, because four zeros do not describe a
// rotation.
PE::Quaternion PrefsArrays::GetQuaternion(S key)
{
    Ref<brenic::Array<float>> f = GetFloatArray(key);
    const float* v = f->Data();
    return f->GetLength() >= 4 ? PE::Quaternion::New(v[0], v[1], v[2], v[3])
                               : PE::Quaternion::New(0, 0, 0, 1);
}

// The fallback has zero alpha too, so it is transparent and not opaque black.
PE::Color PrefsArrays::GetColorValue(S key)
{
    Ref<brenic::Array<float>> f = GetFloatArray(key);
    const float* v = f->Data();
    return f->GetLength() >= 4 ? PE::Color::New(v[0], v[1], v[2], v[3]) : PE::Color::New(0, 0, 0, 0);
}

// The default covers a missing key only. A key that exists with a damaged value goes through the
// plain getter and gives that getter's own fallback, not defaultValue. The vector, rotation,
// colour and array overloads below follow the same rule.
PE::Vector2 PrefsArrays::GetVector2(S key, PE::Vector2 defaultValue)
{
    return PlayerPrefs::HasKey(key) ? GetVector2(key) : defaultValue;
}

PE::Vector3 PrefsArrays::GetVector3(S key, PE::Vector3 defaultValue)
{
    return PlayerPrefs::HasKey(key) ? GetVector3(key) : defaultValue;
}

PE::Quaternion PrefsArrays::GetQuaternion(S key, PE::Quaternion defaultValue)
{
    return PlayerPrefs::HasKey(key) ? GetQuaternion(key) : defaultValue;
}

PE::Color PrefsArrays::GetColorValue(S key, PE::Color defaultValue)
{
    return PlayerPrefs::HasKey(key) ? GetColorValue(key) : defaultValue;
}

// Puts the tag at byte 0 and the elements after it in order. Two Vector3 values need 1 + 3 * 2 * 4
// = 25 bytes. An empty array still stores its tag, so reading it back finds a valid value of
// length 0.
template <typename E>
bool PrefsArrays::EncodeArray(S key, ArrayOf<E> values)
{
    const int32_t count = values->GetLength();
    ArrayOf<uint8_t> buffer = brenic::NewArrayOf<uint8_t>(1 + Element<E>::kComponents * count * 4);
    buffer->Data()[0] = static_cast<uint8_t>(Element<E>::kTag);
    // Has to come before the writes: it moves the cursor past the tag and makes sure scratch
    // exists.
    ResetCursor();
    for (int32_t i = 0; i < count; ++i)
        Element<E>::Write(values->Data()[i], buffer);
    return StoreBytes(key, buffer);
}

// Gives an empty array, not null, when there is nothing usable, so callers can take the length at
// once. A missing key is passed over without a log line; a damaged value or a wrong tag is logged
// first.
template <typename E>
PrefsArrays::ArrayOf<E> PrefsArrays::DecodeArray(S key)
{
    if (!PlayerPrefs::HasKey(key))
        return brenic::NewArrayOf<E>(0);
    ArrayOf<uint8_t> buffer = DecodeStored(key, PlayerPrefs::GetString(key));
    // Null means DecodeStored has already logged the key, so no second line is written.
    if (!buffer)
        return brenic::NewArrayOf<E>(0);
    const int32_t elementSize = Element<E>::kComponents * 4;
    const int32_t length = buffer->GetLength();
    // A sound buffer is one tag byte plus whole elements: for Vector3, 25 bytes pass as 24 % 12 is
    // 0, while 24 bytes fail as 23 % 12 is 11. An empty buffer must be caught here because the
    // next test reads byte 0.
    if (length == 0 || (length - 1) % elementSize != 0)
    {
        LogCorrupt(key);
        return brenic::NewArrayOf<E>(0);
    }
    // Size cannot tell the kinds apart, since 25 bytes also fit six floats. The tag decides, and a
    // mismatch is reported as the wrong kind, not as damage.
    if (buffer->Data()[0] != static_cast<uint8_t>(Element<E>::kTag))
    {
        LogError(Strings::Concat(
            key, Text(kWrongTypeText + TagName(static_cast<int>(Element<E>::kTag)) + kClosingText)));
        return brenic::NewArrayOf<E>(0);
    }
    const int32_t count = (length - 1) / elementSize;
    ArrayOf<E> values = brenic::NewArrayOf<E>(count);
    ResetCursor();
    for (int32_t i = 0; i < count; ++i)
        values->Data()[i] = Element<E>::Read(buffer);
    return values;
}

// Builds the answer for a missing key without storing it, so the key stays missing. For strings,
// all slots refer to the same string.
template <typename E>
PrefsArrays::ArrayOf<E> PrefsArrays::Filled(E value, int32_t size)
{
    ArrayOf<E> values = brenic::NewArrayOf<E>(size);
    for (int32_t i = 0; i < size; ++i)
        values->Data()[i] = value;
    return values;
}

// The element type picks the Element specialisation and with it the tag and size; this setter and
// the five after it differ in nothing else.
bool PrefsArrays::SetFloatArray(S key, ArrayOf<float> values)
{
    return EncodeArray(key, values);
}

bool PrefsArrays::SetIntArray(S key, ArrayOf<int32_t> values)
{
    return EncodeArray(key, values);
}

bool PrefsArrays::SetVector2Array(S key, ArrayOf<PE::Vector2> values)
{
    return EncodeArray(key, values);
}

bool PrefsArrays::SetVector3Array(S key, ArrayOf<PE::Vector3> values)
{
    return EncodeArray(key, values);
}

bool PrefsArrays::SetQuaternionArray(S key, ArrayOf<PE::Quaternion> values)
{
    return EncodeArray(key, values);
}

bool PrefsArrays::SetColorArray(S key, ArrayOf<PE::Color> values)
{
    return EncodeArray(key, values);
}

// E occurs only in DecodeArray's return type, so it cannot be deduced and has to be named in these
// getters.
PrefsArrays::ArrayOf<float> PrefsArrays::GetFloatArray(S key)
{
    return DecodeArray<float>(key);
}

PrefsArrays::ArrayOf<int32_t> PrefsArrays::GetIntArray(S key)
{
    return DecodeArray<int32_t>(key);
}

PrefsArrays::ArrayOf<PE::Vector2> PrefsArrays::GetVector2Array(S key)
{
    return DecodeArray<PE::Vector2>(key);
}

PrefsArrays::ArrayOf<PE::Vector3> PrefsArrays::GetVector3Array(S key)
{
    return DecodeArray<PE::Vector3>(key);
}

PrefsArrays::ArrayOf<PE::Quaternion> PrefsArrays::GetQuaternionArray(S key)
{
    return DecodeArray<PE::Quaternion>(key);
}

PrefsArrays::ArrayOf<PE::Color> PrefsArrays::GetColorArray(S key)
{
    return DecodeArray<PE::Color>(key);
}

// defaultSize matters only when the key is missing; a stored array keeps its own length, shorter
// or longer.
PrefsArrays::ArrayOf<float> PrefsArrays::GetFloatArray(S key, float defaultValue, int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetFloatArray(key) : Filled(defaultValue, defaultSize);
}

PrefsArrays::ArrayOf<int32_t> PrefsArrays::GetIntArray(S key, int32_t defaultValue, int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetIntArray(key) : Filled(defaultValue, defaultSize);
}

PrefsArrays::ArrayOf<PE::Vector2> PrefsArrays::GetVector2Array(S key, PE::Vector2 defaultValue,
                                                               int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetVector2Array(key) : Filled(defaultValue, defaultSize);
}

PrefsArrays::ArrayOf<PE::Vector3> PrefsArrays::GetVector3Array(S key, PE::Vector3 defaultValue,
                                                               int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetVector3Array(key) : Filled(defaultValue, defaultSize);
}

PrefsArrays::ArrayOf<PE::Quaternion> PrefsArrays::GetQuaternionArray(S key, PE::Quaternion defaultValue,
                                                                     int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetQuaternionArray(key) : Filled(defaultValue, defaultSize);
}

PrefsArrays::ArrayOf<PE::Color> PrefsArrays::GetColorArray(S key, PE::Color defaultValue, int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetColorArray(key) : Filled(defaultValue, defaultSize);
}

// The buffer holds the tag and one length byte per entry; the characters follow the separator as
// plain text. {"ab", "c"} gives the bytes tag, 2, 1, which make four Base64 characters, then | and
// abc. Entries may contain | themselves, since the reader cuts them by length.
bool PrefsArrays::SetStringArray(S key, ArrayOf<S> values)
{
    const int32_t count = values->GetLength();
    ArrayOf<uint8_t> buffer = brenic::NewArrayOf<uint8_t>(count + 1);
    buffer->Data()[0] = static_cast<uint8_t>(PrefsValueType::StringValues);
    ResetCursor();
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        S entry = values->Data()[i];
        // This refusal and the next return before the store is touched, so a value saved earlier
        // under the key stays.
        if (!entry)
        {
            LogError(Strings::Concat(Text(kNullEntryText), key));
            return false;
        }
        // The length is kept in one byte: 255 still fits, but 256 would be cut to 0.
        if (entry->GetLength() >= 256)
        {
            LogError(Strings::Concat(Text(kTooLongText), key));
            return false;
        }
        buffer->Data()[cursor++] = static_cast<uint8_t>(entry->GetLength());
        total += entry->GetLength();
    }
    // Encoded only after the loop, when all the length bytes are in place.
    S encoded = System::Convert::ToBase64String(buffer);
    // Capacity is the exact final length; the two entries in the example above need 4 + 1 + 3 = 8.
    Ref<System::Text::StringBuilder> text =
        System::Text::StringBuilder::New(encoded->GetLength() + 1 + total);
    text->Append(encoded)->Append(kStringSeparator);
    for (int32_t i = 0; i < count; ++i)
        text->Append(values->Data()[i]);
    try
    {
        PlayerPrefs::SetString(key, text->ToString());
        return true;
    }
    catch (const brenic::ManagedException&)
    {
        return false;
    }
}

PrefsArrays::ArrayOf<S> PrefsArrays::GetStringArray(S key)
{
    if (!PlayerPrefs::HasKey(key))
        return brenic::NewArrayOf<S>(0);
    S text = PlayerPrefs::GetString(key);
    // The shortest buffer, the tag alone, is four Base64 characters.
    const int32_t separator = Strings::IndexOf(text, kStringSeparator);
    // A missing separator gives -1 and is caught by the same test.
    if (separator <= 3)
    {
        LogCorrupt(key);
        return brenic::NewArrayOf<S>(0);
    }
    // Only the part before the separator is Base64; the entries' own text must not reach the
    // decoder.
    ArrayOf<uint8_t> buffer = DecodeStored(key, Strings::Substring(text, 0, separator));
    if (!buffer)
        return brenic::NewArrayOf<S>(0);
    if (buffer->GetLength() == 0 || buffer->Data()[0] != static_cast<uint8_t>(PrefsValueType::StringValues))
    {
        LogError(Strings::Concat(key, Text(kNotStringArrayText)));
        return brenic::NewArrayOf<S>(0);
    }
    ResetCursor();
    // Each byte after the tag is one entry's length, so a three-byte buffer means two entries.
    const int32_t count = buffer->GetLength() - 1;
    ArrayOf<S> values = brenic::NewArrayOf<S>(count);
    // With the separator at 4 and lengths 2 and 1, the entries start at 5 and 7.
    int32_t start = separator + 1;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t length = buffer->Data()[cursor++];
        // Keeps Substring within the text when it was cut short. One entry running past the end
        // discards the whole array, including entries already read.
        if (start + length > text->GetLength())
        {
            LogCorrupt(key);
            return brenic::NewArrayOf<S>(0);
        }
        values->Data()[i] = Strings::Substring(text, start, length);
        start += length;
    }
    return values;
}

PrefsArrays::ArrayOf<S> PrefsArrays::GetStringArray(S key, S defaultValue, int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetStringArray(key) : Filled(defaultValue, defaultSize);
}

// Packs eight flags to a byte behind the tag and a four-byte count. Ten flags take 5 + 17 / 8 = 7
// bytes, and flag 9 is bit 1 of byte 6. The count is needed because two flag bytes alone could
// mean anything from nine to sixteen flags.
bool PrefsArrays::SetBoolArray(S key, ArrayOf<bool> values)
{
    const int32_t count = values->GetLength();
    ArrayOf<uint8_t> buffer = brenic::NewArrayOf<uint8_t>(5 + (count + 7) / 8);
    buffer->Data()[0] = static_cast<uint8_t>(PrefsValueType::BoolValues);
    ResetCursor();
    WriteInt(count, buffer);
    // Only true flags are written; the others rely on a new array starting out as zeros.
    for (int32_t i = 0; i < count; ++i)
        if (values->Data()[i])
            buffer->Data()[5 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    return StoreBytes(key, buffer);
}

PrefsArrays::ArrayOf<bool> PrefsArrays::GetBoolArray(S key)
{
    if (!PlayerPrefs::HasKey(key))
        return brenic::NewArrayOf<bool>(0);
    ArrayOf<uint8_t> buffer = DecodeStored(key, PlayerPrefs::GetString(key));
    if (!buffer)
        return brenic::NewArrayOf<bool>(0);
    const int32_t length = buffer->GetLength();
    if (length == 0)
    {
        LogCorrupt(key);
        return brenic::NewArrayOf<bool>(0);
    }
    if (buffer->Data()[0] != static_cast<uint8_t>(PrefsValueType::BoolValues))
    {
        LogError(Strings::Concat(key, Text(kNotBoolArrayText)));
        return brenic::NewArrayOf<bool>(0);
    }
    // Stays -1 when the buffer is too short for tag and count, which leads to the damage branch
    // below and not to CheckRoom's exception. That branch compares sizes in 64 bits, because
    // adding 7 to a stored count near the int limit would overflow.
    int32_t count = -1;
    if (length >= 5)
    {
        ResetCursor();
        count = ReadInt(buffer);
    }
    // The count must be what the flag bytes hold, so no stored number sizes the array on its own.
    if (count < 0 || static_cast<int64_t>(length) != 5 + (static_cast<int64_t>(count) + 7) / 8)
    {
        LogCorrupt(key);
        return brenic::NewArrayOf<bool>(0);
    }
    ArrayOf<bool> values = brenic::NewArrayOf<bool>(count);
    // Mirrors the packing in SetBoolArray, lowest bit first; the mask drops the higher flags that
    // share the byte.
    for (int32_t i = 0; i < count; ++i)
        values->Data()[i] = (buffer->Data()[5 + i / 8] >> (i % 8)) & 1;
    return values;
}

PrefsArrays::ArrayOf<bool> PrefsArrays::GetBoolArray(S key, bool defaultValue, int32_t defaultSize)
{
    return PlayerPrefs::HasKey(key) ? GetBoolArray(key) : Filled(defaultValue, defaultSize);
}

// Works for all the array kinds because each layout has its tag at byte 0. A single vector,
// rotation or colour reports the float tag it was stored with.
void PrefsArrays::LogStoredType(S key)
{
    if (!PlayerPrefs::HasKey(key))
        return;
    S text = PlayerPrefs::GetString(key);
    // A string array's buffer is the text before its separator.
    const int32_t separator = Strings::IndexOf(text, kStringSeparator);
    if (separator >= 0)
        text = Strings::Substring(text, 0, separator);
    ArrayOf<uint8_t> buffer = DecodeStored(key, text);
    // Undecodable text was already logged by DecodeStored; an empty buffer has no tag to name and
    // is passed over silently.
    if (!buffer || buffer->GetLength() == 0)
        return;
    PE::Debug::Log(Ref<System::Object>(
        Strings::Concat(key, Text(kTypeText + TagName(buffer->Data()[0]) + kClosingText))));
}

// Must run before each series of WriteInt, WriteFloat, ReadInt or ReadFloat calls, which use the
// cursor, byte order and scratch as they find them.
void PrefsArrays::ResetCursor()
{
    const bool little = std::endian::native == std::endian::little;
    // With 0 and 0 the scratch indices in CopyOut run 0, 1, 2, 3; with 3 and 1 they run 3, 2, 1,
    // 0. Stored numbers are thus little-endian on either kind of machine.
    byteOrder1 = little ? 0 : 3;
    byteOrder2 = little ? 0 : 1;
    if (!scratch)
        scratch = brenic::NewArrayOf<uint8_t>(4);
    // Byte 0 is the tag, which callers read and write directly.
    cursor = 1;
}

// Raises before the buffer or cursor is touched. A 25-byte buffer accepts cursors up to 21, where
// the last component starts; a buffer under four bytes gives a negative limit and so fails for any
// cursor.
void PrefsArrays::CheckRoom(ArrayOf<uint8_t> buffer)
{
    if (cursor < 0 || cursor > buffer->GetLength() - 4)
        brenic::RaiseIndexOutOfRangeException();
}

// Puts the lowest byte first: the int 1 is stored as 1, 0, 0, 0 whichever order the machine uses.
void PrefsArrays::CopyOut(uint8_t* destination)
{
    const uint8_t* s = scratch->Data();
    destination[0] = s[byteOrder1];
    destination[1] = s[1 + byteOrder2];
    destination[2] = s[2 - byteOrder2];
    destination[3] = s[3 - byteOrder1];
}

// Inverse of CopyOut, with the same index expressions on the scratch side. Changing one without
// the other would scramble values on reading.
void PrefsArrays::CopyIn(const uint8_t* source)
{
    uint8_t* s = scratch->Data();
    s[byteOrder1] = source[0];
    s[1 + byteOrder2] = source[1];
    s[2 - byteOrder2] = source[2];
    s[3 - byteOrder1] = source[3];
}

void PrefsArrays::WriteInt(int32_t value, ArrayOf<uint8_t> buffer)
{
    CheckRoom(buffer);
    std::memcpy(scratch->Data(), &value, 4);
    CopyOut(buffer->Data() + cursor);
    cursor += 4;
}

// Moves the bit pattern and converts nothing, so a float comes back as it was stored, without
// rounding.
void PrefsArrays::WriteFloat(float value, ArrayOf<uint8_t> buffer)
{
    CheckRoom(buffer);
    std::memcpy(scratch->Data(), &value, 4);
    CopyOut(buffer->Data() + cursor);
    cursor += 4;
}

// Advances the cursor by four just as the writers do, so reads have to follow the order of the
// writes.
int32_t PrefsArrays::ReadInt(ArrayOf<uint8_t> buffer)
{
    CheckRoom(buffer);
    CopyIn(buffer->Data() + cursor);
    cursor += 4;
    int32_t value;
    std::memcpy(&value, scratch->Data(), 4);
    return value;
}

float PrefsArrays::ReadFloat(ArrayOf<uint8_t> buffer)
{
    CheckRoom(buffer);
    CopyIn(buffer->Data() + cursor);
    cursor += 4;
    float value;
    std::memcpy(&value, scratch->Data(), 4);
    return value;
}

// Encoding and writing both sit inside the try, so a managed exception from either becomes false,
// with no log line.
bool PrefsArrays::StoreBytes(S key, ArrayOf<uint8_t> buffer)
{
    try
    {
        PlayerPrefs::SetString(key, System::Convert::ToBase64String(buffer));
        return true;
    }
    catch (const brenic::ManagedException&)
    {
        return false;
    }
}

// Returns null only after logging the key, so callers test for null and give up without logging
// again.
PrefsArrays::ArrayOf<uint8_t> PrefsArrays::DecodeStored(S key, S text)
{
    try
    {
        return System::Convert::FromBase64String(text);
    }
    catch (const brenic::ManagedException& raised)
    {
        // Compares the exact class: other managed exceptions, even ones derived from
        // FormatException, go on to the caller and are not reported as damage.
        if (raised.exception->GetClass() != brenic::ClassOf<System::FormatException>())
            throw;
        LogCorrupt(key);
        return nullptr;
    }
}
} // namespace Marrowtide

// The numeric values double as the first byte of stored buffers, so renumbering them would make
// existing preferences read as the wrong kind.
PLIMO_DESCRIBE_ENUM(PrefsValueType, kMarrowtideImage, "", "PrefsValueType")
{
}

PLIMO_DESCRIBE(PrefsArrays, kMarrowtideImage, "", "PrefsArrays")
{
    d.StaticField("cursor", &PrefsArrays::cursor);
    d.StaticField("byteOrder1", &PrefsArrays::byteOrder1);
    d.StaticField("byteOrder2", &PrefsArrays::byteOrder2);
    d.StaticField("scratch", &PrefsArrays::scratch);
    d.Method("SetBool", &PrefsArrays::SetBool);
    d.Method("SetLong", &PrefsArrays::SetLong);
    d.Method("SetVector3", &PrefsArrays::SetVector3);
    d.Method("SetQuaternion", &PrefsArrays::SetQuaternion);
    d.Method("SetIntArray", &PrefsArrays::SetIntArray);
    d.Method("SetFloatArray", &PrefsArrays::SetFloatArray);
    d.Method("SetStringArray", &PrefsArrays::SetStringArray);
    d.Method("SetBoolArray", &PrefsArrays::SetBoolArray);
    // The cast picks the overload that takes only a key, since the name alone also matches the one
    // with defaults.
    d.Method("GetIntArray",
             static_cast<PrefsArrays::ArrayOf<int32_t> (*)(PrefsArrays::S)>(&PrefsArrays::GetIntArray));
    d.Method("GetStringArray", static_cast<PrefsArrays::ArrayOf<PrefsArrays::S> (*)(PrefsArrays::S)>(
                                   &PrefsArrays::GetStringArray));
    d.Method("LogStoredType", &PrefsArrays::LogStoredType);
}
