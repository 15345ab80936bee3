/*
 * Drives dynamic_array through growth, resizing, external views, copies, moves and edits, and
 * checks size, capacity, data pointer and memory label along the way. An unchanged data pointer
 * stands for "nothing was reallocated", and Contents turns an array into a vector so that one
 * comparison covers count, order and values. Tracked makes missed or doubled destructor calls
 * visible through its static counter. That counter is the one state that outlives a test body, so
 * it has to be back at zero when the arrays using it are gone.
 */
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Counts live instances, so that every construction is matched by exactly one destruction.
struct Tracked
{
    static int s_Live;
    int value;

    explicit Tracked(int v = 0) : value(v) { ++s_Live; }
    Tracked(const Tracked& other) : value(other.value) { ++s_Live; }
    // A moved-from object is still destroyed later, so a move has to count up as well; otherwise
    // moving elements to new storage would drive the counter below the real number.
    Tracked(Tracked&& other) noexcept : value(other.value) { ++s_Live; }
    // Assignment neither starts nor ends an instance, so the defaulted operators leave the counter
    // alone.
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --s_Live; }
};
int Tracked::s_Live = 0;

template <typename T, size_t A>
std::vector<T> Contents(const dynamic_array<T, A>& array)
{
    return std::vector<T>(array.begin(), array.end());
}
} // namespace

TEST(DynamicArray, LayoutIsDataLabelSizeCapacity)
{
    // Serialized code and debuggers read these fields in this order.
    EXPECT_EQ(sizeof(dynamic_array<int>), 32u);
    EXPECT_EQ(dynamic_array<int>().get_memory_label(), kMemDynamicArray);
}

TEST(DynamicArray, AppendingDoublesTheCapacityFromOne)
{
    dynamic_array<int> array(kMemTest);
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        array.push_back(i * 3);
        capacities.push_back(array.capacity());
    }
    // Pushes 1, 2, 3, 5 and 9 find the array full. The ninth, for example, meets 8 of 8 slots used
    // and doubles to 16.
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21, 24}));
    EXPECT_EQ(array.get_memory_label(), kMemTest);
}

TEST(DynamicArray, ReserveOfSmallerOrEqualCountChangesNothing)
{
    dynamic_array<int> array;
    // The capacity becomes exactly 10, not the next power of two; the loop below relies on that.
    ASSERT_TRUE(array.reserve(10));
    array.push_back(7);
    int* const data = array.data();
    for (size_t n : {0u, 1u, 10u})
    {
        EXPECT_TRUE(array.reserve(n));
        EXPECT_EQ(array.data(), data);
        EXPECT_EQ(array.capacity(), 10u);
        EXPECT_EQ(array.size(), 1u);
    }
}

TEST(DynamicArray, GrowingResizeReservesExactlyOrDoubles)
{
    // Growth that is not exact takes the larger of the new size and twice the old capacity: 4 to 5
    // gives max(5, 8) = 8, while 4 to 9 gives max(9, 8) = 9. Exact growth takes 5 for 5. A size
    // that already fits leaves the capacity at 4.
    const struct
    {
        size_t capacity;
        size_t newSize;
        bool exact;
        size_t expectedCapacity;
    } cases[] = {
        {0, 5, false, 5}, {4, 5, false, 8}, {4, 5, true, 5}, {4, 8, false, 8},
        {4, 9, false, 9}, {4, 3, false, 4}, {4, 4, true, 4},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> array;
        array.reserve(c.capacity);
        ASSERT_TRUE(array.resize_uninitialized(c.newSize, c.exact));
        EXPECT_EQ(array.size(), c.newSize);
        EXPECT_EQ(array.capacity(), c.expectedCapacity)
            << "capacity " << c.capacity << " to " << c.newSize << (c.exact ? " exact" : "");
    }
}

TEST(DynamicArray, ResizeWithValueCopiesNewElementsAndDestroysCutOnes)
{
    {
        dynamic_array<Tracked> array;
        // The temporary is destroyed at the end of this statement, so the count that follows
        // covers the five elements alone.
        array.resize_initialized(5, Tracked(4));
        EXPECT_EQ(Tracked::s_Live, 5);
        // Shrinking ignores the fill value: three elements are destroyed, none becomes 9, and the
        // storage for five stays.
        array.resize_initialized(2, Tracked(9));
        EXPECT_EQ(Tracked::s_Live, 2);
        EXPECT_EQ(array.capacity(), 5u);
        // Four elements fit the kept capacity of 5, so the two survivors keep value 4 and only
        // elements 2 and 3 are built from 6.
        array.resize_filled(4, Tracked(6));
        ASSERT_EQ(array.size(), 4u);
        EXPECT_EQ(array[1].value, 4);
        EXPECT_EQ(array[3].value, 6);
        // The fill value may be one of the array's own elements, even when growing moves them.
        array.resize_initialized(20, array[0]);
        EXPECT_EQ(array[19].value, 4);
        EXPECT_EQ(Tracked::s_Live, 20);
    }
    EXPECT_EQ(Tracked::s_Live, 0);
}

TEST(DynamicArray, ElementsThatPointIntoThemselvesSurviveGrowth)
{
    // Short strings keep their characters inside the object; a bytewise move would leave them pointing
    // into freed storage.
    dynamic_array<std::string> array;
    for (int i = 0; i < 100; ++i)
        array.push_back(std::to_string(i));
    // After this, index 50 holds "49", because everything from "1" on has shifted up by one.
    // Erasing index 50 therefore removes "49", and "50" slides into its place.
    array.insert(array.begin() + 1, std::string("inserted"));
    array.erase(array.begin() + 50);
    array.shrink_to_fit();
    ASSERT_EQ(array.size(), 100u);
    // Pushing had doubled the capacity to 128, so the shrink moves the strings once more.
    EXPECT_EQ(array.capacity(), 100u);
    EXPECT_EQ(array[0], "0");
    EXPECT_EQ(array[1], "inserted");
    EXPECT_EQ(array[2], "1");
    EXPECT_EQ(array[50], "50");
    EXPECT_EQ(array[99], "99");
}

TEST(DynamicArray, ViewOfExternalMemoryCopiesOnlyWhenItMustGrow)
{
    // The two trailing zeros lie outside the view and would show a write past its end.
    int external[6] = {1, 2, 3, 4, 0, 0};
    {
        dynamic_array<int> array(kMemTest);
        // Without a third pointer the capacity equals the size, so the view has no spare room.
        array.assign_external(external, external + 4);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(array.data(), external);
        EXPECT_EQ(array.capacity(), 4u);
        EXPECT_TRUE(array.reserve(4));
        EXPECT_EQ(array.data(), external);

        array[0] = 10; // a view writes through to the viewed memory
        // 16 exceeds the viewed 4, which forces the copy into owned storage. The 10 written above
        // comes along because the copy is taken only now.
        ASSERT_TRUE(array.reserve(16));
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(array.data(), external);
        EXPECT_EQ(array.capacity(), 16u);
        EXPECT_EQ(array.get_memory_label(), kMemTest);
        EXPECT_EQ(Contents(array), (std::vector<int>{10, 2, 3, 4}));
        // From here on writes reach the owned copy, so external[1] must still be 2 at the end.
        array[1] = 20;
        array.push_back(5);
    }
    // Neither the copy nor the destructor touched the external buffer (freeing a stack buffer would
    // also trip the sanitizers).
    EXPECT_EQ(std::vector<int>(external, external + 6), (std::vector<int>{10, 2, 3, 4, 0, 0}));
}

TEST(DynamicArray, ViewWithSpareRoomFillsItBeforeCopying)
{
    uint16_t buffer[3] = {};
    dynamic_array<uint16_t> array;
    // The third pointer ends the capacity: the view starts with size 0 and room for 3.
    array.assign_external(buffer, buffer, buffer + 3);
    array.push_back(1);
    array.push_back(2);
    array.push_back(3);
    EXPECT_EQ(array.data(), buffer);
    EXPECT_EQ(buffer[2], 3);
    // With 3 of 3 slots used, this push doubles the capacity to 6 and leaves the buffer behind.
    array.push_back(4);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_EQ(Contents(array), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST(DynamicArray, DroppingAViewFreesNothing)
{
    int external[3] = {5, 6, 7};
    dynamic_array<int> array;
    array.push_back(1); // owned storage is freed when the view replaces it
    array.assign_external(external, external + 3);
    array.shrink_to_fit();
    EXPECT_EQ(array.data(), external);
    array.clear_dealloc();
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.capacity(), 0u);
    // An array without storage counts as owning, just like a new one.
    EXPECT_TRUE(array.owns_data());

    dynamic_array<int> copied;
    copied.assign_external(external, external + 3);
    // Copying a view copies its elements, so the result does not depend on the external buffer.
    dynamic_array<int> copy(copied);
    EXPECT_TRUE(copy.owns_data());
    EXPECT_NE(copy.data(), external);
    EXPECT_EQ(Contents(copy), (std::vector<int>{5, 6, 7}));
}

TEST(DynamicArray, CountsThatCannotBeAllocatedAreRefused)
{
    // Counts as read from a damaged file: the byte size would wrap to a small number, or the count
    // does not fit the capacity bits.
    const size_t counts[] = {SIZE_MAX / 8 + 2, (size_t(1) << 61) + 1, size_t(1) << 63, SIZE_MAX};
    for (size_t count : counts)
    {
        LogCapture log;
        dynamic_array<uint64_t> array;
        // One stored element lets the checks below prove that a refusal leaves pointer, size,
        // capacity and value alone.
        array.push_back(42);
        uint64_t* const data = array.data();
        EXPECT_FALSE(array.reserve(count)) << count;
        EXPECT_FALSE(array.resize_uninitialized(count, true)) << count;
        EXPECT_FALSE(array.resize_initialized(count, 0)) << count;
        EXPECT_EQ(array.data(), data);
        EXPECT_EQ(array.size(), 1u);
        EXPECT_EQ(array.capacity(), 1u);
        EXPECT_EQ(array[0], 42u);
        ASSERT_FALSE(log.Entries().empty());
        EXPECT_EQ(log.Entries()[0].mode, kLogModeError);
    }
}

TEST(DynamicArray, CopyTakesTheSourceLabelAndMoveTakesTheStorage)
{
    dynamic_array<int> source(kMemTest);
    source.push_back(1);
    source.push_back(2);
    source.push_back(3);

    dynamic_array<int> copy(source);
    EXPECT_EQ(copy.get_memory_label(), kMemTest);
    // The source has grown to capacity 4, but the copy allocates for its 3 elements.
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(Contents(copy), Contents(source));

    int* const data = source.data();
    dynamic_array<int> moved(kMemTempAlloc);
    // Gives the target storage and a label of its own, both of which the move has to replace.
    moved.push_back(9);
    moved = std::move(source);
    EXPECT_EQ(moved.data(), data);
    EXPECT_EQ(moved.get_memory_label(), kMemTest);
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.data(), nullptr);
}

TEST(DynamicArray, LabelChangesOnlyWithoutOwnedStorage)
{
    dynamic_array<int> array;
    EXPECT_TRUE(array.set_memory_label(kMemSerialization));
    array.push_back(1);
    EXPECT_EQ(array.get_memory_label(), kMemSerialization);
    // The array holds storage obtained under the old label, so the change is refused and the label
    // stays. After clear_dealloc nothing is held and it succeeds.
    EXPECT_FALSE(array.set_memory_label(kMemTest));
    EXPECT_EQ(array.get_memory_label(), kMemSerialization);
    array.clear_dealloc();
    EXPECT_TRUE(array.set_memory_label(kMemTest));
}

TEST(DynamicArray, BracedLabelMakesAnEmptyArrayEvenForIntegerElements)
{
    // Braces prefer an initializer_list constructor, so a label that converted to the element type
    // would become a single element.
    dynamic_array<int32_t> ints{kMemFile};
    dynamic_array<uint8_t> bytes{kMemTest};
    EXPECT_TRUE(ints.empty());
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ints.get_memory_label(), kMemFile);
    EXPECT_EQ(bytes.get_memory_label(), kMemTest);
}

TEST(DynamicArray, InsertAndEraseKeepOrderIncludingOwnElements)
{
    dynamic_array<int> array({1, 2, 3, 4}, kMemDynamicArray);
    // Leaves no spare slot, so the insertion below has to grow while its source range points into
    // the old storage.
    array.shrink_to_fit();
    ASSERT_EQ(array.capacity(), 4u);
    // Inserting the array's own elements while it must grow.
    array.insert(array.begin() + 1, array.begin(), array.end());
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 1, 2, 3, 4, 2, 3, 4}));
    array.erase(array.begin() + 2, array.begin() + 5);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 1, 2, 3, 4}));
    array.shrink_to_fit();
    // The array is full again, and the argument refers to an element that this push relocates.
    array.push_back(array[4]);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 1, 2, 3, 4, 4}));
    array.pop_back();
    array.erase(array.begin());
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2, 3, 4}));
}

TEST(DynamicArray, StorageHasTheArrayAlignment)
{
    dynamic_array<float, 64> array;
    for (int i = 0; i < 33; ++i)
    {
        // Capacity passes through 1, 2, 4 and so on up to 64, so the check sees a fresh allocation
        // at each step.
        array.push_back(float(i));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 64, 0u) << i;
    }
    array.shrink_to_fit();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 64, 0u);
}
