/*
 * Supplies the out-of-line half of three vector value types: their static constants, the
 * arithmetic that needs Mathf or the engine, and the tables that publish their members by name.
 * Each type's Cctor fills its constants, and the functions here that read one call
 * EnsureInitialized first. Larger Vector3 operations rest on smaller ones: Angle goes through
 * Normalize and Dot, and SmoothDamp through ClampMagnitude, which normalizes in turn. Two notions
 * of equality stand side by side: op_Equality tests a squared distance against a threshold, while
 * Equals compares component by component. Slerp and the frame time come from the engine through
 * internal calls.
 */
#include "Managed/PlimoEngine/Math/Vectors.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstddef>
#include <limits>

namespace PlimoEngine
{
using MathSupport::CombineHashes;
using MathSupport::FloatEquals;
using MathSupport::FloatHash;
using MathSupport::kDegreesPerRadian;
using MathSupport::ShiftLeft;

// Slerp casts the address of a Vector3 to the engine's Vector3f, so size and component offsets
// must agree. A field added or reordered on either side stops the build here instead of corrupting
// values at run time.
static_assert(sizeof(Vector2) == sizeof(Vector2f) && offsetof(Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, y) == offsetof(Vector3f, y) &&
              offsetof(Vector3, z) == offsetof(Vector3f, z));
static_assert(sizeof(Vector4) == sizeof(Vector4f) && offsetof(Vector4, y) == offsetof(Vector4f, y) &&
              offsetof(Vector4, z) == offsetof(Vector4f, z) && offsetof(Vector4, w) == offsetof(Vector4f, w));

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The single-precision square of the length threshold 1e-5, one step below the float nearest 1e-10.
constexpr float kEqualityThreshold = 9.99999944e-11f;
} // namespace

// Static storage starts zeroed, so before Cctor has run even oneVector reads as (0, 0).
Vector2 Vector2::zeroVector;
Vector2 Vector2::oneVector;
Vector2 Vector2::upVector;
Vector2 Vector2::downVector;
Vector2 Vector2::leftVector;
Vector2 Vector2::rightVector;
Vector2 Vector2::positiveInfinityVector;
Vector2 Vector2::negativeInfinityVector;

// Assigns the constants at run time rather than by static initializers, so their values depend on
// this having run before the first read.
void Vector2::Cctor()
{
    zeroVector = {0.0f, 0.0f};
    oneVector = {1.0f, 1.0f};
    upVector = {0.0f, 1.0f};
    downVector = {0.0f, -1.0f};
    leftVector = {-1.0f, 0.0f};
    rightVector = {1.0f, 0.0f};
    positiveInfinityVector = {kInfinity, kInfinity};
    negativeInfinityVector = {-kInfinity, -kInfinity};
}

Vector2 Vector2::get_zero()
{
    // Must come before the read, which would otherwise take whatever the static held before Cctor.
    MathSupport::EnsureInitialized<Vector2>();
    return zeroVector;
}

float Vector2::get_magnitude() const
{
    return Mathf::Sqrt(x * x + y * y);
}

// Compares the squared distance, which saves a square root. A difference of 1e-6 in x gives 1e-12
// and counts as equal; 2e-5 gives 4e-10 and does not. A NaN component makes the comparison false,
// and so do equal infinities, because their difference is NaN.
bool Vector2::op_Equality(Vector2 a, Vector2 b)
{
    MathSupport::EnsureInitialized<Vector2>();
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < kEqualityThreshold;
}

// Widens with z = 0, so going to Vector3 and back keeps both components.
Vector3 Vector2::op_Implicit(Vector2 v)
{
    return {v.x, v.y, 0.0f};
}

// Drops z: (1, 2, 3) becomes (1, 2).
Vector2 Vector2::op_Implicit(Vector3 v)
{
    return {v.x, v.y};
}

bool Vector2::Equals(brenic::Ref<System::Object> other) const
{
    // A null result means that the object gave no Vector2 to compare, and the answer is then false
    // without touching the fields.
    const Vector2* value = MathSupport::UnboxExact<Vector2>(other);
    return value != nullptr && FloatEquals(x, value->x) && FloatEquals(y, value->y);
}

int32_t Vector2::GetHashCode() const
{
    // The shift keeps the hash from being symmetric: without it (1, 2) and (2, 1) would collide,
    // and each vector with x equal to y would hash to 0.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2);
}

brenic::Ref<System::String> Vector2::ToString() const
{
    // Reads two consecutive floats starting at x, so y must directly follow x and the count must
    // match the placeholders.
    return MathSupport::FormatFloats("({0}, {1})", &x, 2);
}

Vector3 Vector3::zeroVector;
Vector3 Vector3::oneVector;
Vector3 Vector3::upVector;
Vector3 Vector3::downVector;
Vector3 Vector3::leftVector;
Vector3 Vector3::rightVector;
Vector3 Vector3::forwardVector;
Vector3 Vector3::backVector;
Vector3 Vector3::positiveInfinityVector;
Vector3 Vector3::negativeInfinityVector;

// Fixes the axis convention that the getters below expose: up is +y, right is +x and forward is
// +z.
void Vector3::Cctor()
{
    zeroVector = {0.0f, 0.0f, 0.0f};
    oneVector = {1.0f, 1.0f, 1.0f};
    upVector = {0.0f, 1.0f, 0.0f};
    downVector = {0.0f, -1.0f, 0.0f};
    leftVector = {-1.0f, 0.0f, 0.0f};
    rightVector = {1.0f, 0.0f, 0.0f};
    forwardVector = {0.0f, 0.0f, 1.0f};
    backVector = {0.0f, 0.0f, -1.0f};
    positiveInfinityVector = {kInfinity, kInfinity, kInfinity};
    negativeInfinityVector = {-kInfinity, -kInfinity, -kInfinity};
}

// Stamps out one getter for each constant, so that none can forget to initialize the type before
// reading. The macro is undefined after its last use to keep the name local.
#define PLIMO_VECTOR3_GETTER(Getter, Static)                                                                 \
    Vector3 Vector3::Getter()                                                                                \
    {                                                                                                        \
        MathSupport::EnsureInitialized<Vector3>();                                                           \
        return Static;                                                                                       \
    }
PLIMO_VECTOR3_GETTER(get_zero, zeroVector)
PLIMO_VECTOR3_GETTER(get_one, oneVector)
PLIMO_VECTOR3_GETTER(get_up, upVector)
PLIMO_VECTOR3_GETTER(get_down, downVector)
PLIMO_VECTOR3_GETTER(get_left, leftVector)
PLIMO_VECTOR3_GETTER(get_right, rightVector)
PLIMO_VECTOR3_GETTER(get_forward, forwardVector)
PLIMO_VECTOR3_GETTER(get_back, backVector)
#undef PLIMO_VECTOR3_GETTER

Vector3 Vector3::Normalize(Vector3 v)
{
    // Needed for the zeroVector fallback below, which is read directly and not through get_zero.
    MathSupport::EnsureInitialized<Vector3>();
    // For (3, 0, 4) the length is 5 and the result (0.6, 0, 0.8). The length is computed once and
    // serves both as the test and as the divisor, so the division never sees zero.
    const float m = Magnitude(v);
    // 1e-5 or less, and a NaN length, give zero.
    if (m > 1e-5f)
        return op_Division(v, m);
    return zeroVector;
}

// Takes the root of the summed squares of the difference: (1, 2, 3) and (4, 6, 3) differ by (-3,
// -4, 0), which gives 5.
float Vector3::Distance(Vector3 a, Vector3 b)
{
    Mathf::EnsureInitialized();
    const Vector3 d = op_Subtraction(a, b);
    return Mathf::Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Returns degrees from 0 to 180, without a sign for the direction of turn. (1, 0, 0) and (0, 2, 0)
// normalize to a dot product of 0, hence 90. A vector too short to normalize becomes zero, so its
// angle to anything finite is also 90.
float Vector3::Angle(Vector3 from, Vector3 to)
{
    Mathf::EnsureInitialized();
    // Rounding can leave the dot product of two unit vectors slightly above 1 or below -1, where
    // the arc cosine is NaN. The clamp keeps parallel vectors at 0 degrees and opposite ones at
    // 180.
    const float d = Mathf::Clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f);
    return Mathf::Acos(d) * kDegreesPerRadian;
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    Mathf::EnsureInitialized();
    // Keeps the result between the end points: with a.x = 0 and b.x = 8, t = 0.25 gives 2, and t =
    // 1.5 is treated as 1 and gives 8.
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t)
{
    // The engine's own vector type is the binding's: the layouts are the same (asserted above).
    Vector3 result = {};
    // The string names the engine function by its full signature, and the pointer type must match
    // it argument for argument, since the cast leaves the compiler nothing to check. a and b are
    // this function's own copies, so their addresses expose nothing of the caller's. The answer
    // arrives through the last pointer.
    PLIMO_ICALL(
        "PlimoEngine.Vector3::INTERNAL_CALL_Slerp(PlimoEngine.Vector3&,PlimoEngine.Vector3&,System.Single,"
        "PlimoEngine.Vector3&)",
        void (*)(Vector3f*, Vector3f*, float, Vector3f*))
    (reinterpret_cast<Vector3f*>(&a), reinterpret_cast<Vector3f*>(&b), t,
     reinterpret_cast<Vector3f*>(&result));
    return result;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime)
{
    // The frame time, through the same internal call as Time.deltaTime.
    const float deltaTime = PLIMO_ICALL("PlimoEngine.Time::get_deltaTime()", float (*)())();
    // An infinite speed limit switches the clamp off: its square is infinite, and no squared
    // length exceeds that.
    return SmoothDamp(current, target, currentVelocity, smoothTime, kInfinity, deltaTime);
}

// Moves current towards target like a critically damped spring and carries its state between calls
// in currentVelocity, so the caller must pass the same variable each frame. Example along x: from
// 0 to 10 at rest, with smoothTime 0.5 and deltaTime 0.1, omega is 4, change is -10 and temp is
// -4; the output is 10 - 14 * 0.6703, about 0.62, and the new velocity about 10.7.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    Mathf::EnsureInitialized();
    // The floor keeps omega finite when smoothTime is zero or negative. It also keeps an infinite
    // maxSpeed times smoothTime from becoming infinity times zero, which is NaN.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates e to the power -x by one over a cubic, which stays between 0 and 1 for x from 0
    // up, however long the frame. For x = 0.4 the divisor is 1.49184 and the result 0.6703,
    // matching the exponential to four digits.
    const float exp = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    Vector3 change = op_Subtraction(current, target);
    // The real target is kept because target is about to be overwritten, and the overshoot test
    // needs the original.
    const Vector3 previousTarget = target;
    // Limits the speed by limiting the distance that the spring sees: with maxSpeed 2 and
    // smoothTime 0.5, a gap of 10 is treated as 1. The next line moves the target to match, so
    // that it lies exactly change away from current.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = op_Subtraction(current, change);
    // temp must be computed from the old velocity, before the next line replaces it, because the
    // output uses it too.
    const Vector3 temp = op_Multiply(op_Addition(currentVelocity, op_Multiply(omega, change)), deltaTime);
    currentVelocity = op_Multiply(op_Subtraction(currentVelocity, op_Multiply(omega, temp)), exp);
    Vector3 output = op_Addition(target, op_Multiply(op_Addition(change, temp), exp));
    // Positive when the output lies beyond the target as seen from current. The step then ends on
    // the target instead of swinging past it.
    if (Dot(op_Subtraction(previousTarget, current), op_Subtraction(output, previousTarget)) > 0.0f)
    {
        output = previousTarget;
        // The output was just set to previousTarget, so the difference is zero and the velocity
        // comes to rest. The order of these two assignments matters.
        currentVelocity = op_Division(op_Subtraction(output, previousTarget), deltaTime);
    }
    return output;
}

// Shortens only vectors longer than the limit: (6, 0, 8) with a limit of 5 has squared length 100
// against 25 and becomes (3, 0, 4). Comparing squares spares the square root for vectors that pass
// unchanged.
Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength)
{
    // Squares: a negative maximum passes like its absolute value, then scales by the negative value.
    if (SqrMagnitude(vector) > maxLength * maxLength)
        return op_Multiply(vector.get_normalized(), maxLength);
    return vector;
}

// Works on each component alone, so the result can be neither input: (1, 5, 2) and (3, 4, 2) give
// (1, 4, 2).
Vector3 Vector3::Min(Vector3 a, Vector3 b)
{
    Mathf::EnsureInitialized();
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

Vector3 Vector3::Max(Vector3 a, Vector3 b)
{
    Mathf::EnsureInitialized();
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

// Same rule as for Vector2: near vectors are equal, and a NaN or a pair of equal infinities in one
// component makes the answer false.
bool Vector3::op_Equality(Vector3 a, Vector3 b)
{
    MathSupport::EnsureInitialized<Vector3>();
    return SqrMagnitude(op_Subtraction(a, b)) < kEqualityThreshold;
}

namespace
{
constexpr char kVector3IndexMessage[] = "Index out of range: a Vector3 has components 0 to 2";
}

float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        // This call must not return, because no value follows it and control would run off the end
        // of the function.
        MathSupport::RaiseIndexOutOfRange(kVector3IndexMessage);
    }
}

void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    default:
        // An index outside 0 to 2 reaches this branch with none of the components changed.
        MathSupport::RaiseIndexOutOfRange(kVector3IndexMessage);
    }
}

bool Vector3::Equals(brenic::Ref<System::Object> other) const
{
    const Vector3* value = MathSupport::UnboxExact<Vector3>(other);
    return value != nullptr && EqualsValue(*value);
}

// Compares each component on its own, so unlike op_Equality it does not pool the differences into
// one distance.
bool Vector3::EqualsValue(const Vector3& other) const
{
    return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z);
}

int32_t Vector3::GetHashCode() const
{
    // y and z are shifted in opposite directions so that the order of the components influences
    // the result.
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2);
}

brenic::Ref<System::String> Vector3::ToString() const
{
    return MathSupport::FormatFloats("({0}, {1}, {2})", &x, 3);
}

Vector4 Vector4::zeroVector;
Vector4 Vector4::oneVector;
Vector4 Vector4::positiveInfinityVector;
Vector4 Vector4::negativeInfinityVector;

// Vector4 has no direction constants, and the infinities set w as well.
void Vector4::Cctor()
{
    zeroVector = {0.0f, 0.0f, 0.0f, 0.0f};
    oneVector = {1.0f, 1.0f, 1.0f, 1.0f};
    positiveInfinityVector = {kInfinity, kInfinity, kInfinity, kInfinity};
    negativeInfinityVector = {-kInfinity, -kInfinity, -kInfinity, -kInfinity};
}

// All four components count, so two vectors that differ only in w by more than the tolerance are
// unequal.
bool Vector4::op_Equality(Vector4 a, Vector4 b)
{
    MathSupport::EnsureInitialized<Vector4>();
    return SqrMagnitude(op_Subtraction(a, b)) < kEqualityThreshold;
}

bool Vector4::Equals(brenic::Ref<System::Object> other) const
{
    const Vector4* value = MathSupport::UnboxExact<Vector4>(other);
    return value != nullptr && EqualsValue(*value);
}

bool Vector4::EqualsValue(const Vector4& other) const
{
    return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z) &&
           FloatEquals(w, other.w);
}

int32_t Vector4::GetHashCode() const
{
    return CombineHashes(FloatHash(x), FloatHash(y), FloatHash(z), FloatHash(w));
}

brenic::Ref<System::String> Vector4::ToString() const
{
    // The format has four placeholders, and the count of 4 makes the call read x, y, z and w as
    // consecutive floats.
    return MathSupport::FormatFloats(kFourFloatsFormat, &x, 4);
}
} // namespace PlimoEngine

using PlimoEngine::Vector2;
using PlimoEngine::Vector3;
using PlimoEngine::Vector4;

// Publishes the members under the names by which managed code finds them, so a renamed C++ member
// must keep its string. New is not listed and stays a C++ helper.
PLIMO_DESCRIBE_VALUE_TYPE(Vector2, kPlimoEngineImage, "PlimoEngine", "Vector2")
{
    d.Field("x", &Vector2::x, brenic::kFieldPublic);
    d.Field("y", &Vector2::y, brenic::kFieldPublic);
    // The constants are registered without the public flag that x and y carry.
    d.StaticField("zeroVector", &Vector2::zeroVector);
    d.StaticField("oneVector", &Vector2::oneVector);
    d.StaticField("upVector", &Vector2::upVector);
    d.StaticField("downVector", &Vector2::downVector);
    d.StaticField("leftVector", &Vector2::leftVector);
    d.StaticField("rightVector", &Vector2::rightVector);
    d.StaticField("positiveInfinityVector", &Vector2::positiveInfinityVector);
    d.StaticField("negativeInfinityVector", &Vector2::negativeInfinityVector);
    d.Method(".ctor", &Vector2::Ctor);
    d.Method("get_zero", &Vector2::get_zero);
    d.Method("get_magnitude", &Vector2::get_magnitude);
    d.Method("get_sqrMagnitude", &Vector2::get_sqrMagnitude);
    d.Method("Dot", &Vector2::Dot);
    d.Method("op_Addition", &Vector2::op_Addition);
    d.Method("op_Subtraction", &Vector2::op_Subtraction);
    d.Method("op_Division", &Vector2::op_Division);
    d.Method("op_Equality", &Vector2::op_Equality);
    d.Method("op_Inequality", &Vector2::op_Inequality);
    // op_Implicit is overloaded, so the cast picks the function; both are registered under one
    // name and differ in their signatures.
    d.Method("op_Implicit", static_cast<Vector3 (*)(Vector2)>(&Vector2::op_Implicit));
    d.Method("op_Implicit", static_cast<Vector2 (*)(Vector3)>(&Vector2::op_Implicit));
    d.Method("Equals", &Vector2::Equals);
    d.Method("GetHashCode", &Vector2::GetHashCode);
    d.Method("ToString", &Vector2::ToString);
}

// EqualsValue and New are not registered here and can be reached only from C++.
PLIMO_DESCRIBE_VALUE_TYPE(Vector3, kPlimoEngineImage, "PlimoEngine", "Vector3")
{
    d.Field("x", &Vector3::x, brenic::kFieldPublic);
    d.Field("y", &Vector3::y, brenic::kFieldPublic);
    d.Field("z", &Vector3::z, brenic::kFieldPublic);
    d.StaticField("zeroVector", &Vector3::zeroVector);
    d.StaticField("oneVector", &Vector3::oneVector);
    d.StaticField("upVector", &Vector3::upVector);
    d.StaticField("downVector", &Vector3::downVector);
    d.StaticField("leftVector", &Vector3::leftVector);
    d.StaticField("rightVector", &Vector3::rightVector);
    d.StaticField("forwardVector", &Vector3::forwardVector);
    d.StaticField("backVector", &Vector3::backVector);
    d.StaticField("positiveInfinityVector", &Vector3::positiveInfinityVector);
    d.StaticField("negativeInfinityVector", &Vector3::negativeInfinityVector);
    // Both constructors share the name .ctor and are told apart by the argument count; the casts
    // select them.
    d.Method(".ctor", static_cast<void (Vector3::*)(float, float, float)>(&Vector3::Ctor));
    d.Method(".ctor", static_cast<void (Vector3::*)(float, float)>(&Vector3::Ctor));
    d.Method("get_zero", &Vector3::get_zero);
    d.Method("get_one", &Vector3::get_one);
    d.Method("get_up", &Vector3::get_up);
    d.Method("get_down", &Vector3::get_down);
    d.Method("get_left", &Vector3::get_left);
    d.Method("get_right", &Vector3::get_right);
    d.Method("get_forward", &Vector3::get_forward);
    d.Method("get_back", &Vector3::get_back);
    d.Method("Magnitude", &Vector3::Magnitude);
    d.Method("SqrMagnitude", &Vector3::SqrMagnitude);
    d.Method("get_magnitude", &Vector3::get_magnitude);
    d.Method("get_sqrMagnitude", &Vector3::get_sqrMagnitude);
    d.Method("Normalize", &Vector3::Normalize);
    d.Method("get_normalized", &Vector3::get_normalized);
    d.Method("Dot", &Vector3::Dot);
    d.Method("Cross", &Vector3::Cross);
    d.Method("Distance", &Vector3::Distance);
    d.Method("Angle", &Vector3::Angle);
    d.Method("Lerp", &Vector3::Lerp);
    d.Method("Slerp", &Vector3::Slerp);
    // The short SmoothDamp takes the frame time itself, and the long one expects it from the
    // caller.
    d.Method("SmoothDamp", static_cast<Vector3 (*)(Vector3, Vector3, Vector3&, float)>(&Vector3::SmoothDamp));
    d.Method("SmoothDamp",
             static_cast<Vector3 (*)(Vector3, Vector3, Vector3&, float, float, float)>(&Vector3::SmoothDamp));
    d.Method("ClampMagnitude", &Vector3::ClampMagnitude);
    d.Method("Min", &Vector3::Min);
    d.Method("Max", &Vector3::Max);
    d.Method("op_Addition", &Vector3::op_Addition);
    d.Method("op_Subtraction", &Vector3::op_Subtraction);
    // Registers both operand orders, so that a vector times a number and a number times a vector
    // each find a match.
    d.Method("op_Multiply", static_cast<Vector3 (*)(Vector3, float)>(&Vector3::op_Multiply));
    d.Method("op_Multiply", static_cast<Vector3 (*)(float, Vector3)>(&Vector3::op_Multiply));
    d.Method("op_Division", &Vector3::op_Division);
    d.Method("op_UnaryNegation", &Vector3::op_UnaryNegation);
    d.Method("op_Equality", &Vector3::op_Equality);
    d.Method("op_Inequality", &Vector3::op_Inequality);
    d.Method("get_Item", &Vector3::get_Item);
    d.Method("set_Item", &Vector3::set_Item);
    d.Method("Equals", &Vector3::Equals);
    d.Method("GetHashCode", &Vector3::GetHashCode);
    d.Method("ToString", &Vector3::ToString);
}

// Lists no op_Inequality, because Vector4 declares none.
PLIMO_DESCRIBE_VALUE_TYPE(Vector4, kPlimoEngineImage, "PlimoEngine", "Vector4")
{
    d.Field("x", &Vector4::x, brenic::kFieldPublic);
    d.Field("y", &Vector4::y, brenic::kFieldPublic);
    d.Field("z", &Vector4::z, brenic::kFieldPublic);
    d.Field("w", &Vector4::w, brenic::kFieldPublic);
    d.StaticField("zeroVector", &Vector4::zeroVector);
    d.StaticField("oneVector", &Vector4::oneVector);
    d.StaticField("positiveInfinityVector", &Vector4::positiveInfinityVector);
    d.StaticField("negativeInfinityVector", &Vector4::negativeInfinityVector);
    d.Method(".ctor", &Vector4::Ctor);
    d.Method("Dot", &Vector4::Dot);
    d.Method("SqrMagnitude", &Vector4::SqrMagnitude);
    d.Method("op_Subtraction", &Vector4::op_Subtraction);
    d.Method("op_Equality", &Vector4::op_Equality);
    d.Method("Equals", &Vector4::Equals);
    d.Method("GetHashCode", &Vector4::GetHashCode);
    d.Method("ToString", &Vector4::ToString);
}
