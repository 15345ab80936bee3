/*
 * Declares the small managed classes that the access layer's tests look up, create and call. They
 * cover an enum, a value type, an abstract base with a derived class, a nested class, attributes,
 * and two classes that fail on purpose. Methods return fixed or simply computed results, so a test
 * can tell from the value which one ran.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>

// The managed classes of the access layer's tests, in the image "ScriptingTests.dll".
extern const brenic::ImageRecord kScriptingTestImage;

namespace ScriptingTests
{
// The 16-bit base type matters to callers: a boxed Mood must be read as int16_t.
enum class Mood : int16_t
{
    Calm,
    Angry,
};

class MarkAttribute : public System::Attribute
{
    PLIMO_CLASS(MarkAttribute, System::Attribute)
};

class SpecialMarkAttribute : public MarkAttribute
{
    PLIMO_CLASS(SpecialMarkAttribute, MarkAttribute)
};

struct Vector
{
    PLIMO_VALUE_TYPE(Vector)
public:
    float x;
    float y;
    // This is the squared length, with no root taken: (3, 4) gives 25.
    float Length2() { return x * x + y * y; }
    void Add(Vector& other)
    {
        // The sum is written into this value itself, so a caller sees it only if the call worked
        // on the original and not on a copy.
        x += other.x;
        y += other.y;
    }
};

class Shape : public System::Object
{
    PLIMO_CLASS(Shape, System::Object)
public:
    virtual int32_t Corners() = 0;
    int32_t OnlyOnBase() { return 1; }
    int32_t Pick() { return 10; }
};

class Square : public Shape
{
    PLIMO_CLASS(Square, Shape)
public:
    // A newly constructed Square has side 2, so Scaled(3) gives 6.
    void Ctor() { side = 2.0f; }
    int32_t Corners() override { return 4; }

    // These overloads hide the Pick of Shape in C++. Their results differ from its 10, so a wrong
    // choice shows.
    static int32_t Pick(int32_t) { return 20; }
    int32_t Pick(int32_t a, int32_t b) { return a + b; }
    int32_t Pick(float) const { return 30; }
    // Results and arguments of every form the invocation contract names.
    void Swap(int32_t& a, brenic::Ref<System::String>& text)
    {
        // Both results go back through the reference parameters: 21 comes back as 42, and the text
        // is replaced by a new string.
        a = a * 2;
        text = brenic::NewString("swapped");
    }
    bool IsBig(float limit) { return side > limit; }
    // The side loses its fraction before the multiplication: 2.5 with factor 3 gives 6, not 7.
    int32_t Scaled(int32_t factor) { return static_cast<int32_t>(side) * factor; }
    Vector Diagonal() { return Vector{side, side}; }
    brenic::Ref<System::String> Name() { return brenic::NewString("square"); }
    brenic::Ref<brenic::Array<int32_t>> MakeArray(int32_t length) { return brenic::NewArrayOf<int32_t>(length); }
    void Nothing() {}

    float side;
    Mood mood;
    brenic::Ref<Square> twin;
    brenic::Ref<brenic::Array<Vector>> path;
    brenic::Ref<System::Collections::Generic::List<int32_t>> numbers;

    class Corner : public System::Object
    {
        PLIMO_CLASS(Corner, System::Object)
    public:
        int32_t index;
    };
};

class Faulty : public System::Object
{
    PLIMO_CLASS(Faulty, System::Object)
public:
    static void Cctor();
};

class ThrowingCtor : public System::Object
{
    PLIMO_CLASS(ThrowingCtor, System::Object)
public:
    void Ctor();
};
} // namespace ScriptingTests

// This stands outside the namespace, so the enum is given by its full name.
PLIMO_DECLARE_ENUM(ScriptingTests::Mood)
