#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

using namespace ScriptingTests;
using brenic::ClassOf;

namespace
{
template <typename T>
T PayloadOf(ScriptingObjectPtr box)
{
    return *static_cast<T*>(ScriptingObjectUnbox(box));
}

ScriptingObjectPtr NewSquare()
{
    ScriptingObjectPtr square = ScriptingObjectNew(ClassOf<Square>());
    ScriptingObjectRunDefaultConstructor(square, nullptr);
    return square;
}
} // namespace

TEST(ScriptingInvoke, ResultsComeBackNullTheObjectOrANewBox)
{
    ScriptingObjectPtr square = NewSquare();
    float limit = 1.0f;
    int32_t factor = 3;
    void* limitArgument[] = {&limit};
    void* factorArgument[] = {&factor};
    ScriptingObjectPtr exception = square; // cleared on entry

    ScriptingObjectPtr big = ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "IsBig", 1), square,
                                                   limitArgument, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(big), ClassOf<bool>());
    EXPECT_EQ(PayloadOf<uint8_t>(big), 1);

    ScriptingObjectPtr scaled = ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "Scaled", 1), square,
                                                      factorArgument, &exception);
    EXPECT_EQ(PayloadOf<int32_t>(scaled), 6);

    ScriptingObjectPtr diagonal =
        ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "Diagonal", 0), square, nullptr, &exception);
    EXPECT_EQ(ScriptingObjectGetClass(diagonal), ClassOf<Vector>());
    EXPECT_EQ(PayloadOf<Vector>(diagonal).y, 2.0f);

    ScriptingObjectPtr name =
        ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "Name", 0), square, nullptr, &exception);
    EXPECT_EQ(ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(name)), "square") << "a reference, not a box";

    EXPECT_EQ(ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "Nothing", 0), square, nullptr, &exception),
              nullptr);
    EXPECT_EQ(exception, nullptr);

    // Static methods take a null target.
    int32_t any = 5;
    void* anyArgument[] = {&any};
    ScriptingMethodPtr staticPick = ScriptingClassFindMethodFiltered(ClassOf<Square>(), "Pick", 1, 2);
    EXPECT_EQ(PayloadOf<int32_t>(ScriptingInvokeMethod(staticPick, nullptr, anyArgument, &exception)), 20);
}

TEST(ScriptingInvoke, ByReferenceArgumentsWriteTheCallersVariables)
{
    ScriptingObjectPtr square = NewSquare();
    int32_t number = 21;
    ScriptingStringPtr text = nullptr;
    void* arguments[] = {&number, &text};
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "Swap", 2), square, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(ScriptingStringToCpp(text), "swapped");
}

TEST(ScriptingInvoke, ValueTypeMethodsRunOnThePayloadAddress)
{
    Vector vector{3.0f, 4.0f};
    Vector other{1.0f, 1.0f};
    void* arguments[] = {&other};
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr length =
        ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Vector>(), "Length2", 0), &vector, nullptr, &exception);
    EXPECT_EQ(PayloadOf<float>(length), 25.0f);
    ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Vector>(), "Add", 1), &vector, arguments, &exception);
    EXPECT_EQ(vector.x, 4.0f) << "the method changed the caller's value, not a copy";

    ScriptingObjectPtr box = ScriptingObjectBox(ClassOf<Vector>(), &vector);
    ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Vector>(), "Add", 1), ScriptingObjectUnbox(box), arguments,
                          &exception);
    EXPECT_EQ(PayloadOf<Vector>(box).x, 5.0f);
    EXPECT_EQ(vector.x, 4.0f);
}

TEST(ScriptingInvoke, ExceptionsLandInTheSlotWithANullResult)
{
    ScriptingObjectPtr square = NewSquare();
    int32_t length = -1;
    void* arguments[] = {&length};
    ScriptingObjectPtr exception = nullptr;
    // The array is made through the runtime, which raises for a negative length.
    ScriptingObjectPtr result = ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "MakeArray", 1),
                                                      square, arguments, &exception);
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::OverflowException>());

    // An instance method on no object.
    exception = nullptr;
    ScriptingInvokeMethod(ScriptingClassFindMethod(ClassOf<Square>(), "Nothing", 0), nullptr, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::NullReferenceException>());
}

TEST(ScriptingInvoke, VirtualCallsReachTheOverride)
{
    ScriptingObjectPtr square = NewSquare();
    ScriptingMethodPtr abstractCorners = ScriptingClassFindMethod(ClassOf<Shape>(), "Corners", 0);
    ScriptingMethodPtr corners = ScriptingObjectGetVirtualMethod(square, abstractCorners);
    EXPECT_EQ(ScriptingMethodGetDeclaringClass(corners), ClassOf<Square>());
    ScriptingMethodPtr onlyOnBase = ScriptingClassFindMethod(ClassOf<Shape>(), "OnlyOnBase", 0);
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(square, onlyOnBase).method, onlyOnBase.method);
    ScriptingObjectPtr exception = nullptr;
    EXPECT_EQ(PayloadOf<int32_t>(ScriptingInvokeMethod(abstractCorners, square, nullptr, &exception)), 4);
}

TEST(ScriptingInvoke, CreationAndDefaultConstructors)
{
    ScriptingObjectPtr square = ScriptingObjectNew(ClassOf<Square>());
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(static_cast<Square*>(square)->side, 0.0f) << "no constructor runs";
    EXPECT_EQ(ScriptingObjectGetClass(square), ClassOf<Square>());
    ScriptingObjectPtr exception = square;
    ScriptingObjectRunDefaultConstructor(square, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<Square*>(square)->side, 2.0f);

    EXPECT_EQ(ScriptingObjectNew(ClassOf<Faulty>()), nullptr) << "class initialisation raised";
    EXPECT_EQ(ScriptingObjectNew(ClassOf<Shape>()), nullptr) << "abstract";

    ScriptingObjectPtr throwing = ScriptingObjectNew(ClassOf<ThrowingCtor>());
    ASSERT_NE(throwing, nullptr);
    ScriptingObjectRunDefaultConstructor(throwing, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(exception), ClassOf<System::ArgumentException>());
    bool propagated = false;
    try
    {
        ScriptingObjectRunDefaultConstructor(throwing, nullptr);
    }
    catch (const brenic::ManagedException&)
    {
        propagated = true;
    }
    EXPECT_TRUE(propagated) << "without a slot the exception goes on to the managed caller";

    // Classes without a constructor of their own return normally.
    ScriptingObjectRunDefaultConstructor(ScriptingObjectNew(ClassOf<Square::Corner>()), &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Scripting::NullObject(), nullptr);
}
