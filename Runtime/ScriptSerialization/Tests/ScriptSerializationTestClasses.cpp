#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"

#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <deque>

// Two images keep the engine's types apart from the test scripts. Every description below names
// one of them, so a new type has to be placed on the right side.
const brenic::ImageRecord kSerializationEngineImage = {"PlimoEngine.dll"};
const brenic::ImageRecord kSerializationTestImage = {"ScriptSerializationTests.dll"};

namespace
{
// Engine values live as long as the program: managed wrappers may be collected at any time.
template <typename T>
T* NewPooled()
{
    // One pool for each T, created at the first call. A deque is needed because adding at its end
    // leaves existing elements where they are; a vector could move them and break pointers already
    // handed out.
    static std::deque<T> pool;
    return &pool.emplace_back();
}
} // namespace

// The pool keeps ownership, here and in the three functions below, so the caller must not delete
// the result. Each call gives a new element, so no two objects share a value.
AnimationCurveFloat* NewStandInCurve()
{
    return NewPooled<AnimationCurveFloat>();
}

Gradient* NewStandInGradient()
{
    return NewPooled<Gradient>();
}

RectOffset* NewStandInRectOffset()
{
    return NewPooled<RectOffset>();
}

GUIStyle* NewStandInGUIStyle()
{
    return NewPooled<GUIStyle>();
}

// One list for the whole program, returned by reference. Entries stay until a caller clears them,
// so a test that counts calls has to clear it first.
std::vector<System::Object*>& GetStyleAfterDeserializeCalls()
{
    static std::vector<System::Object*> calls;
    return calls;
}

namespace SerializationTests
{
// All test scripts and tests share this one log. Assigning a fresh CallbackLog resets the counters
// and also the switch that makes the Node constructor throw.
CallbackLog& GetCallbackLog()
{
    static CallbackLog log;
    return log;
}

void Node::Ctor()
{
    // The 7 marks a node that was constructed but never filled. The round-trip fixture expects it
    // where the null node field was given a new instance.
    value = 7;
    // Lets a test see what happens when a script's constructor raises a managed exception in the
    // middle of a transfer.
    if (GetCallbackLog().nodeConstructorThrows)
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "no node");
}

// Storage for the static member, whose address the FieldRules description below passes to
// StaticField.
int32_t FieldRules::s_Static;
} // namespace SerializationTests

namespace
{
// Fields described without this flag are not public, which several descriptions below rely on.
constexpr uint16_t kPublic = brenic::kFieldPublic;
}

PLIMO_DESCRIBE(SerializationStandIn::Object, kSerializationEngineImage, "PlimoEngine", "Object")
{
    d.Field("m_CachedPtr", &SerializationStandIn::Object::m_CachedPtr);
}
PLIMO_DESCRIBE(SerializationStandIn::MonoBehaviour, kSerializationEngineImage, "PlimoEngine", "MonoBehaviour")
{
    d.Field("m_EngineSide", &SerializationStandIn::MonoBehaviour::m_EngineSide, kPublic);
}
// An empty body is still needed: it makes the type known to the runtime although it has no fields
// of its own to describe.
PLIMO_DESCRIBE(SerializationStandIn::ScriptableObject, kSerializationEngineImage, "PlimoEngine", "ScriptableObject") {}
// The managed name differs from the C++ name here and on the next line. It equals the name of the
// native class registered at the end of the file.
PLIMO_DESCRIBE(SerializationStandIn::TestAsset, kSerializationEngineImage, "PlimoEngine", "SerializedTestAsset") {}
PLIMO_DESCRIBE(SerializationStandIn::OtherAsset, kSerializationEngineImage, "PlimoEngine", "SerializedOtherAsset") {}
PLIMO_DESCRIBE_INTERFACE(SerializationStandIn::ISerializationCallbackReceiver, kSerializationEngineImage, "PlimoEngine",
                         "ISerializationCallbackReceiver")
{
    // Classes that implement the interface describe methods under these same two names; see Node
    // and AllRows.
    d.Method("OnBeforeSerialize", &SerializationStandIn::ISerializationCallbackReceiver::OnBeforeSerialize);
    d.Method("OnAfterDeserialize", &SerializationStandIn::ISerializationCallbackReceiver::OnAfterDeserialize);
}
// This and the next type are used only as marks: the first is attached to a field, the second to a
// whole class.
PLIMO_DESCRIBE(SerializationStandIn::SerializeField, kSerializationEngineImage, "PlimoEngine", "SerializeField") {}
PLIMO_DESCRIBE(SerializationStandIn::SerializePrivateVariables, kSerializationEngineImage, "PlimoEngine", "SerializePrivateVariables") {}

PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Vector2, kSerializationEngineImage, "PlimoEngine", "Vector2")
{
    d.Field("x", &SerializationStandIn::Vector2::x, kPublic).Field("y", &SerializationStandIn::Vector2::y, kPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Vector3, kSerializationEngineImage, "PlimoEngine", "Vector3")
{
    d.Field("x", &SerializationStandIn::Vector3::x, kPublic).Field("y", &SerializationStandIn::Vector3::y, kPublic).Field("z", &SerializationStandIn::Vector3::z, kPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Vector4, kSerializationEngineImage, "PlimoEngine", "Vector4")
{
    d.Field("x", &SerializationStandIn::Vector4::x, kPublic).Field("y", &SerializationStandIn::Vector4::y, kPublic);
    d.Field("z", &SerializationStandIn::Vector4::z, kPublic).Field("w", &SerializationStandIn::Vector4::w, kPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Quaternion, kSerializationEngineImage, "PlimoEngine", "Quaternion")
{
    d.Field("x", &SerializationStandIn::Quaternion::x, kPublic).Field("y", &SerializationStandIn::Quaternion::y, kPublic);
    d.Field("z", &SerializationStandIn::Quaternion::z, kPublic).Field("w", &SerializationStandIn::Quaternion::w, kPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Color, kSerializationEngineImage, "PlimoEngine", "Color")
{
    d.Field("r", &SerializationStandIn::Color::r, kPublic).Field("g", &SerializationStandIn::Color::g, kPublic);
    d.Field("b", &SerializationStandIn::Color::b, kPublic).Field("a", &SerializationStandIn::Color::a, kPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Color32, kSerializationEngineImage, "PlimoEngine", "Color32")
{
    d.Field("r", &SerializationStandIn::Color32::r, kPublic).Field("g", &SerializationStandIn::Color32::g, kPublic);
    d.Field("b", &SerializationStandIn::Color32::b, kPublic).Field("a", &SerializationStandIn::Color32::a, kPublic);
}
// Neither field is public, yet the fixture expects all six floats, centre first and then extents.
// Engine value types like this are streamed by their known layout, not by the rules for script
// fields. Rect, LayerMask and PropertyName are described the same way.
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Bounds, kSerializationEngineImage, "PlimoEngine", "Bounds")
{
    d.Field("m_Center", &SerializationStandIn::Bounds::m_Center).Field("m_Extents", &SerializationStandIn::Bounds::m_Extents);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Rect, kSerializationEngineImage, "PlimoEngine", "Rect")
{
    typedef SerializationStandIn::Rect R;
    d.Field("m_XMin", &R::m_XMin).Field("m_YMin", &R::m_YMin);
    d.Field("m_Width", &R::m_Width).Field("m_Height", &R::m_Height);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::Matrix4x4, kSerializationEngineImage, "PlimoEngine", "Matrix4x4")
{
// Takes the managed name and the member from one token, so the two cannot differ: m10 gives the
// name "m10" and Matrix4x4::m10.
#define PLIMO_MATRIX_FIELD(name) d.Field(#name, &SerializationStandIn::Matrix4x4::name, kPublic);
    // Listed column by column, as the cells lie in memory; the round-trip test fills the matrix
    // through a pointer to m00 in that order. The stream, by contrast, goes row by row.
    PLIMO_MATRIX_FIELD(m00) PLIMO_MATRIX_FIELD(m10) PLIMO_MATRIX_FIELD(m20) PLIMO_MATRIX_FIELD(m30)
    PLIMO_MATRIX_FIELD(m01) PLIMO_MATRIX_FIELD(m11) PLIMO_MATRIX_FIELD(m21) PLIMO_MATRIX_FIELD(m31)
    PLIMO_MATRIX_FIELD(m02) PLIMO_MATRIX_FIELD(m12) PLIMO_MATRIX_FIELD(m22) PLIMO_MATRIX_FIELD(m32)
    PLIMO_MATRIX_FIELD(m03) PLIMO_MATRIX_FIELD(m13) PLIMO_MATRIX_FIELD(m23) PLIMO_MATRIX_FIELD(m33)
#undef PLIMO_MATRIX_FIELD
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::LayerMask, kSerializationEngineImage, "PlimoEngine", "LayerMask")
{
    d.Field("m_Mask", &SerializationStandIn::LayerMask::m_Mask);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationStandIn::PropertyName, kSerializationEngineImage, "PlimoEngine", "PropertyName")
{
    d.Field("id", &SerializationStandIn::PropertyName::id);
}
// The only managed field is a pointer to the native curve. The stream holds the curve's contents,
// never the pointer, so m_Ptr must be set before the object is used.
PLIMO_DESCRIBE(SerializationStandIn::AnimationCurve, kSerializationEngineImage, "PlimoEngine", "AnimationCurve")
{
    d.Field("m_Ptr", &SerializationStandIn::AnimationCurve::m_Ptr);
}
PLIMO_DESCRIBE(SerializationStandIn::Gradient, kSerializationEngineImage, "PlimoEngine", "Gradient")
{
    d.Field("m_Ptr", &SerializationStandIn::Gradient::m_Ptr);
}
PLIMO_DESCRIBE(SerializationStandIn::RectOffset, kSerializationEngineImage, "PlimoEngine", "RectOffset")
{
    d.Field("m_Ptr", &SerializationStandIn::RectOffset::m_Ptr);
}
PLIMO_DESCRIBE(SerializationStandIn::GUIStyle, kSerializationEngineImage, "PlimoEngine", "GUIStyle")
{
    d.Field("m_Ptr", &SerializationStandIn::GUIStyle::m_Ptr);
    // Of the four pointer-holding types, only this one also has a method described.
    d.Method("InternalOnAfterDeserialize", &SerializationStandIn::GUIStyle::InternalOnAfterDeserialize);
}

// The enum's underlying type sets its size in the stream: the fixture writes the mood field of
// AllRows as one byte.
PLIMO_DESCRIBE_ENUM(SerializationTests::ByteMood, kSerializationTestImage, "SerializationTests", "ByteMood") {}
PLIMO_DESCRIBE_ENUM(SerializationTests::LongMood, kSerializationTestImage, "SerializationTests", "LongMood") {}

PLIMO_DESCRIBE_VALUE_TYPE(SerializationTests::IntBuffer4, kSerializationTestImage, "SerializationTests", "IntBuffer4")
{
    // Only the first element is described. The other three lie behind it in the same struct,
    // undescribed, yet the fixture expects a count of 4 and all four values.
    d.Field("FixedElementField", &SerializationTests::IntBuffer4::FixedElementField, kPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationTests::Inner, kSerializationTestImage, "SerializationTests", "Inner")
{
    // Nested types need this mark to be written as part of a script. The scripts themselves, such
    // as AllRows, go without it.
    d.Serializable();
    d.Field("a", &SerializationTests::Inner::a, kPublic);
    // The attribute is what tells a fixed buffer from an ordinary struct with a single int.
    // Without it, nothing in this description would point to the elements after the first.
    d.Field("buffer", &SerializationTests::Inner::buffer, kPublic).Attr<System::Runtime::CompilerServices::FixedBufferAttribute>();
}
// Puts a struct inside a struct, so that the buffer's position has to be worked out through two
// levels of nesting.
PLIMO_DESCRIBE_VALUE_TYPE(SerializationTests::Outer, kSerializationTestImage, "SerializationTests", "Outer")
{
    d.Serializable();
    d.Field("f", &SerializationTests::Outer::f, kPublic).Field("inner", &SerializationTests::Outer::inner, kPublic);
}
PLIMO_DESCRIBE_VALUE_TYPE(SerializationTests::Pair, kSerializationTestImage, "SerializationTests", "Pair")
{
    d.Serializable();
    d.Field("a", &SerializationTests::Pair::a, kPublic).Field("b", &SerializationTests::Pair::b, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Node, kSerializationTestImage, "SerializationTests", "Node")
{
    d.Serializable();
    // Being a receiver makes each node count in the callback log, also when it sits in a field or
    // an array of another script. That is why the round trip expects three calls and not one.
    d.Implements<SerializationStandIn::ISerializationCallbackReceiver>();
    d.Method("OnBeforeSerialize", &SerializationTests::Node::OnBeforeSerialize);
    d.Method("OnAfterDeserialize", &SerializationTests::Node::OnAfterDeserialize);
    d.Field("value", &SerializationTests::Node::value, kPublic).Field("label", &SerializationTests::Node::label, kPublic);
}

// The order of these fields is the order of the stream. AllRowsFixture writes its values in the
// same sequence, so a field added, removed or moved here needs the same change there and, if it is
// to hold a value, in MakeAllRows.
PLIMO_DESCRIBE(SerializationTests::AllRows, kSerializationTestImage, "SerializationTests", "AllRows")
{
    typedef SerializationTests::AllRows C;
    d.Implements<SerializationStandIn::ISerializationCallbackReceiver>();
    d.Method("OnBeforeSerialize", &C::OnBeforeSerialize);
    d.Method("OnAfterDeserialize", &C::OnAfterDeserialize);
    d.Field("i32", &C::i32, kPublic).Field("flag", &C::flag, kPublic).Field("single", &C::single, kPublic);
    d.Field("text", &C::text, kPublic).Field("v3", &C::v3, kPublic).Field("v2", &C::v2, kPublic);
    d.Field("rotation", &C::rotation, kPublic).Field("color", &C::color, kPublic);
    d.Field("bounds", &C::bounds, kPublic).Field("byteValue", &C::byteValue, kPublic);
    d.Field("i16", &C::i16, kPublic).Field("i64", &C::i64, kPublic).Field("character", &C::character, kPublic);
    d.Field("v4", &C::v4, kPublic).Field("rect", &C::rect, kPublic).Field("matrix", &C::matrix, kPublic);
    d.Field("color32", &C::color32, kPublic).Field("mask", &C::mask, kPublic);
    d.Field("property", &C::property, kPublic).Field("curve", &C::curve, kPublic);
    d.Field("gradient", &C::gradient, kPublic).Field("offset", &C::offset, kPublic);
    d.Field("i8", &C::i8, kPublic).Field("u16", &C::u16, kPublic).Field("u32", &C::u32, kPublic);
    d.Field("u64", &C::u64, kPublic).Field("real", &C::real, kPublic).Field("mood", &C::mood, kPublic);
    d.Field("ints", &C::ints, kPublic).Field("flags", &C::flags, kPublic).Field("shorts", &C::shorts, kPublic);
    d.Field("chars", &C::chars, kPublic).Field("reals", &C::reals, kPublic).Field("points", &C::points, kPublic);
    d.Field("matrices", &C::matrices, kPublic).Field("colors32", &C::colors32, kPublic);
    d.Field("properties", &C::properties, kPublic).Field("texts", &C::texts, kPublic);
    d.Field("curves", &C::curves, kPublic).Field("intList", &C::intList, kPublic);
    d.Field("pointList", &C::pointList, kPublic).Field("textList", &C::textList, kPublic);
    // One nested class in its three forms: alone, in an array and in a list. Null is handled
    // differently by form: a write puts a new instance in the single field but leaves the list
    // null.
    d.Field("node", &C::node, kPublic).Field("nodes", &C::nodes, kPublic).Field("nodeList", &C::nodeList, kPublic);
    d.Field("pair", &C::pair, kPublic).Field("pairs", &C::pairs, kPublic).Field("outer", &C::outer, kPublic);
    d.Field("asset", &C::asset, kPublic).Field("assets", &C::assets, kPublic);
}

// Each class describes only the fields it declares, so baseValue appears here and is not repeated
// for DerivedScript.
PLIMO_DESCRIBE(SerializationTests::BaseScript, kSerializationTestImage, "SerializationTests", "BaseScript")
{
    d.Field("baseValue", &SerializationTests::BaseScript::baseValue, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::DerivedScript, kSerializationTestImage, "SerializationTests", "DerivedScript")
{
    d.Field("ownValue", &SerializationTests::DerivedScript::ownValue, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Callback, kSerializationTestImage, "SerializationTests", "Callback") {}
PLIMO_DESCRIBE_INTERFACE(SerializationTests::IRunner, kSerializationTestImage, "SerializationTests", "IRunner")
{
    d.Method("Run", &SerializationTests::IRunner::Run);
}
// Marked serializable, while PlainPart below is not. FieldRules has a field of each, so the two
// can be told apart by the mark.
PLIMO_DESCRIBE(SerializationTests::AbstractPart, kSerializationTestImage, "SerializationTests", "AbstractPart")
{
    d.Serializable();
    d.Field("x", &SerializationTests::AbstractPart::x, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::PlainPart, kSerializationTestImage, "SerializationTests", "PlainPart")
{
    d.Field("x", &SerializationTests::PlainPart::x, kPublic);
}
// A collection of cases for deciding which fields are serialized. Neighbouring fields differ in a
// flag, an attribute, a name or a type, so a change to one line changes which rule is being
// tested.
PLIMO_DESCRIBE(SerializationTests::FieldRules, kSerializationTestImage, "SerializationTests", "FieldRules")
{
    typedef SerializationTests::FieldRules C;
    d.Field("publicValue", &C::publicValue, kPublic);
    d.Field("privateValue", &C::privateValue);
    // Not public either, like privateValue above, but with the attribute; the pair shows what the
    // attribute alone changes.
    d.Field("markedPrivate", &C::markedPrivate).Attr<SerializationStandIn::SerializeField>();
    // Public like the first field, with one extra flag on each of these two lines, so the flag is
    // the only difference.
    d.Field("notSerialized", &C::notSerialized, kPublic | brenic::kFieldNotSerialized);
    d.Field("readOnly", &C::readOnly, kPublic | brenic::kFieldInitOnly);
    // The managed name contains a dot, which a C++ member cannot, so here the two names have to
    // differ.
    d.Field("a.dotted", &C::dotted, kPublic);
    d.Field("callback", &C::callback, kPublic).Field("table", &C::table, kPublic);
    d.Field("runner", &C::runner, kPublic).Field("abstractPart", &C::abstractPart, kPublic);
    d.Field("plainPart", &C::plainPart, kPublic).Field("self", &C::self, kPublic);
    d.Field("longMood", &C::longMood, kPublic).Field("listOfArrays", &C::listOfArrays, kPublic);
    d.Field("arrayOfArrays", &C::arrayOfArrays, kPublic);
    // A fixed buffer directly in a script, where Inner has one inside a nested struct.
    d.Field("topBuffer", &C::topBuffer, kPublic).Attr<System::Runtime::CompilerServices::FixedBufferAttribute>();
    // Static fields take their own call, as the pointer is a plain address and not a pointer to
    // member.
    d.StaticField("s_Static", &C::s_Static, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::SelfReference, kSerializationTestImage, "SerializationTests", "SelfReference")
{
    d.Field("next", &SerializationTests::SelfReference::next, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::PrivateVariables, kSerializationTestImage, "SerializationTests", "PrivateVariables")
{
    // The mark is on the class, not on the field, so privateValue is described without a public
    // flag or an attribute of its own.
    d.ClassAttr<SerializationStandIn::SerializePrivateVariables>();
    d.Field("privateValue", &SerializationTests::PrivateVariables::privateValue);
}
PLIMO_DESCRIBE(SerializationTests::CycleA, kSerializationTestImage, "SerializationTests", "CycleA")
{
    d.Serializable();
    d.Field("b", &SerializationTests::CycleA::b, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::CycleB, kSerializationTestImage, "SerializationTests", "CycleB")
{
    d.Serializable();
    d.Field("a", &SerializationTests::CycleB::a, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::CycleScript, kSerializationTestImage, "SerializationTests", "CycleScript")
{
    d.Field("start", &SerializationTests::CycleScript::start, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::NumbersPart, kSerializationTestImage, "SerializationTests", "NumbersPart")
{
    // With this mark, the empty command list the remap test expects for NumbersOnly comes from the
    // part holding only numbers, not from the part being left out as unserializable.
    d.Serializable();
    d.Field("x", &SerializationTests::NumbersPart::x, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::NumbersOnly, kSerializationTestImage, "SerializationTests", "NumbersOnly")
{
    d.Field("a", &SerializationTests::NumbersOnly::a, kPublic).Field("b", &SerializationTests::NumbersOnly::b, kPublic);
    d.Field("part", &SerializationTests::NumbersOnly::part, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::TwoBools, kSerializationTestImage, "SerializationTests", "TwoBools")
{
    d.Field("first", &SerializationTests::TwoBools::first, kPublic).Field("second", &SerializationTests::TwoBools::second, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Scalars, kSerializationTestImage, "SerializationTests", "Scalars")
{
    d.Field("i32", &SerializationTests::Scalars::i32, kPublic).Field("color32", &SerializationTests::Scalars::color32, kPublic);
    d.Field("i64", &SerializationTests::Scalars::i64, kPublic).Field("text", &SerializationTests::Scalars::text, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Arrays, kSerializationTestImage, "SerializationTests", "Arrays")
{
    d.Field("ints", &SerializationTests::Arrays::ints, kPublic).Field("intList", &SerializationTests::Arrays::intList, kPublic);
    d.Field("shorts", &SerializationTests::Arrays::shorts, kPublic).Field("chars", &SerializationTests::Arrays::chars, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Styles, kSerializationTestImage, "SerializationTests", "Styles")
{
    // The order style, unset, styles, styleList is the order in which the remap test expects the
    // references to be visited. The fields before and after enclose them, so a style that took too
    // many or too few bytes would show in the last field.
    d.Field("before", &SerializationTests::Styles::before, kPublic)
        .Field("style", &SerializationTests::Styles::style, kPublic)
        .Field("unset", &SerializationTests::Styles::unset, kPublic)
        .Field("styles", &SerializationTests::Styles::styles, kPublic)
        .Field("styleList", &SerializationTests::Styles::styleList, kPublic)
        .Field("after", &SerializationTests::Styles::after, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Wrapped, kSerializationTestImage, "SerializationTests", "Wrapped")
{
    d.Field("curve", &SerializationTests::Wrapped::curve, kPublic).Field("node", &SerializationTests::Wrapped::node, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::References, kSerializationTestImage, "SerializationTests", "References")
{
    // asset comes before assets: the remap test expects the single reference's ID first and the
    // array's elements after it.
    d.Field("asset", &SerializationTests::References::asset, kPublic).Field("assets", &SerializationTests::References::assets, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Buffered, kSerializationTestImage, "SerializationTests", "Buffered")
{
    // The remap test counts the commands built for this class, so another field here may change
    // the expected number.
    d.Field("inner", &SerializationTests::Buffered::inner, kPublic).Field("after", &SerializationTests::Buffered::after, kPublic);
}
PLIMO_DESCRIBE(SerializationTests::Wide, kSerializationTestImage, "SerializationTests", "Wide")
{
// Joins the number to both names: PLIMO_WIDE_FIELD(3) describes "v3" with the member v3. The
// numbers run from 0 to 19, which gives twenty fields before samples.
#define PLIMO_WIDE_FIELD(n) d.Field("v" #n, &SerializationTests::Wide::v##n, kPublic);
    PLIMO_WIDE_FIELD(0) PLIMO_WIDE_FIELD(1) PLIMO_WIDE_FIELD(2) PLIMO_WIDE_FIELD(3) PLIMO_WIDE_FIELD(4)
    PLIMO_WIDE_FIELD(5) PLIMO_WIDE_FIELD(6) PLIMO_WIDE_FIELD(7) PLIMO_WIDE_FIELD(8) PLIMO_WIDE_FIELD(9)
    PLIMO_WIDE_FIELD(10) PLIMO_WIDE_FIELD(11) PLIMO_WIDE_FIELD(12) PLIMO_WIDE_FIELD(13) PLIMO_WIDE_FIELD(14)
    PLIMO_WIDE_FIELD(15) PLIMO_WIDE_FIELD(16) PLIMO_WIDE_FIELD(17) PLIMO_WIDE_FIELD(18) PLIMO_WIDE_FIELD(19)
#undef PLIMO_WIDE_FIELD
    d.Field("samples", &SerializationTests::Wide::samples, kPublic);
}

PLIMO_REGISTER_CLASS(SerializedTestAsset, 900330);
PLIMO_REGISTER_CLASS(SerializedOtherAsset, 900331);
