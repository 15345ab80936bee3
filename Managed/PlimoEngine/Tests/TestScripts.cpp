/*
 * Registers the test scripts in one image, each with the fields, methods and attributes that the
 * tests rely on, and defines the few method bodies kept out of the header. Thrower's methods call
 * one another to give real stack frames, and their registered names are the ones the trace tests
 * look up and expect in the text.
 */
#include "Managed/PlimoEngine/Tests/TestScripts.h"

#include "Managed/PlimoEngine/Core/ComponentAttributes.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Platform/StackTraceUtility.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

using namespace PlimoEngineTests;
using brenic::Ref;
using brenic::TypeObjectOf;
using PlimoEngine::RequiredComponent;

// A const object at namespace scope is local to its file unless it was declared extern first. The
// header's declaration is what lets other test files register classes in this image.
const brenic::ImageRecord kPlimoEngineTestImage = {"PlimoEngineTests.dll"};

// Outer must keep a frame of its own. Were it inlined into its caller, the expected trace of Inner
// and Outer would lose its second line.
__attribute__((noinline)) void Thrower::Outer(int32_t depth)
{
    Inner(brenic::Strings::FromUtf8("deep"), static_cast<float>(depth));
    ++depth; // no tail call
}

// Neither argument is used, but their types show in the expected traces as (String, Single).
__attribute__((noinline)) void Thrower::Inner(Ref<System::String>, float)
{
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "thrown two frames down");
}

__attribute__((noinline)) Ref<System::String> Thrower::TraceHere()
{
    Ref<System::String> trace = PlimoEngine::StackTraceUtility::ExtractStackTrace();
    return trace;
}

PLIMO_DESCRIBE(Rigid, kPlimoEngineTestImage, "PlimoEngineTests", "Rigid")
{
}
PLIMO_DESCRIBE(Collider, kPlimoEngineTestImage, "PlimoEngineTests", "Collider")
{
}

// Unregistered and Update exist in the class but are left out of this description.
PLIMO_DESCRIBE(Walker, kPlimoEngineTestImage, "PlimoEngineTests", "Walker")
{
    d.ClassAttr<RequiredComponent>([](RequiredComponent* a) { a->CtorType(TypeObjectOf<Rigid>()); });
    d.Field("jumps", &Walker::jumps, brenic::kFieldPublic);
    d.Method("Jump", &Walker::Jump);
    d.Method("Say", &Walker::Say);
    d.Method("Count", &Walker::Count);
}

PLIMO_DESCRIBE(DeepBase, kPlimoEngineTestImage, "PlimoEngineTests", "DeepBase")
{
}

PLIMO_DESCRIBE(Deep, kPlimoEngineTestImage, "PlimoEngineTests", "Deep")
{
    d.ClassAttr<RequiredComponent>([](RequiredComponent* a) { a->CtorType(TypeObjectOf<Rigid>()); });
}

PLIMO_DESCRIBE(DeepPair, kPlimoEngineTestImage, "PlimoEngineTests", "DeepPair")
{
    d.ClassAttr<RequiredComponent>([](RequiredComponent* a)
                                   { a->CtorTypes(TypeObjectOf<Rigid>(), TypeObjectOf<Collider>()); });
}

// Carries the attribute twice, the second time with null in the first and third places, so a
// reader has to step over nulls to find Rigid. Together with DeepPair's attribute, the chain names
// Rigid and Collider twice each.
PLIMO_DESCRIBE(DeepOnPair, kPlimoEngineTestImage, "PlimoEngineTests", "DeepOnPair")
{
    d.ClassAttr<RequiredComponent>([](RequiredComponent* a) { a->CtorType(TypeObjectOf<Collider>()); });
    d.ClassAttr<RequiredComponent>([](RequiredComponent* a)
                                   { a->CtorThreeTypes(nullptr, TypeObjectOf<Rigid>(), nullptr); });
}

PLIMO_DESCRIBE(SingleBase, kPlimoEngineTestImage, "PlimoEngineTests", "SingleBase")
{
    d.ClassAttr<PlimoEngine::SingleComponent>();
}

// SingleBase is marked as well and SingleLeaf is not, so seen from the leaf the nearest mark is
// this one, not the topmost.
PLIMO_DESCRIBE(SingleMid, kPlimoEngineTestImage, "PlimoEngineTests", "SingleMid")
{
    d.ClassAttr<PlimoEngine::SingleComponent>();
}

PLIMO_DESCRIBE(SingleLeaf, kPlimoEngineTestImage, "PlimoEngineTests", "SingleLeaf")
{
}

PLIMO_DESCRIBE(Ordered, kPlimoEngineTestImage, "PlimoEngineTests", "Ordered")
{
    d.ClassAttr<PlimoEngine::DefaultExecutionOrder>([](PlimoEngine::DefaultExecutionOrder* a)
                                                    { a->CtorOrder(-50); });
}

PLIMO_DESCRIBE(OrderedChild, kPlimoEngineTestImage, "PlimoEngineTests", "OrderedChild")
{
}

PLIMO_DESCRIBE(EditorBase, kPlimoEngineTestImage, "PlimoEngineTests", "EditorBase")
{
    d.ClassAttr<PlimoEngine::RunInEditMode>();
}

PLIMO_DESCRIBE(EditorChild, kPlimoEngineTestImage, "PlimoEngineTests", "EditorChild")
{
}

// With a limit of 2, MoveNext raises taken to 1, 2 and 3 and answers true, true, false. Of the
// interface's methods it is the one described here.
PLIMO_DESCRIBE(Steps, kPlimoEngineTestImage, "PlimoEngineTests", "Steps")
{
    d.Implements<System::Collections::IEnumerator>();
    d.Field("taken", &Steps::taken);
    d.Field("limit", &Steps::limit);
    d.Method("MoveNext", &Steps::MoveNext);
}

PLIMO_DESCRIBE(Thrower, kPlimoEngineTestImage, "PlimoEngineTests", "Thrower")
{
    d.Method("Outer", &Thrower::Outer);
    d.Method("Inner", &Thrower::Inner);
    d.Method("TraceHere", &Thrower::TraceHere);
}

PLIMO_DESCRIBE(Loose, kPlimoEngineTestImage, "", "Loose")
{
    d.Method("Run", &Loose::Run);
}

Ref<System::String> WordsCallback::Invoke(Ref<System::String> words)
{
    // The delegate passes itself along with the argument. The result comes back as a plain object
    // and has to be cast to a string.
    return Ref<System::String>::FromObject(brenic::InvokeDelegate(this, words));
}

PLIMO_DESCRIBE(WordsCallback, kPlimoEngineTestImage, "PlimoEngineTests", "WordsCallback")
{
    d.Method("Invoke", &WordsCallback::Invoke);
}
