/*
 * Covers the basic promises of the object model: what a new object, string, array or box contains,
 * how references and interfaces behave, and what class records answer. Objects are made through
 * the runtime's creation calls and then inspected through typed members or raw addresses. Failures
 * are observed by running a lambda and comparing the class of the exception it raised. The class
 * tests rely on records, images and type objects having one address each, so they compare
 * pointers.
 */
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Platform/Brenic/Tests/TestClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace BrenicTests;

using BrenicTesting::MessageOf;
using BrenicTesting::RaisedClass;

TEST(BrenicObjects, NewRunsTheCtorChainOnZeroedMemory)
{
    brenic::Ref<Leaf> leaf = brenic::New<Leaf>();
    EXPECT_EQ(leaf->GetClass(), brenic::ClassOf<Leaf>());
    EXPECT_EQ(leaf->value, 7); // the base's Ctor, called by the derived one
    EXPECT_EQ(leaf->weight, 2.5f);
    EXPECT_EQ(leaf->next, nullptr);
    EXPECT_EQ(leaf->precise, 0.0);
    EXPECT_EQ(leaf->Kind(), 2);

    // Allocation and construction are separate steps: the same field that was 7 after New is 0
    // here, so callers of NewObject have to run a constructor themselves if they need one.
    System::Object* raw = brenic::NewObject(brenic::ClassOf<Leaf>());
    EXPECT_EQ(static_cast<Leaf*>(raw)->value, 0) << "NewObject runs no constructor";
}

TEST(BrenicObjects, StringsHoldUTF16WithTheirLength)
{
    // The literal with the emoji is split before "b" because a hexadecimal escape takes every hex
    // digit that follows, and b is one.
    const struct
    {
        const char* utf8;
        std::u16string units;
    } cases[] = {
        {"", u""},
        {"Beacon", u"Beacon"},
        {"gr\xc3\xbc\xc3\x9f", u"gr\u00fc\u00df"},
        {"\xe2\x82\xac 5", u"\u20ac 5"},
        // Beyond U+FFFF: a surrogate pair each, the highest character included.
        {"a\xf0\x9f\x98\x80" "b", u"a\U0001F600b"},
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", u"\U00010000\U0010FFFF"},
        // A sequence cut off by the end is dropped; illegal input gives an empty string.
        {"ok\xf0\x9f\x98", u"ok"},
        {"bad\xf5\x80\x80\x80", u""},
        {"\xed\xa0\x80", u""}, // an encoded surrogate
    };
    for (const auto& c : cases)
    {
        System::String* string = brenic::NewString(c.utf8);
        // The lengths must agree before memcmp runs, or it could read past the shorter text.
        // Length counts UTF-16 units, so "a", one emoji and "b" give 1 + 2 + 1 = 4.
        ASSERT_EQ(string->GetLength(), static_cast<int32_t>(c.units.size())) << c.utf8;
        EXPECT_EQ(std::memcmp(string->GetChars(), c.units.data(), c.units.size() * 2), 0) << c.utf8;
        // The terminating zero sits just after the last unit and is not part of the length.
        EXPECT_EQ(string->GetChars()[string->GetLength()], 0) << "terminated";
        EXPECT_EQ(string->GetClass(), brenic::ClassOf<System::String>());
    }
}

TEST(BrenicObjects, ArraysAreZeroFilledAndChecked)
{
    brenic::Ref<brenic::Array<int32_t>> numbers = brenic::NewArrayOf<int32_t>(5);
    EXPECT_EQ(numbers->GetLength(), 5);
    // A one-dimensional array made this way carries no bounds record; its size is in the length
    // field.
    EXPECT_EQ(numbers->m_Bounds, nullptr);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ((*numbers)[i], 0);
    (*numbers)[4] = 9;
    EXPECT_EQ(numbers->Data()[4], 9);
    // Index 5 is the first one past the end of five elements, and -1 the first one before the
    // start.
    EXPECT_EQ(RaisedClass([&] { (*numbers)[5] = 1; }), brenic::ClassOf<System::IndexOutOfRangeException>());
    EXPECT_EQ(RaisedClass([&] { (*numbers)[-1] = 1; }), brenic::ClassOf<System::IndexOutOfRangeException>());

    EXPECT_EQ(brenic::NewArrayOf<Point>(0)->GetLength(), 0);
    // Both sizes are 8 for different reasons: Point elements are stored inline as whole values,
    // while Node elements are references of pointer size.
    EXPECT_EQ(brenic::GetArrayClass(brenic::ClassOf<Point>(), 1)->elementSize, 8);
    EXPECT_EQ(brenic::GetArrayClass(brenic::ClassOf<Node>(), 1)->elementSize, 8);
    EXPECT_EQ(brenic::GetArrayClass(brenic::ClassOf<uint8_t>(), 1)->elementSize, 1);
    // A negative length raises an overflow, not the index exception used for element access.
    EXPECT_EQ(RaisedClass([] { brenic::NewArray(brenic::ClassOf<int32_t>(), -1); }),
              brenic::ClassOf<System::OverflowException>());
}

TEST(BrenicObjects, BoxesCopyTheValueAfterTheHeader)
{
    Point point{3, 4};
    System::Object* box = brenic::BoxValue(brenic::ClassOf<Point>(), &point);
    // Changing the source after boxing shows that the box holds its own copy: x is still 3 in it.
    point.x = 100;
    EXPECT_EQ(box->GetClass(), brenic::ClassOf<Point>());
    EXPECT_EQ(reinterpret_cast<Point*>(reinterpret_cast<char*>(box) + 16)->x, 3);
    EXPECT_EQ(brenic::ClassOf<Point>()->parent, brenic::ClassOf<System::ValueType>());
}

TEST(BrenicObjects, NullReferencesRaiseThroughRef)
{
    // A null Ref may be held and read with Get; the raise comes from using -> on it.
    brenic::Ref<Node> none = nullptr;
    EXPECT_EQ(RaisedClass([&] { none->value = 1; }), brenic::ClassOf<System::NullReferenceException>());
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(BrenicObjects, InterfacesAreReachedThroughTheObjectStart)
{
    brenic::Ref<Counter> counter = brenic::New<Counter>();
    counter->limit = 2;
    counter->position = -1;
    // The converted reference must still report the start of the whole object, because identity is
    // compared on that address and not on the address of an interface part.
    brenic::Ref<System::Collections::IEnumerator> enumerator = counter;
    EXPECT_EQ(enumerator.GetObject(), counter.GetObject());
    // With position at -1 and limit at 2, two steps succeed and the third reports the end.
    EXPECT_TRUE(enumerator->MoveNext());
    EXPECT_TRUE(enumerator->MoveNext());
    EXPECT_FALSE(enumerator->MoveNext());
    // A failed As gives null and raises nothing.
    EXPECT_EQ(brenic::As<System::Collections::IEnumerator>(brenic::Ref<Node>(brenic::New<Node>())), nullptr);
}

TEST(BrenicClasses, RelationsAndLookups)
{
    using brenic::ClassOf;
    // The two relations differ in the interface row: Counter counts as a subclass of IEnumerator
    // but does not inherit from it. For a class tested against itself both are true, so neither is
    // a strict test.
    const struct
    {
        brenic::ClassRecord* klass;
        brenic::ClassRecord* base;
        bool subclass;
        bool inherits;
    } cases[] = {
        {ClassOf<Leaf>(), ClassOf<Leaf>(), true, true},
        {ClassOf<Leaf>(), ClassOf<Node>(), true, true},
        {ClassOf<Leaf>(), ClassOf<System::Object>(), true, true},
        {ClassOf<Node>(), ClassOf<Leaf>(), false, false},
        {ClassOf<Counter>(), ClassOf<System::Collections::IEnumerator>(), true, false},
        {ClassOf<Point>(), ClassOf<System::ValueType>(), true, true},
        {ClassOf<System::OverflowException>(), ClassOf<System::ArithmeticException>(), true, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(brenic::IsSubclassOf(c.klass, c.base), c.subclass) << c.klass->name << " " << c.base->name;
        EXPECT_EQ(brenic::InheritsFrom(c.klass, c.base), c.inherits) << c.klass->name << " " << c.base->name;
    }

    EXPECT_EQ(brenic::FindClass(&kBrenicTestImage, "BrenicTests", "Leaf"), ClassOf<Leaf>());
    // Class names are matched with their case, and the lookups below must also name the right
    // namespace and image: Leaf is not found under System in the core library.
    EXPECT_EQ(brenic::FindClass(&kBrenicTestImage, "BrenicTests", "leaf"), nullptr);
    EXPECT_EQ(brenic::FindClass(&kBrenicTestImage, "", "Leaf"), nullptr);
    EXPECT_EQ(brenic::FindClass(brenic::GetCorlibImage(), "System", "Leaf"), nullptr);
    EXPECT_EQ(brenic::FindImage("BrenicTests.dll"), &kBrenicTestImage);
    EXPECT_EQ(brenic::FindImage("mscorlib.dll"), brenic::GetCorlibImage());
}

TEST(BrenicClasses, MessagesAndRuntimeMethodsAreFoundByTheDescribeBlock)
{
    // Leaf declares Update and Ctor without listing them; Node's Ctor is its own.
    const brenic::MethodRecord* update = brenic::FindMethod(brenic::ClassOf<Leaf>(), "Update", 0, brenic::kSearchDeclaredOnly);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->declaringClass, brenic::ClassOf<Leaf>());
    // The constructor is looked up as ".ctor", not by its C++ name Ctor. Declared-only search
    // keeps Node's constructor from answering for Leaf.
    EXPECT_EQ(brenic::FindMethod(brenic::ClassOf<Leaf>(), ".ctor", 0, brenic::kSearchDeclaredOnly)->declaringClass,
              brenic::ClassOf<Leaf>());
    EXPECT_EQ(brenic::FindMethod(brenic::ClassOf<Node>(), "Update", -1), nullptr) << "inherited downwards only";
    EXPECT_TRUE(brenic::ClassOf<Finalizable>()->hasFinalizer);
    EXPECT_FALSE(brenic::ClassOf<Node>()->hasFinalizer);
}

TEST(BrenicClasses, AFailingClassConstructorFailsEveryCreation)
{
    // The final count expects exactly one more run, so nothing else in the process may have
    // triggered Broken's class constructor before this test.
    const int32_t before = Broken::s_Touched;
    // The first attempt runs the class constructor and fails; the second has to fail the same way
    // without running it again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        System::Object* exception = nullptr;
        try
        {
            brenic::NewObject(brenic::ClassOf<Broken>());
        }
        catch (const brenic::ManagedException& raised)
        {
            exception = raised.exception;
        }
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->GetClass(), brenic::ClassOf<System::TypeInitializationException>());
        // The message is the name of the class that could not be initialised, not the text of the
        // original failure.
        EXPECT_EQ(MessageOf(exception), "Broken");
    }
    EXPECT_EQ(Broken::s_Touched, before + 1) << "the class constructor runs once";
}

TEST(BrenicClasses, TypeObjectsAreOnePerClass)
{
    System::Object* type = brenic::GetTypeObject(brenic::ClassOf<Node>());
    // Asking twice gives the same object, which is what lets type objects be compared by
    // reference.
    EXPECT_EQ(brenic::GetTypeObject(brenic::ClassOf<Node>()), type);
    EXPECT_NE(brenic::GetTypeObject(brenic::ClassOf<Leaf>()), type);
    EXPECT_EQ(brenic::ClassFromTypeObject(type), brenic::ClassOf<Node>());
    // An ordinary object is answered with null, so callers can test whether an object stands for a
    // type.
    EXPECT_EQ(brenic::ClassFromTypeObject(brenic::New<Node>().GetObject()), nullptr);
}
