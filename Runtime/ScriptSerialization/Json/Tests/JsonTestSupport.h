/*
 * Declares the shared test data for the JSON back ends and a scope guard for reference lookups. A
 * sample describes itself through one Transfer template, which hands its members one by one to
 * whichever back end is passed in, and nested children do the same through their own template. The
 * guard works apart from the sample: it sets the mapping that reference transfers consult and
 * clears it when the scope ends.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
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
#include "Runtime/Core/Strings/StringArray.h"
#include "Runtime/Core/Utilities/BitField.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <cstdint>
#include <vector>

// A nested record, transferred through its own Transfer function.
struct JsonSampleChild
{
    int32_t id = 0;
    core::string name;

    static const char* GetTypeString() { return "JsonSampleChild"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The strings become the JSON keys and the order of the calls becomes the order of the
        // keys.
        transfer.Transfer(id, "id");
        transfer.Transfer(name, "name");
    }
};

// One field of every kind the JSON back ends carry.
struct JsonSample
{
    bool flag = false;
    // Same C++ type as the byte below; only the flag passed in Transfer makes it a boolean in the
    // text.
    uint8_t checkBox = 0;
    uint8_t byte = 0;
    int8_t signedByte = 0;
    int16_t shortValue = 0;
    uint16_t unsignedShort = 0;
    int32_t intValue = 0;
    uint32_t unsignedInt = 0;
    int64_t longValue = 0;
    uint64_t unsignedLong = 0;
    // Shares its type with longValue and differs only by the hexadecimal flag in Transfer.
    int64_t hexLong = 0;
    uint64_t hexUnsignedLong = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    core::string text;
    Vector2f vector2 = Vector2f(0, 0);
    Vector3f vector3 = Vector3f(0, 0, 0);
    Vector4f vector4 = Vector4f(0, 0, 0, 0);
    // Starts as the identity rotation, so w is 1 rather than 0.
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    ColorRGBA color = ColorRGBA(0, 0, 0, 0);
    ColorRGBA8 color32 = ColorRGBA8(0, 0, 0, 0);
    Rectf rect = Rectf(0, 0, 0, 0);
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Has no initialiser here; the constructor zeroes it.
    Matrix4x4f matrix;
    BitField mask;
    AnimationCurve<float> curve;
    Gradient gradient;
    RectOffset offset;
    GUIStyle style;
    // An instance ID held as a plain integer. Nothing in the type marks it as a reference.
    int32_t reference = 0;
    JsonSampleChild child;
    dynamic_array<int32_t> numbers;
    dynamic_array<uint8_t> checkBoxes;
    dynamic_array<Vector3f> points;
    StringArray names;
    std::vector<JsonSampleChild> children;
    std::vector<Gradient> gradients;

    JsonSample();

    static const char* GetTypeString() { return "JsonSample"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // A new member needs a line here as well as a declaration, or the back ends never see it.
        // Names must stay distinct, since the writer does not merge equal keys but writes both.
        transfer.Transfer(flag, "flag");
        transfer.Transfer(checkBox, "checkBox", kMetaShowAsCheckBox);
        transfer.Transfer(byte, "byte");
        transfer.Transfer(signedByte, "signedByte");
        transfer.Transfer(shortValue, "shortValue");
        transfer.Transfer(unsignedShort, "unsignedShort");
        transfer.Transfer(intValue, "intValue");
        transfer.Transfer(unsignedInt, "unsignedInt");
        transfer.Transfer(longValue, "longValue");
        transfer.Transfer(unsignedLong, "unsignedLong");
        // The flag belongs to this one call, so the fields that follow are again written as plain
        // numbers.
        transfer.Transfer(hexLong, "hexLong", kMetaHexInteger);
        transfer.Transfer(hexUnsignedLong, "hexUnsignedLong", kMetaHexInteger);
        transfer.Transfer(floatValue, "floatValue");
        transfer.Transfer(doubleValue, "doubleValue");
        transfer.Transfer(text, "text");
        transfer.Transfer(vector2, "vector2");
        transfer.Transfer(vector3, "vector3");
        transfer.Transfer(vector4, "vector4");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(color, "color");
        transfer.Transfer(color32, "color32");
        transfer.Transfer(rect, "rect");
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(matrix, "matrix");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(style, "style");
        // Must not go through plain Transfer: as an int32_t it would be written as a bare number
        // instead of an object with file and path IDs.
        transfer.TransferObjectReference(reference, "reference");
        transfer.Transfer(child, "child");
        transfer.TransferArray(numbers, "numbers");
        // The flag given for the array reaches its elements, so 1, 0, 1 is written as true, false,
        // true.
        transfer.TransferArray(checkBoxes, "checkBoxes", kMetaShowAsCheckBox);
        transfer.TransferArray(points, "points");
        transfer.TransferArray(names, "names");
        transfer.TransferArray(children, "children");
        transfer.TransferArray(gradients, "gradients");
    }
};

// A sample whose every field differs from the default.
JsonSample MakeJsonSample();

// Installs a reference mapping for one test.
struct ReferenceMappingGuard
{
    // Hands over the address of the caller's mapping, so declare the mapping before the guard;
    // locals are destroyed in reverse order and the mapping then outlives its use.
    explicit ReferenceMappingGuard(const PersistentReferenceMapping& mapping) { SetPersistentReferenceMapping(&mapping); }
    // Resets to null and not to an earlier mapping, so use one guard at a time.
    ~ReferenceMappingGuard() { SetPersistentReferenceMapping(nullptr); }
};
