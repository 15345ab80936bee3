/*
 * Registers the test classes with the runtime under the image, namespace and names that the tests
 * look them up by. Each description lists the fields and methods that lookups can find, together
 * with their flags and attributes. The two bodies defined here always raise, which gives the tests
 * a class initializer and a constructor that fail.
 */
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

using namespace ScriptingTests;

// The extern declaration in the header gives this constant external linkage; without it a const at
// this level would be private to this file.
const brenic::ImageRecord kScriptingTestImage = {"ScriptingTests.dll"};

void Faulty::Cctor()
{
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "no class today");
}

void ThrowingCtor::Ctor()
{
    brenic::RaiseNew(brenic::ClassOf<System::ArgumentException>(), "no instance today");
}

PLIMO_DESCRIBE_ENUM(ScriptingTests::Mood, kScriptingTestImage, "ScriptingTests", "Mood") {}
PLIMO_DESCRIBE(MarkAttribute, kScriptingTestImage, "ScriptingTests", "MarkAttribute") {}
PLIMO_DESCRIBE(SpecialMarkAttribute, kScriptingTestImage, "ScriptingTests", "SpecialMarkAttribute") {}

PLIMO_DESCRIBE_VALUE_TYPE(Vector, kScriptingTestImage, "ScriptingTests", "Vector")
{
    d.Field("x", &Vector::x, brenic::kFieldPublic);
    d.Field("y", &Vector::y, brenic::kFieldPublic);
    d.Method("Length2", &Vector::Length2);
    d.Method("Add", &Vector::Add);
}

PLIMO_DESCRIBE(Shape, kScriptingTestImage, "ScriptingTests", "Shape")
{
    // The flags are spelled out because this method is virtual and abstract; Square describes its
    // override without the abstract flag.
    d.Method("Corners", &Shape::Corners, brenic::kMethodPublic | brenic::kMethodVirtual | brenic::kMethodAbstract);
    d.Method("OnlyOnBase", &Shape::OnlyOnBase);
    d.Method("Pick", &Shape::Pick);
}

PLIMO_DESCRIBE(Square, kScriptingTestImage, "ScriptingTests", "Square")
{
    d.ClassAttr<SpecialMarkAttribute>();
    // The attribute goes on this field alone, while the class itself carries the derived
    // SpecialMarkAttribute.
    d.Field("side", &Square::side, brenic::kFieldPublic).Attr<MarkAttribute>();
    d.Field("mood", &Square::mood, brenic::kFieldPublic);
    d.Field("twin", &Square::twin);
    d.Field("path", &Square::path);
    d.Field("numbers", &Square::numbers);
    d.Method("Corners", &Square::Corners, brenic::kMethodPublic | brenic::kMethodVirtual);
    // Pick is overloaded, so each cast selects one version by its exact type: a plain function
    // pointer for the static one, member pointers for the others, with const where the method has
    // it.
    d.Method("Pick", static_cast<int32_t (*)(int32_t)>(&Square::Pick));
    d.Method("Pick", static_cast<int32_t (Square::*)(int32_t, int32_t)>(&Square::Pick)).Attr<MarkAttribute>();
    d.Method("Pick", static_cast<int32_t (Square::*)(float) const>(&Square::Pick));
    d.Method("Swap", &Square::Swap);
    d.Method("IsBig", &Square::IsBig);
    d.Method("Scaled", &Square::Scaled);
    d.Method("Diagonal", &Square::Diagonal);
    d.Method("Name", &Square::Name);
    d.Method("MakeArray", &Square::MakeArray);
    d.Method("Nothing", &Square::Nothing);
}

PLIMO_DESCRIBE(Square::Corner, kScriptingTestImage, "", "Corner")
{
    // The nested class is reached through Square, so its own namespace is left empty above.
    d.NestedIn<Square>();
    d.Field("index", &Square::Corner::index);
}

PLIMO_DESCRIBE(Faulty, kScriptingTestImage, "ScriptingTests", "Faulty") {}
PLIMO_DESCRIBE(ThrowingCtor, kScriptingTestImage, "ScriptingTests", "ThrowingCtor") {}
