/*
 * Defines three plain float structs whose short arithmetic is inline, while the longer operations
 * are only declared. The instance getters of Vector3 forward to static functions, so both forms
 * share one computation, and where op_Inequality exists it negates op_Equality, so the two cannot
 * disagree. The components come first to last with no other instance data declared between them,
 * which the conversions to engine types and to text rely on. The constants are writable statics
 * that hold zeros until Cctor runs.
 */
#pragma once

#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Two-, three- and four-component float vectors, laid out as the engine's own so that internal calls
// take them by address. Sums run left to right as written; nothing is fused.

namespace PlimoEngine
{
// Vector2's conversions name Vector3 before it is defined. A declaration may use the incomplete
// type, but an inline body could not, so those bodies are defined elsewhere.
struct Vector3;

struct Vector2
{
    PLIMO_VALUE_TYPE(Vector2)
public:
    static void Cctor();
    // Returns a new value, whereas Ctor fills storage that already exists.
    static Vector2 New(float x, float y) { return Vector2{x, y}; }
    void Ctor(float x_, float y_)
    {
        x = x_;
        y = y_;
    }

    static Vector2 get_zero();
    float get_magnitude() const;
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static Vector2 op_Addition(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    // Dividing by zero is not trapped: (1, 0) divided by 0 gives infinity and NaN.
    static Vector2 op_Division(Vector2 v, float d) { return {v.x / d, v.y / d}; }
    static bool op_Equality(Vector2 a, Vector2 b);
    // Being a plain negation, this is true for a NaN vector compared with itself.
    static bool op_Inequality(Vector2 a, Vector2 b) { return !op_Equality(a, b); }
    static Vector3 op_Implicit(Vector2 v);
    static Vector2 op_Implicit(Vector3 v);
    bool Equals(brenic::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    brenic::Ref<System::String> ToString() const;

    // Order and adjacency matter: ToString reads both floats from the address of x.
    float x;
    float y;

    static Vector2 zeroVector;
    static Vector2 oneVector;
    static Vector2 upVector;
    static Vector2 downVector;
    static Vector2 leftVector;
    static Vector2 rightVector;
    static Vector2 positiveInfinityVector;
    static Vector2 negativeInfinityVector;
};

// Function arguments are taken by value, so no operation changes its inputs, apart from the
// velocity that SmoothDamp receives by reference.
struct Vector3
{
    PLIMO_VALUE_TYPE(Vector3)
public:
    static void Cctor();
    static Vector3 New(float x, float y, float z) { return Vector3{x, y, z}; }
    void Ctor(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    // The two-argument form sets z to 0 rather than leaving it as it was.
    void Ctor(float x_, float y_) { Ctor(x_, y_, 0.0f); }

    static Vector3 get_zero();
    static Vector3 get_one();
    static Vector3 get_up();
    static Vector3 get_down();
    static Vector3 get_left();
    static Vector3 get_right();
    static Vector3 get_forward();
    static Vector3 get_back();

    static float Magnitude(Vector3 v)
    {
        // Prepares Mathf before its Sqrt is called, so callers such as Normalize need not do it
        // for the length.
        Mathf::EnsureInitialized();
        return Mathf::Sqrt(SqrMagnitude(v));
    }
    // The squares overflow to infinity once a component passes about 1.8e19, though the length
    // itself would still fit in a float.
    static float SqrMagnitude(Vector3 v) { return (v.x * v.x + v.y * v.y) + v.z * v.z; }
    float get_magnitude() const { return Magnitude(*this); }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    static Vector3 Normalize(Vector3 v);
    Vector3 get_normalized() const { return Normalize(*this); }
    static float Dot(Vector3 a, Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    // Perpendicular to both inputs, and swapping them flips the sign. Right (1, 0, 0) crossed with
    // up (0, 1, 0) gives (0, 0, 1), which is forward. Parallel vectors give zero.
    static Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b);
    static float Angle(Vector3 from, Vector3 to);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength);
    static Vector3 Min(Vector3 a, Vector3 b);
    static Vector3 Max(Vector3 a, Vector3 b);

    static Vector3 op_Addition(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3 op_Multiply(Vector3 v, float d) { return {v.x * d, v.y * d, v.z * d}; }
    // Multiplies in the same operand order as the overload above, so both give the same result.
    static Vector3 op_Multiply(float d, Vector3 v) { return {v.x * d, v.y * d, v.z * d}; }
    static Vector3 op_Division(Vector3 v, float d) { return {v.x / d, v.y / d, v.z / d}; }
    static Vector3 op_UnaryNegation(Vector3 v) { return {-v.x, -v.y, -v.z}; }
    static bool op_Equality(Vector3 a, Vector3 b);
    static bool op_Inequality(Vector3 a, Vector3 b) { return !op_Equality(a, b); }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    bool Equals(brenic::Ref<System::Object> other) const;
    // Equals on an unboxed value, for the types that compare vectors componentwise.
    bool EqualsValue(const Vector3& other) const;
    int32_t GetHashCode() const;
    brenic::Ref<System::String> ToString() const;

    // The engine reads these three as its own Vector3f, so no field may be inserted between them.
    float x;
    float y;
    float z;

    static Vector3 zeroVector;
    static Vector3 oneVector;
    static Vector3 upVector;
    static Vector3 downVector;
    static Vector3 leftVector;
    static Vector3 rightVector;
    static Vector3 forwardVector;
    static Vector3 backVector;
    static Vector3 positiveInfinityVector;
    static Vector3 negativeInfinityVector;
};

// Carries only what equality, hashing and text need, plus Dot.
struct Vector4
{
    PLIMO_VALUE_TYPE(Vector4)
public:
    static void Cctor();
    static Vector4 New(float x, float y, float z, float w) { return Vector4{x, y, z, w}; }
    void Ctor(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    static float Dot(Vector4 a, Vector4 b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    // The dot product of a vector with itself includes w, so (0, 0, 0, 2) gives 4.
    static float SqrMagnitude(Vector4 v) { return Dot(v, v); }
    static Vector4 op_Subtraction(Vector4 a, Vector4 b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    static bool op_Equality(Vector4 a, Vector4 b);
    bool Equals(brenic::Ref<System::Object> other) const;
    // Equals on an unboxed value, for the types that compare vectors componentwise.
    bool EqualsValue(const Vector4& other) const;
    int32_t GetHashCode() const;
    brenic::Ref<System::String> ToString() const;

    // ToString reads all four in this order from the address of x.
    float x;
    float y;
    float z;
    float w;

    static Vector4 zeroVector;
    static Vector4 oneVector;
    static Vector4 positiveInfinityVector;
    static Vector4 negativeInfinityVector;
};

// The text form of four floats, shared by Vector4 and Quaternion.
inline constexpr const char kFourFloatsFormat[] = "({0}, {1}, {2}, {3})";
} // namespace PlimoEngine
