/*
 * Pins the memory layout of managed objects by comparing three sources: the addresses of members
 * in live objects, the runtime's offset constants, and the offsets and sizes stored in class
 * records. The first test measures a string, an array and a box, then reads field records by index
 * and by name. The second compares recorded instance sizes with sizeof for classes visible here,
 * then runs the shared check, which returns a count of the classes it covered.
 */
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Testing/ClassLayoutCheck.h"
#include "Platform/Brenic/Tests/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The managed layout the engine reads and writes directly, and the describe blocks of every class the
// program holds.

namespace
{
// Gives the distance in bytes, so both pointers must lie in the same object.
int32_t OffsetIn(const void* object, const void* member)
{
    return static_cast<int32_t>(static_cast<const char*>(member) - static_cast<const char*>(object));
}
} // namespace

TEST(BrenicLayout, HeaderArrayStringAndBoxOffsets)
{
    System::String* string = brenic::NewString("ab");
    EXPECT_EQ(OffsetIn(string, &string->m_StringLength), brenic::kStringLengthOffset);
    EXPECT_EQ(OffsetIn(string, string->GetChars()), brenic::kStringCharsOffset);
    // Reads the length through a literal 16, so a member and its constant that moved together
    // would still fail here.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(string) + 16), 2);

    System::Array* array = brenic::NewArray(brenic::ClassOf<int32_t>(), 3);
    EXPECT_EQ(OffsetIn(array, &array->m_Bounds), brenic::kArrayBoundsOffset);
    EXPECT_EQ(OffsetIn(array, &array->m_MaxLength), brenic::kArrayLengthOffset);
    EXPECT_EQ(OffsetIn(array, array->GetElements()), brenic::kArrayElementsOffset);

    // The class record is the second header word.
    EXPECT_EQ(*reinterpret_cast<brenic::ClassRecord**>(reinterpret_cast<char*>(array) + 8), array->GetClass());
    EXPECT_EQ(OffsetIn(array, &array->m_Class), 8);

    const int64_t value = 0x1122334455667788;
    System::Object* box = brenic::BoxValue(brenic::ClassOf<int64_t>(), &value);
    // The eight bytes of the value all differ, so a payload shifted by even one byte would not
    // compare equal.
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(box) + brenic::kBoxPayloadOffset, &value, 8), 0);

    // List`1: items at 16, size at 24, version at 28; the items are the second field listed.
    brenic::ClassRecord* list = brenic::ClassOf<System::Collections::Generic::List<int32_t>>();
    // Stops the test before fields[1] is read from a shorter field table.
    ASSERT_GE(list->fieldCount, 2);
    EXPECT_STREQ(list->fields[1].name, "_items");
    EXPECT_EQ(list->fields[1].offset, 16);
    EXPECT_EQ(brenic::FindField(list, "_size")->offset, 24);
    EXPECT_EQ(brenic::FindField(list, "_version")->offset, 28);
    // An 8-byte pointer at 16 and two 4-byte integers at 24 and 28 end at 32, with no padding
    // after them.
    EXPECT_EQ(list->instanceSize, 32);

    EXPECT_EQ(brenic::FindField(brenic::ClassOf<BrenicTests::Point>(), "y")->offset, 20)
        << "value-type field offsets are those of the boxed form";
}

TEST(BrenicLayout, EveryClassRecordMatchesItsCppClass)
{
    // Instance sizes are sizeof, checked where the classes are known here.
    EXPECT_EQ(brenic::ClassOf<BrenicTests::Leaf>()->instanceSize, static_cast<int32_t>(sizeof(BrenicTests::Leaf)));
    // The record of a value type counts the 16 header bytes of its box, which sizeof of the bare
    // struct leaves out.
    EXPECT_EQ(brenic::ClassOf<BrenicTests::Point>()->instanceSize, static_cast<int32_t>(16 + sizeof(BrenicTests::Point)));
    EXPECT_EQ(brenic::ClassOf<System::String>()->instanceSize, static_cast<int32_t>(sizeof(System::String)));

    const int checked = BrenicTesting::ExpectClassLayoutsDescribed();
    // The lower bound keeps the check from passing because it found few or no classes to look at.
    EXPECT_GT(checked, 40);
}
