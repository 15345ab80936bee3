/*
 * Tests core::string in its three kinds of storage (characters inside the object, an owned heap
 * block and borrowed characters), then the common type name table and ConstantString, which builds
 * on it. Many checks compare addresses and not just text, because the point is whether characters
 * were shared, reused or copied. A non-const data() on a borrowed string makes a copy first, so
 * the tests read through const access wherever sharing must survive. The ConstantString tests need
 * the runtime initialisations to have run.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Strings/CommonTypeNameTable.h"
#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

// 15 characters are the most that fit inside the object; the sixteenth forces a heap block, here
// with a capacity of exactly 16. Without a label argument the string uses kMemString.
TEST(CoreString, StorageFollowsLengthAndLabel)
{
    const core::string fifteen("123456789012345");
    EXPECT_TRUE(fifteen.is_embedded());
    EXPECT_EQ(fifteen.capacity(), 15u);
    EXPECT_EQ(fifteen.get_memory_label(), kMemString);

    const core::string sixteen("1234567890123456", kMemTempAlloc);
    EXPECT_TRUE(sixteen.owns_data());
    EXPECT_EQ(sixteen.capacity(), 16u);
    EXPECT_EQ(sixteen.get_memory_label(), kMemTempAlloc);
    EXPECT_STREQ(sixteen.c_str(), "1234567890123456");

    // An owned block big enough is reused for shorter texts.
    core::string reused("a text that needs a heap block");
    // Kept to show that the shorter text lands in the same block, and does not go back to the
    // inline characters although it would fit there.
    const char* block = reused.data();
    reused = "short";
    EXPECT_EQ(reused.data(), block);
    EXPECT_EQ(reused, "short");
}

TEST(CoreString, AssignFromOwnCharactersMovesInPlace)
{
    // 8 characters sit inside the object and 26 in a heap block, so both kinds of storage are
    // covered.
    for (const char* text : {"abcdefgh", "abcdefghijklmnopqrstuvwxyz"})
    {
        core::string s(text);
        const char* before = s.data();
        const size_t capacity = s.capacity();
        // Source and target overlap, and the count reaches too far: with 8 characters, 8 are asked
        // for from position 2, where 6 are left. The result is those 6, with no new block.
        s.assign(s.data() + 2, s.size());
        EXPECT_EQ(std::string(s.c_str()), std::string(text + 2));
        EXPECT_EQ(s.size(), std::strlen(text) - 2);
        EXPECT_EQ(s.data(), before);
        EXPECT_EQ(s.capacity(), capacity);
    }
}

TEST(CoreString, BorrowedStringsCopyBeforeChangingAndShareOnAssignment)
{
    const char source[] = "borrowed characters, not terminated here";
    core::string borrowed(core::borrow_external, source, 8);
    const core::string& view = borrowed; // reading through a const view copies nothing
    EXPECT_TRUE(borrowed.is_external());
    EXPECT_EQ(view.data(), static_cast<const char*>(source));
    EXPECT_EQ(borrowed.capacity(), 8u);

    core::string other;
    other = borrowed;
    EXPECT_TRUE(other.is_external());
    // as_const selects the const data(). The plain one would make other take its own copy, and the
    // addresses would differ.
    EXPECT_EQ(std::as_const(other).data(), static_cast<const char*>(source));

    const core::string copy(borrowed);
    EXPECT_TRUE(copy.is_external());

    // Asking for writable characters ends the borrowing: the string copies its 8 characters first,
    // so the write below doesn't reach source.
    char* writable = borrowed.data();
    EXPECT_NE(writable, source);
    EXPECT_FALSE(borrowed.is_external());
    EXPECT_STREQ(borrowed.c_str(), "borrowed");
    writable[0] = 'B';
    EXPECT_EQ(source[0], 'b');

    // Clearing a borrowed string frees nothing (the sanitizer build would see a bad free).
    other.clear();
    EXPECT_TRUE(other.empty());
    EXPECT_TRUE(other.is_embedded());

    // c_str terminates a borrowed view by taking a copy.
    core::string terminated(core::borrow_external, source, 5);
    EXPECT_STREQ(terminated.c_str(), "borro");

    // Changes to a borrowed string never write into the borrowed characters.
    core::string shrinking(core::borrow_external, source, 20);
    // The text goes from "borr" to "orr" to "orr!", with each kind of change made on a string that
    // started out borrowed.
    shrinking.resize(4);
    shrinking.erase(0, 1);
    shrinking.append("!");
    EXPECT_EQ(shrinking, "orr!");
    EXPECT_STREQ(source, "borrowed characters, not terminated here");
}

TEST(CoreString, AppendGrowsAndHandlesItself)
{
    core::string s("abcdefghij");
    // 20 characters no longer fit inside the object, so the storage changes while the source is
    // the string itself. The old characters must be read before they are given up.
    s.append(s);
    EXPECT_EQ(s, "abcdefghijabcdefghij");
    s.append(s.data() + 5, 3);
    EXPECT_EQ(s, "abcdefghijabcdefghijfgh");

    core::string growing;
    growing.append("0123456789012345"); // 16: beyond the inline 15
    EXPECT_EQ(growing.capacity(), 30u); // doubled from the inline capacity
    growing.append("x");
    EXPECT_EQ(growing.capacity(), 30u);
    EXPECT_EQ(growing, "0123456789012345x");

    core::string empty;
    empty.append("", 0);
    EXPECT_TRUE(empty.empty());
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(CoreString, FindCompareSubstrErase)
{
    const core::string s("hello world");
    // An empty pattern matches at the start position itself.
    EXPECT_EQ(s.find("", 4, 0), 4u);
    EXPECT_EQ(s.find("world"), 6u);
    EXPECT_EQ(s.find("world", 7), core::string::npos);
    EXPECT_EQ(s.find("worlds"), core::string::npos);
    EXPECT_EQ(s.find("o"), 4u);
    EXPECT_EQ(s.find('o', 5), 7u);
    EXPECT_EQ(s.rfind('o'), 7u);
    EXPECT_EQ(s.find("lo w"), 3u);
    EXPECT_EQ(s.find_first_of(" w"), 5u);
    // Any one of the given characters counts, not the sequence: the last 'l' is at 9, behind the
    // last 'o' at 7.
    EXPECT_EQ(s.find_last_of("lo"), 9u);

    // The result is a difference and not just a sign. It comes from the first differing
    // characters, or from the lengths if one text begins the other: 3 - 6 = -3. Characters count
    // as unsigned, so "\xff" against "a" gives 255 - 97 = 158; signed ones would turn the order
    // round.
    const struct
    {
        const char* a;
        const char* b;
        int expected;
    } comparisons[] = {
        {"abc", "abd", -1},   {"abd", "abc", 1}, {"abc", "abcdef", -3},
        {"abcdef", "abc", 3}, {"abc", "abc", 0}, {"\xff", "a", 0xff - 'a'},
    };
    for (const auto& c : comparisons)
        EXPECT_EQ(core::string(c.a).compare(core::string(c.b)), c.expected) << c.a << " " << c.b;

    const core::string labelled("substring source", kMemTempAlloc);
    const core::string part = labelled.substr(3, 6);
    EXPECT_EQ(part, "string");
    EXPECT_EQ(part.get_memory_label(), kMemTempAlloc);
    // A count past the end is cut: 16 characters less 10 leave the 6 of "source".
    EXPECT_EQ(labelled.substr(10, 100), "source");

    core::string e("0123456789");
    e.erase(2, 3);
    EXPECT_EQ(e, "0156789");
    e.erase(5);
    EXPECT_EQ(e, "01567");
    // Position 5 is now the end of the string, where erasing is allowed and removes nothing.
    e.erase(5, 2);
    EXPECT_EQ(e, "01567");
}

// A plain literal has no label, so the result takes that of the core::string on either side. With
// two core::strings the left one decides.
TEST(CoreString, ConcatenationTakesTheEngineStringsLabel)
{
    const core::string left("left-", kMemTempAlloc);
    const core::string right("right", kMemUtility);
    const core::string a = left + "text";
    const core::string b = "text" + right;
    const core::string c = core::ConcatStrings(left, right);
    EXPECT_EQ(a, "left-text");
    EXPECT_EQ(a.get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(b, "textright");
    EXPECT_EQ(b.get_memory_label(), kMemUtility);
    EXPECT_EQ(c, "left-right");
    EXPECT_EQ(c.get_memory_label(), kMemTempAlloc);
}

TEST(CoreString, ToLowerChangesOnlyUpperCaseLetters)
{
    // The bytes \xc3\x89 form one non-ASCII letter in UTF-8 and must pass unchanged. A hex escape
    // takes in all hex digits that follow, so the letter after \x89 must not be one of a to f.
    const core::string lowered = ToLower(core::string("ABC-def\xc3\x89Z", kMemTempAlloc));
    EXPECT_EQ(lowered, "abc-def\xc3\x89z");
    EXPECT_EQ(lowered.get_memory_label(), kMemTempAlloc);
}

TEST(CoreString, MoveAndInsertKeepContents)
{
    core::string owner("a string long enough for the heap");
    const char* block = owner.data();
    core::string moved(std::move(owner));
    // The heap block changes hands and is not copied, and the source is left empty.
    EXPECT_EQ(moved.data(), block);
    EXPECT_TRUE(owner.empty());

    core::string s("ace");
    s.insert(1, "b");
    s.insert(3, "d");
    EXPECT_EQ(s, "abcde");
    // The inserted text is the string itself, which has to be shifted to make room, so its
    // characters must not be read from where they have already moved.
    s.insert(0, s);
    EXPECT_EQ(s, "abcdeabcde");
    s.replace(0, 5, "X");
    EXPECT_EQ(s, "Xabcde");
}

// The constants are positions in one block of zero-terminated names. Data that stores such
// positions depends on them, so a name that moves, or a changed count, breaks this test.
TEST(CommonTypeNameTable, OffsetsMatchTheFileFormat)
{
    EXPECT_STREQ(GetCommonTypeName(kCommonStringAABB), "AABB");
    EXPECT_STREQ(GetCommonTypeName(kCommonString_m_Version), "m_Version");
    EXPECT_STREQ(GetCommonTypeName(kCommonStringPPtrMaterial), "PPtr<Material>");
    EXPECT_STREQ(GetCommonTypeName(kCommonStringTransform), "Transform");
    EXPECT_STREQ(GetCommonTypeName(kCommonStringTypePtr), "Type*");
    EXPECT_STREQ(GetCommonTypeName(kCommonStringEmpty), "");
    EXPECT_EQ(kCommonTypeNameTable[kCommonTypeNameTableSize - 2], '\0');
    int names = 0;
    // Steps from name to name over each terminator. It stops one byte before the end of the table,
    // so a name that began on that last byte would not be counted.
    for (const char* p = GetCommonTypeNameTableBegin(); p < GetCommonTypeNameTableEnd() - 1;
         p += std::strlen(p) + 1)
        ++names;
    EXPECT_EQ(names, 101);
}

class ConstantStringTest : public testing::Test
{
protected:
    // The common-string index is made by the runtime initialisations.
    void SetUp() override { RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); }
};

TEST_F(ConstantStringTest, CommonNamesPointIntoTheTable)
{
    const std::string copy = "Transform"; // a different pointer with the same text
    ConstantString name(copy.c_str(), kMemString);
    // Compares addresses: the name was found by its text and now points into the table, not at
    // copy.
    EXPECT_EQ(name.c_str(), GetCommonTypeName(kCommonStringTransform));
    EXPECT_TRUE(name.owns_no_memory());
    // -1 marks a name without a counter, as the table's characters are never freed.
    EXPECT_EQ(GetConstantStringReferenceCount(name), -1);

    const ConstantString empty;
    EXPECT_EQ(empty.c_str(), GetCommonTypeName(kCommonStringEmpty));
    EXPECT_TRUE(empty.empty());

    EXPECT_EQ(FindCommonTypeName("unsigned long long"), GetCommonTypeName(kCommonStringUnsignedLongLong));
    EXPECT_EQ(FindCommonTypeName("NotAType"), nullptr);
}

TEST_F(ConstantStringTest, OtherTextsShareOneCountedCopy)
{
    // On the heap so that it can be deleted below while another owner of the text lives on.
    ConstantString* first = new ConstantString("MyOwnComponentName", kMemTempAlloc);
    EXPECT_FALSE(first->owns_no_memory());
    EXPECT_EQ(GetConstantStringReferenceCount(*first), 1);
    {
        ConstantString second(*first);
        EXPECT_EQ(second.c_str(), first->c_str());
        EXPECT_EQ(GetConstantStringReferenceCount(*first), 2);
        ConstantString third;
        third = second;
        EXPECT_EQ(GetConstantStringReferenceCount(*first), 3);
        // reset gives up the reference at once. The end of the block then only has to drop that of
        // second, which brings the count from 2 to 1.
        third.reset();
        EXPECT_EQ(GetConstantStringReferenceCount(*first), 2);
    }
    EXPECT_EQ(GetConstantStringReferenceCount(*first), 1);
    // The count rises to 2, and deleting first takes it back to 1 without freeing the text.
    ConstantString survivor(*first);
    delete first;
    EXPECT_STREQ(survivor.c_str(), "MyOwnComponentName");
    EXPECT_EQ(GetConstantStringReferenceCount(survivor), 1);

    // Re-assigning its own text keeps a valid copy.
    survivor.assign(survivor.c_str(), kMemTempAlloc);
    EXPECT_STREQ(survivor.c_str(), "MyOwnComponentName");
    EXPECT_EQ(survivor, "MyOwnComponentName");
}
