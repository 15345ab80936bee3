/*
 * Exercises the access layer for managed strings, arrays, boxes, handles and threads directly
 * against the runtime. Several tests compare raw addresses with fixed offsets, so they pin the
 * memory layout of objects and arrays as well as the results. The handle test follows one record
 * through strong, weak and cleared states, and each step depends on the one before. The thread
 * test gathers its values on a worker and judges them on the main thread after the join.
 */
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

using namespace ScriptingTests;
using brenic::ClassOf;

namespace
{
// The length is passed on explicitly, in UTF-16 units, so a surrogate pair counts as two.
ScriptingStringPtr StringOfUnits(const std::u16string& units)
{
    return brenic::NewStringUTF16(reinterpret_cast<const uint16_t*>(units.data()), static_cast<int32_t>(units.size()));
}
} // namespace

TEST(ScriptingStrings, ConvertToUTF8OnTheStackAndOnTheHeapAlike)
{
    EXPECT_EQ(ScriptingStringToCpp(nullptr), "");
    // Even the empty result for a null string must carry the string memory label.
    EXPECT_EQ(ScriptingStringToCpp(nullptr).get_memory_label(), kMemString);
    EXPECT_EQ(ScriptingStringToCpp(ScriptingStringNew("")), "");

    // Each euro sign is one UTF-16 unit but three UTF-8 bytes, so the runs of 499 and 500 units
    // give 1497 and 1500 bytes, and the 5000 plain letters give 5000. Short and long results must
    // convert alike.
    const struct
    {
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {u"plain", "plain"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"}, // a surrogate pair becomes one 4-byte sequence
        {std::u16string(499, u'\u20ac'), [] { std::string s; for (int i = 0; i < 499; ++i) s += "\xe2\x82\xac"; return s; }()},
        {std::u16string(500, u'\u20ac'), [] { std::string s; for (int i = 0; i < 500; ++i) s += "\xe2\x82\xac"; return s; }()},
        {std::u16string(5000, u'x'), std::string(5000, 'x')},
    };
    for (const auto& c : cases)
    {
        const core::string converted = ScriptingStringToCpp(StringOfUnits(c.units));
        EXPECT_EQ(std::string(converted.c_str(), converted.size()), c.utf8) << c.units.size() << " units";
        EXPECT_EQ(converted.get_memory_label(), kMemString);
        // The argument wrapper for internal calls must give the same text as the free function.
        ICallString argument{StringOfUnits(c.units)};
        EXPECT_EQ(argument.ToUTF8(), converted);
    }

    // The length counts bytes and the source may go on beyond it: 6 takes "beacon" out of
    // "beacons".
    EXPECT_EQ(ScriptingStringToCpp(ScriptingStringNewWithLength("beacons", 6)), "beacon");
    // Four bytes go in and three UTF-16 units come out, because the last two bytes encode one
    // character.
    EXPECT_EQ(ScriptingStringNewWithLength("ab\xc3\xa9", 4)->GetLength(), 3);
}

TEST(ScriptingArrays, LayoutLengthAndElements)
{
    EXPECT_EQ(GetScriptingArrayLength(nullptr), 0);
    ScriptingArrayPtr numbers = ScriptingArrayNew(ClassOf<int32_t>(), 4, 3);
    EXPECT_EQ(GetScriptingArrayLength(numbers), 3);
    EXPECT_EQ(ScriptingObjectGetClass(numbers), ScriptingClassGetArrayClass(ClassOf<int32_t>(), 1));
    // Elements start 32 bytes into the array, so element 2 of a 4-byte type lies at 32 + 2 * 4 =
    // 40.
    EXPECT_EQ(ScriptingArrayElementAddress(numbers, 2, 4), reinterpret_cast<char*>(numbers) + 40);
    *static_cast<int32_t*>(ScriptingArrayElementAddress(numbers, 1, 4)) = 5;
    EXPECT_EQ(static_cast<int32_t*>(numbers->GetElements())[1], 5);

    ScriptingArrayPtr squares = ScriptingArrayNew(ClassOf<Square>(), 8, 2);
    ScriptingObjectPtr square = ScriptingObjectNew(ClassOf<Square>());
    // Elements of a new reference array start out as null.
    EXPECT_EQ(ScriptingArrayGetObjectElement(squares, 1), nullptr);
    ScriptingArraySetElement(squares, 1, square);
    EXPECT_EQ(ScriptingArrayGetObjectElement(squares, 1), square);

    bool overflow = false;
    try
    {
        // A negative length must raise a managed OverflowException, which reaches C++ as a
        // ManagedException. If nothing is raised, the flag stays false and the test fails.
        ScriptingArrayNew(ClassOf<int32_t>(), 4, -1);
    }
    catch (const brenic::ManagedException& raised)
    {
        overflow = ScriptingObjectGetClass(raised.exception) == ClassOf<System::OverflowException>();
    }
    EXPECT_TRUE(overflow);
}

TEST(ScriptingObjects, BoxingAndUnboxing)
{
    Vector vector{1.5f, 2.5f};
    ScriptingObjectPtr box = ScriptingObjectBox(ClassOf<Vector>(), &vector);
    // The boxed value follows a 16-byte object header.
    EXPECT_EQ(ScriptingObjectUnbox(box), reinterpret_cast<char*>(box) + 16);
    EXPECT_EQ(static_cast<Vector*>(ScriptingObjectUnbox(box))->y, 2.5f);
    ScriptingObjectPtr square = ScriptingObjectNew(ClassOf<Square>());
    // For a reference class the second argument is the address of the reference, and the object it
    // refers to comes back unchanged.
    EXPECT_EQ(ScriptingObjectBox(ClassOf<Square>(), &square), square) << "references are not boxed";
    Mood mood = Mood::Angry;
    // Mood is stored as int16_t, so the box must be read with that width; Angry is the second
    // enumerator, hence 1.
    EXPECT_EQ(*static_cast<int16_t*>(ScriptingObjectUnbox(ScriptingObjectBox(ClassOf<Mood>(), &mood))), 1);
}

TEST(ScriptingHandles, EngineHandlesGoThroughTheRuntime)
{
    ManagedObjectHandle record;
    // Acquiring null takes no handle: the record stays at -1, the value for "none".
    record.Acquire(nullptr, ManagedObjectHandle::kStrong);
    EXPECT_EQ(record.handle, -1);
    EXPECT_EQ(record.GetTarget(), nullptr);

    ScriptingObjectPtr square = ScriptingObjectNew(ClassOf<Square>());
    record.AcquireStrong(square);
    EXPECT_NE(record.handle, -1);
    EXPECT_EQ(record.object, square);
    EXPECT_EQ(record.GetTarget(), square);
    EXPECT_EQ(ScriptingGCHandleGetTarget(static_cast<ScriptingGCHandle>(record.handle)), square);
    // The next Acquire overwrites the handle in the record, so the old number is saved to check
    // that it was released.
    const int32_t strongHandle = record.handle;

    // Acquiring on a record that already holds a handle must release that one first, or the old
    // strong handle would go on keeping the object alive.
    record.Acquire(square, ManagedObjectHandle::kWeak);
    EXPECT_EQ(record.object, nullptr) << "weak handles keep no pointer";
    EXPECT_EQ(record.GetTarget(), square);
    EXPECT_EQ(ScriptingGCHandleGetTarget(static_cast<ScriptingGCHandle>(strongHandle)), nullptr) << "released";

    record.ReleaseAndClear();
    EXPECT_EQ(record.handle, -1);
    EXPECT_EQ(record.handleType, 0);
    // This is -1 seen as unsigned, so looking up the "none" value gives null.
    EXPECT_EQ(ScriptingGCHandleGetTarget(0xffffffffu), nullptr);

    // Dropping a wrapper clears its pointer back at the engine object.
    *reinterpret_cast<void**>(reinterpret_cast<char*>(square) + 16) = &record;
    GetScriptingHandleHooks().clearNativeObjectPointer(square);
    EXPECT_EQ(*reinterpret_cast<void**>(reinterpret_cast<char*>(square) + 16), nullptr);
}

TEST(ScriptingThreads, OtherThreadsAttachOnceAndStay)
{
    ScriptingDomainPtr domain = ScriptingGetCurrentDomain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(ScriptingGetCurrentDomain(), domain);
    ScriptingThreadPtr main = ScriptingThreadGetCurrent();
    ASSERT_NE(main, nullptr);
    // The main thread is already attached, so this pair of calls must leave its thread object as
    // it was.
    ScriptingThreadAttachIfNeeded(domain);
    ScriptingThreadReleaseIfNeeded();
    EXPECT_EQ(ScriptingThreadGetCurrent(), main);

    // Starting from main rather than null means the later null check passes only if the worker
    // really wrote to it.
    ScriptingThreadPtr before = main, first = nullptr, second = nullptr, released = nullptr;
    std::string text;
    std::thread worker(
        [&]
        {
            before = ScriptingThreadGetCurrent();
            ScriptingThreadAttachIfNeeded(domain);
            first = ScriptingThreadGetCurrent();
            ScriptingThreadAttachIfNeeded(domain);
            second = ScriptingThreadGetCurrent();
            ScriptingStringPtr string = ScriptingStringNew("from a worker");
            // Only this thread's local variable refers to the string, so reading it afterwards
            // relies on the collection keeping what an attached thread still uses.
            ScriptingGCCollect();
            text = ScriptingStringToCpp(string).c_str();
            ScriptingThreadReleaseIfNeeded();
            released = ScriptingThreadGetCurrent();
            // Releasing leaves the thread attached, so it is detached explicitly before it ends.
            ScriptingThreadDetach(released);
        });
    worker.join();
    EXPECT_EQ(before, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, main);
    EXPECT_EQ(second, first);
    EXPECT_EQ(released, first) << "release-if-needed keeps the thread attached";
    EXPECT_EQ(text, "from a worker");
}
