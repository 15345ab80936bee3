/*
 * Checks that the raise helpers throw managed exceptions of the right class with the right
 * message, and that the null checks built on them let good values through. Each raising call is
 * wrapped in a callable and run by RaisedException, which hands back the managed exception so that
 * its class and text can be compared. One test rearranges the assemblies of the shared scripting
 * manager and restores the list before it checks anything.
 */
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using brenic::ClassOf;
using BrenicTesting::RaisedException;

namespace
{
// The buffer is larger than the longest message expected here, 5119 characters. The text is
// returned as a copy, so the next call may overwrite the buffer.
std::string MessageText(ScriptingObjectPtr exception)
{
    static char buffer[8192];
    brenic::GetExceptionMessage(exception, buffer, sizeof buffer);
    return buffer;
}
} // namespace

TEST(ScriptingRaise, EachRaiseCreatesItsClassWithTheFormattedMessage)
{
    struct Case
    {
        const char* name;
        // The call is stored and not made here, so that the exception is raised inside
        // RaisedException.
        std::function<void()> raise;
        brenic::ClassRecord* expectedClass;
        const char* expectedMessage;
    };
    const Case cases[] = {
        {"argument", [] { Scripting::RaiseArgumentException("%s must be below %d", "index", 4); },
         ClassOf<System::ArgumentException>(), "index must be below 4"},
        {"null reference", [] { Scripting::RaiseNullReferenceException("%s", "gone"); },
         ClassOf<System::NullReferenceException>(), "gone"},
        {"invalid operation", [] { Scripting::RaiseInvalidOperationException("not now"); },
         ClassOf<System::InvalidOperationException>(), "not now"},
        {"engine", [] { Scripting::RaisePlimoException("engine says %i", 5); },
         ClassOf<PlimoEngineStandIn::PlimoException>(), "engine says 5"},
        {"wrapper", [] { Scripting::RaiseNullReferenceForWrapper(nullptr, nullptr); },
         ClassOf<System::NullReferenceException>(), ""},
    };
    for (const Case& c : cases)
    {
        ScriptingObjectPtr exception = RaisedException(c.raise);
        // A null result means nothing was raised; stopping here keeps the class and message checks
        // from working on null.
        ASSERT_NE(exception, nullptr) << c.name;
        EXPECT_EQ(ScriptingObjectGetClass(exception), c.expectedClass) << c.name;
        EXPECT_EQ(MessageText(exception), c.expectedMessage) << c.name;
    }

    // This one stands apart from the table because its text is the parameter name, held in a field
    // of the exception and not compared as a message.
    ScriptingObjectPtr nullArgument =
        RaisedException([] { Scripting::RaiseArgumentNullException("target"); });
    ASSERT_EQ(ScriptingObjectGetClass(nullArgument), ClassOf<System::ArgumentNullException>());
    EXPECT_EQ(ScriptingStringToCpp(static_cast<System::ArgumentException*>(nullArgument)->_paramName.Get()),
              "target");
}

TEST(ScriptingRaise, LongMessagesAreCutAt5119Characters)
{
    // With the "!" the text is 6001 characters long; the cut keeps the first 5119, so the "!" is
    // lost.
    const std::string longText(6000, 'x');
    ScriptingObjectPtr exception =
        RaisedException([&] { Scripting::RaiseArgumentException("%s!", longText.c_str()); });
    EXPECT_EQ(MessageText(exception), std::string(5119, 'x'));
    // 5118 characters and the "!" make exactly 5119, the longest message that comes through whole.
    const std::string fits(5118, 'y');
    EXPECT_EQ(MessageText(RaisedException([&] { Scripting::RaiseArgumentException("%s!", fits.c_str()); })),
              fits + "!");
}

TEST(ScriptingRaise, TheEngineExceptionComesFromTheEngineApiWhereverItIsListed)
{
    StandInGuard guard;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The engine image moves from first place to third, behind an empty slot, so a lookup by fixed
    // position would miss it.
    const ScriptingImagePtr reordered[] = {&kScriptingTestImage, nullptr, &kEngineStandInImage};
    manager->SetAssemblyImages(reordered, 3);
    // The core class record is filled again after the list changes, so that the raise below works
    // from the new order.
    FillCoreScriptingClasses();
    ScriptingObjectPtr exception = RaisedException([] { Scripting::RaisePlimoException("late"); });
    const ScriptingImagePtr usual[] = {&kEngineStandInImage, &kScriptingTestImage};
    manager->SetAssemblyImages(usual, 2);
    EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<PlimoEngineStandIn::PlimoException>());
    EXPECT_EQ(MessageText(exception), "late");
}

TEST(ScriptingRaise, NullChecksPassValuesAndRaiseForNull)
{
    ScriptingObjectPtr object = ScriptingObjectNew(ClassOf<ScriptingTests::Square>());
    EXPECT_EQ(Scripting::CheckArgumentNotNull(object), object);
    // The integer form treats zero as null and returns other values unchanged.
    EXPECT_EQ(Scripting::CheckArgumentNotNull(intptr_t(12)), 12);
    ScriptingObjectPtr typeObject = ScriptingClassGetSystemTypeObject(ClassOf<ScriptingTests::Square>());
    EXPECT_EQ(Scripting::CheckArgumentNotNull(typeObject), typeObject);

    for (const std::function<void()>& check :
         {std::function<void()>([] { Scripting::CheckArgumentNotNull(ScriptingObjectPtr()); }),
          std::function<void()>([] { Scripting::CheckArgumentNotNull(intptr_t(0)); })})
    {
        ScriptingObjectPtr exception = RaisedException(check);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::NullReferenceException>());
        // The null checks carry the text "(null)", unlike RequireNativeObject below, whose message
        // is empty.
        EXPECT_EQ(MessageText(exception), "(null)");
    }
}

TEST(ScriptingRaise, RequireNativeObjectRaisesForANullOrDeadWrapper)
{
    WrapTestAsset* asset = NewTestObject<WrapTestAsset>();
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    // The argument is the address of the wrapper reference, not the wrapper itself, and the result
    // is the engine object behind it.
    EXPECT_EQ(RequireNativeObject<WrapTestAsset>(&wrapper), asset);

    // The engine object goes but the managed wrapper stays, which gives a reference that is not
    // null yet has nothing behind it.
    Object::DestroyAndFree(asset);
    ScriptingObjectPtr nothing = nullptr;
    // Both ways of having no engine object, a wrapper that lost it and a null reference, must
    // raise the same exception.
    for (ScriptingObjectPtr* argument : {&wrapper, &nothing})
    {
        ScriptingObjectPtr exception = RaisedException([&] { RequireNativeObject(argument); });
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::NullReferenceException>());
        EXPECT_EQ(MessageText(exception), "") << "an empty message";
    }
}
