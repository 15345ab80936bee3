/*
 * Lays out managed types as C++ classes, so that tests can touch fields directly while the
 * serializer finds the same fields through scripting. Types in SerializationStandIn play the
 * engine side; those in SerializationTests derive from or hold them and give each test a known set
 * of fields. Wrapper constructors take engine values from the NewStandIn functions, and callbacks
 * report into one shared CallbackLog or style list. Field order is part of what byte-level tests
 * compare, so adding or moving a field changes the expected data.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ObjectModel.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cstdint>
#include <vector>

// What the script serialization tests run on: a stand-in of the engine API image "PlimoEngine.dll" with
// the value types, wrapped engine values, attributes and base classes the serializer looks up by name,
// the test image "ScriptSerializationTests.dll" with script classes, and engine objects to reference.

extern const brenic::ImageRecord kSerializationEngineImage;
extern const brenic::ImageRecord kSerializationTestImage;

template <typename E>
using ManagedArray = brenic::Ref<brenic::Array<E>>;
template <typename E>
using ManagedList = brenic::Ref<System::Collections::Generic::List<E>>;
typedef brenic::Ref<System::String> ManagedString;

// A zero-filled managed array of E.
template <typename E>
ManagedArray<E> NewTestArray(int32_t length)
{
    // NewArray takes the element class at run time, and FromObject puts the element type back on
    // the result. For reference elements zero-filled means null: NewTestArray of two Node
    // references holds two nulls, not two nodes.
    return ManagedArray<E>::FromObject(brenic::NewArray(brenic::ClassOf<E>(), length));
}

// The engine values behind the stand-in wrappers, freed when the test program ends.
AnimationCurveFloat* NewStandInCurve();
// These names mean the engine types at global scope. Inside SerializationStandIn the same names
// mean the managed wrappers, which is why the functions are declared out here.
Gradient* NewStandInGradient();
RectOffset* NewStandInRectOffset();
GUIStyle* NewStandInGUIStyle();
// The styles whose InternalOnAfterDeserialize ran, in call order; cleared by the cases that read it.
std::vector<System::Object*>& GetStyleAfterDeserializeCalls();

namespace SerializationStandIn
{
class Object : public System::Object
{
    PLIMO_CLASS(Object, System::Object)
public:
    void* m_CachedPtr;
};

class MonoBehaviour : public Object
{
    PLIMO_CLASS(MonoBehaviour, Object)
public:
    int32_t m_EngineSide; // never walked
};

class ScriptableObject : public Object
{
    PLIMO_CLASS(ScriptableObject, Object)
};

class TestAsset : public Object
{
    PLIMO_CLASS(TestAsset, Object)
};

// Same shape as TestAsset but unrelated to it, so a reference can point to an engine object class
// that a TestAsset field does not accept.
class OtherAsset : public Object
{
    PLIMO_CLASS(OtherAsset, Object)
};

class ISerializationCallbackReceiver
{
    PLIMO_INTERFACE(ISerializationCallbackReceiver)
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

class SerializeField : public System::Attribute
{
    PLIMO_CLASS(SerializeField, System::Attribute)
};

class SerializePrivateVariables : public System::Attribute
{
    PLIMO_CLASS(SerializePrivateVariables, System::Attribute)
};

struct Vector2
{
    PLIMO_VALUE_TYPE(Vector2)
public:
    float x, y;
};
struct Vector3
{
    PLIMO_VALUE_TYPE(Vector3)
public:
    float x, y, z;
};
struct Vector4
{
    PLIMO_VALUE_TYPE(Vector4)
public:
    float x, y, z, w;
};
struct Quaternion
{
    PLIMO_VALUE_TYPE(Quaternion)
public:
    float x, y, z, w;
};
struct Color
{
    PLIMO_VALUE_TYPE(Color)
public:
    float r, g, b, a;
};
struct Color32
{
    PLIMO_VALUE_TYPE(Color32)
public:
    uint8_t r, g, b, a;
};
struct Bounds
{
    PLIMO_VALUE_TYPE(Bounds)
public:
    // Two nested structs instead of six floats, so reaching the numbers takes one more level than
    // in Rect.
    Vector3 m_Center;
    Vector3 m_Extents;
};
struct Rect
{
    PLIMO_VALUE_TYPE(Rect)
public:
    float m_XMin, m_YMin, m_Width, m_Height;
};
// Column by column: m00, m10, m20, m30, m01, ...
struct Matrix4x4
{
    PLIMO_VALUE_TYPE(Matrix4x4)
public:
    // The element in row r and column c is the float at index c * 4 + r: m21 is at 1 * 4 + 2 = 6.
    // Reordering the names would transpose or scramble the matrix.
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
};
struct LayerMask
{
    PLIMO_VALUE_TYPE(LayerMask)
public:
    int32_t m_Mask;
};
struct PropertyName
{
    PLIMO_VALUE_TYPE(PropertyName)
public:
    int32_t id;
};

// Wrappers of engine values: the value's address in the first field.
class AnimationCurve : public System::Object
{
    PLIMO_CLASS(AnimationCurve, System::Object)
public:
    void Ctor() { m_Ptr = NewStandInCurve(); }
    // Untyped, so code that needs the engine value must cast to the right engine type. It is set
    // by Ctor; an instance whose constructor has not run has no engine value behind it.
    void* m_Ptr;
};
class Gradient : public System::Object
{
    PLIMO_CLASS(Gradient, System::Object)
public:
    void Ctor() { m_Ptr = NewStandInGradient(); }
    void* m_Ptr;
};
class RectOffset : public System::Object
{
    PLIMO_CLASS(RectOffset, System::Object)
public:
    void Ctor() { m_Ptr = NewStandInRectOffset(); }
    void* m_Ptr;
};
class GUIStyle : public System::Object
{
    PLIMO_CLASS(GUIStyle, System::Object)
public:
    void Ctor() { m_Ptr = NewStandInGUIStyle(); }
    // Stores which wrapper was called, not just a count, so a test can check both identity and
    // order.
    void InternalOnAfterDeserialize() { GetStyleAfterDeserializeCalls().push_back(this); }
    void* m_Ptr;
};
} // namespace SerializationStandIn

namespace SerializationTests
{
namespace S = SerializationStandIn;

enum class ByteMood : uint8_t
{
    Calm,
    // Above 127 on purpose of range: 200 fits the unsigned byte, but the same byte taken as signed
    // would read as -56.
    Angry = 200,
};
// The underlying type is 64 bits wide, so a value of this enum cannot in general be carried in an
// int32_t.
enum class LongMood : int64_t
{
    Calm,
};

// The element storage of a fixed-size buffer of four 32-bit integers.
struct IntBuffer4
{
    PLIMO_VALUE_TYPE(IntBuffer4)
public:
    // Element 0 of the buffer. Elements 1 to 3 follow directly in more, so element 2 is more[1]
    // and the whole buffer spans 16 bytes.
    int32_t FixedElementField;
    int32_t more[3];
};

// Puts the buffer behind an ordinary field: a takes 4 bytes and the buffer 16, so a walk that took
// only FixedElementField would lose 12 bytes.
struct Inner
{
    PLIMO_VALUE_TYPE(Inner)
public:
    int32_t a;
    IntBuffer4 buffer;
};

// One level deeper again: from AllRows the buffer is reached through outer, inner and buffer.
struct Outer
{
    PLIMO_VALUE_TYPE(Outer)
public:
    float f;
    Inner inner;
};

struct Pair
{
    PLIMO_VALUE_TYPE(Pair)
public:
    int32_t a;
    float b;
};

// How often the callbacks ran and what the constructor does (plain native state).
struct CallbackLog
{
    int before = 0;
    int after = 0;
    // The order in which callbacks and field values were seen, for the ordering cases.
    int lastValueAtAfter = 0;
    bool nodeConstructorThrows = false;
};
// One log serves Node and AllRows alike, so the counts for a script that holds nodes are the sum
// over the script and those nodes.
CallbackLog& GetCallbackLog();

// A plain managed object, not an S::Object, so it has no engine object behind it and its data
// belongs to the script that holds it.
class Node : public System::Object, public S::ISerializationCallbackReceiver
{
    PLIMO_CLASS(Node, System::Object)
public:
    void Ctor();
    void OnBeforeSerialize() override { ++GetCallbackLog().before; }
    void OnAfterDeserialize() override
    {
        ++GetCallbackLog().after;
        // Shows whether the field was filled before the callback ran. If 7 is read into a node
        // that started at 0, 7 here means the field came first and 0 means the callback did. With
        // several nodes only the last one called is kept.
        GetCallbackLog().lastValueAtAfter = value;
    }
    int32_t value;
    ManagedString label;
};

// One script with scalars, engine value types, wrappers, arrays, lists, nested objects and asset
// references side by side. Small fields stand in front of wider ones, such as flag before single
// and byteValue before i16 and i64, so mistakes in padding shift what follows.
class AllRows : public S::MonoBehaviour, public S::ISerializationCallbackReceiver
{
    PLIMO_CLASS(AllRows, S::MonoBehaviour)
public:
    void OnBeforeSerialize() override { ++GetCallbackLog().before; }
    void OnAfterDeserialize() override { ++GetCallbackLog().after; }

    int32_t i32;
    bool flag;
    float single;
    ManagedString text;
    S::Vector3 v3;
    S::Vector2 v2;
    S::Quaternion rotation;
    S::Color color;
    S::Bounds bounds;
    uint8_t byteValue;
    int16_t i16;
    int64_t i64;
    char16_t character;
    S::Vector4 v4;
    S::Rect rect;
    S::Matrix4x4 matrix;
    S::Color32 color32;
    S::LayerMask mask;
    S::PropertyName property;
    brenic::Ref<S::AnimationCurve> curve;
    brenic::Ref<S::Gradient> gradient;
    brenic::Ref<S::RectOffset> offset;
    int8_t i8;
    uint16_t u16;
    uint32_t u32;
    uint64_t u64;
    double real;
    ByteMood mood;

    ManagedArray<int32_t> ints;
    ManagedArray<bool> flags;
    ManagedArray<int16_t> shorts;
    ManagedArray<char16_t> chars;
    ManagedArray<double> reals;
    ManagedArray<S::Vector3> points;
    ManagedArray<S::Matrix4x4> matrices;
    ManagedArray<S::Color32> colors32;
    ManagedArray<S::PropertyName> properties;
    ManagedArray<ManagedString> texts;
    ManagedArray<brenic::Ref<S::AnimationCurve>> curves;
    ManagedList<int32_t> intList;
    ManagedList<S::Vector3> pointList;
    ManagedList<ManagedString> textList;

    // Node and Pair hold their data in the script, as an object and as a struct; asset refers to
    // an engine object. An empty slot in nodes is a null reference, while a slot in pairs is
    // always a Pair.
    brenic::Ref<Node> node;
    ManagedArray<brenic::Ref<Node>> nodes;
    ManagedList<brenic::Ref<Node>> nodeList;
    Pair pair;
    ManagedArray<Pair> pairs;
    Outer outer;
    brenic::Ref<S::TestAsset> asset;
    ManagedArray<brenic::Ref<S::TestAsset>> assets;
};

class BaseScript : public S::MonoBehaviour
{
    PLIMO_CLASS(BaseScript, S::MonoBehaviour)
public:
    int32_t baseValue;
};

// Its two values are declared in two classes, so a walk of only the fields DerivedScript itself
// declares would miss baseValue.
class DerivedScript : public BaseScript
{
    PLIMO_CLASS(DerivedScript, BaseScript)
public:
    int32_t ownValue;
};

class Callback : public System::MulticastDelegate
{
    PLIMO_CLASS(Callback, System::MulticastDelegate)
};

class IRunner
{
    PLIMO_INTERFACE(IRunner)
public:
    virtual void Run() = 0;
};

// Has the same field as PlainPart, but the pure virtual Work means no instance of exactly this
// type can exist, so a reader could not create one to fill a field of this type.
class AbstractPart : public System::Object
{
    PLIMO_CLASS(AbstractPart, System::Object)
public:
    virtual void Work() = 0;
    int32_t x;
};

class PlainPart : public System::Object
{
    PLIMO_CLASS(PlainPart, System::Object)
public:
    int32_t x;
};

// Collects fields that differ in one trait each, to test which of them the serializer takes.
// Managed access and attributes do not show in these declarations: privateValue and markedPrivate
// are both plain public integers here.
class FieldRules : public S::MonoBehaviour
{
    PLIMO_CLASS(FieldRules, S::MonoBehaviour)
public:
    int32_t publicValue;
    int32_t privateValue;
    int32_t markedPrivate;
    int32_t notSerialized;
    int32_t readOnly;
    int32_t dotted;
    brenic::Ref<Callback> callback;
    brenic::Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> table;
    brenic::Ref<IRunner> runner;
    brenic::Ref<AbstractPart> abstractPart;
    brenic::Ref<PlainPart> plainPart;
    // The type refers to itself, but it is an S::Object, so this is a reference to another engine
    // object and not nested data.
    brenic::Ref<FieldRules> self;
    LongMood longMood;
    // A collection inside a collection, once with a list outside and once with an array outside.
    ManagedList<ManagedArray<int32_t>> listOfArrays;
    ManagedArray<ManagedArray<int32_t>> arrayOfArrays;
    IntBuffer4 topBuffer;
    // One value for the class and not one per instance, so it is no part of an instance's data.
    static int32_t s_Static;
};

class SelfReference : public S::TestAsset
{
    PLIMO_CLASS(SelfReference, S::TestAsset)
public:
    brenic::Ref<SelfReference> next;
};

class PrivateVariables : public S::MonoBehaviour
{
    PLIMO_CLASS(PrivateVariables, S::MonoBehaviour)
public:
    int32_t privateValue;
};

// CycleA and CycleB name each other, so one has to be declared ahead. Both are plain objects, and
// following field types from CycleScript gives start, b, a, b and so on without end, so a walk by
// type needs a limit of its own.
class CycleB;
class CycleA : public System::Object
{
    PLIMO_CLASS(CycleA, System::Object)
public:
    brenic::Ref<CycleB> b;
};
class CycleB : public System::Object
{
    PLIMO_CLASS(CycleB, System::Object)
public:
    brenic::Ref<CycleA> a;
};
class CycleScript : public S::MonoBehaviour
{
    PLIMO_CLASS(CycleScript, S::MonoBehaviour)
public:
    brenic::Ref<CycleA> start;
};

class NumbersPart : public System::Object
{
    PLIMO_CLASS(NumbersPart, System::Object)
public:
    int32_t x;
};
// Neither this class nor NumbersPart has a string, an array or an engine reference, so no part of
// the data has a varying length.
class NumbersOnly : public S::MonoBehaviour
{
    PLIMO_CLASS(NumbersOnly, S::MonoBehaviour)
public:
    int32_t a;
    float b;
    brenic::Ref<NumbersPart> part;
};

// Small shapes for the byte-level cases.
class TwoBools : public S::MonoBehaviour
{
    PLIMO_CLASS(TwoBools, S::MonoBehaviour)
public:
    // Two one-byte fields in a row show whether padding follows each of them or only the pair.
    bool first;
    bool second;
};

class Scalars : public S::MonoBehaviour
{
    PLIMO_CLASS(Scalars, S::MonoBehaviour)
public:
    int32_t i32;
    S::Color32 color32;
    int64_t i64;
    ManagedString text;
};

class Arrays : public S::MonoBehaviour
{
    PLIMO_CLASS(Arrays, S::MonoBehaviour)
public:
    // The element widths differ: four ints end on a four-byte boundary, while three shorts take 6
    // bytes and end 2 short of one. ints and intList hold the same elements in two kinds of
    // container.
    ManagedArray<int32_t> ints;
    ManagedList<int32_t> intList;
    ManagedArray<int16_t> shorts;
    ManagedArray<char16_t> chars;
};

class Wrapped : public S::MonoBehaviour
{
    PLIMO_CLASS(Wrapped, S::MonoBehaviour)
public:
    brenic::Ref<S::AnimationCurve> curve;
    brenic::Ref<Node> node;
};

class Styles : public S::MonoBehaviour
{
    PLIMO_CLASS(Styles, S::MonoBehaviour)
public:
    // before and after bracket the styles. If a style were read with the wrong length, after would
    // come out wrong even when the style itself looked right.
    int32_t before;
    brenic::Ref<S::GUIStyle> style;
    brenic::Ref<S::GUIStyle> unset;
    ManagedArray<brenic::Ref<S::GUIStyle>> styles;
    ManagedList<brenic::Ref<S::GUIStyle>> styleList;
    int32_t after;
};

class References : public S::MonoBehaviour
{
    PLIMO_CLASS(References, S::MonoBehaviour)
public:
    brenic::Ref<S::TestAsset> asset;
    ManagedArray<brenic::Ref<S::TestAsset>> assets;
};

class Buffered : public S::MonoBehaviour
{
    PLIMO_CLASS(Buffered, S::MonoBehaviour)
public:
    // The field behind it gives away a buffer that was transferred with the wrong number of
    // elements.
    Inner inner;
    int32_t after;
};

// The benchmark's shape: twenty integers and an array of floats.
class Wide : public S::MonoBehaviour
{
    PLIMO_CLASS(Wide, S::MonoBehaviour)
public:
    int32_t v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19;
    ManagedArray<float> samples;
};
} // namespace SerializationTests

// An enum body has no room for a macro line like the ones in the structs, so the enums are
// declared to the runtime out here, by their full names.
PLIMO_DECLARE_ENUM(SerializationTests::ByteMood)
PLIMO_DECLARE_ENUM(SerializationTests::LongMood)

// Engine objects behind the stand-in reference classes.
class SerializedTestAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(SerializedTestAsset, EditorExtension)
public:
    SerializedTestAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

// Adds no data to its base and differs from SerializedTestAsset by class alone, so only a type
// check can tell the two apart.
class SerializedOtherAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(SerializedOtherAsset, EditorExtension)
public:
    SerializedOtherAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};
