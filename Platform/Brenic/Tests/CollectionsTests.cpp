/*
 * Checks the typed list and dictionary, the string comparers and the untyped table and list for
 * their contents, lookups and the class of exception raised on bad input. Each case builds its own
 * collections, so none depends on entries left by another. Calls expected to fail go through
 * RaisedClass, and its result is compared with the expected class. The typed collections are
 * called directly, while the untyped enumerators come back as plain objects and are driven through
 * method records found by name.
 */
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Platform/Brenic/Tests/TestClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using BrenicTesting::RaisedClass;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

TEST(BrenicCollections, ListGrowsInsertsRemovesAndChecksIndices)
{
    brenic::Ref<List<int32_t>> list = brenic::New<List<int32_t>>();
    EXPECT_EQ(list->get_Count(), 0);
    for (int32_t i = 0; i < 10; ++i)
        list->Add(i * 10);
    // Inserting at the front moves the ten values up by one, so index 5 then holds 40. Removing it
    // leaves 50 there and ten entries in all.
    list->Insert(0, -1);
    list->RemoveAt(5);
    EXPECT_EQ(list->get_Count(), 10);
    const int32_t expected[] = {-1, 0, 10, 20, 30, 50, 60, 70, 80, 90};
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(list->get_Item(i), expected[i]);
    EXPECT_EQ(list->IndexOf(50), 5);
    EXPECT_FALSE(list->Contains(40));
    // With ten entries the last valid index is 9. The limit is the count, so 10 must raise whether
    // or not the storage has room beyond it.
    EXPECT_EQ(RaisedClass([&] { list->get_Item(10); }), brenic::ClassOf<System::ArgumentOutOfRangeException>());
    EXPECT_EQ(RaisedClass([&] { list->RemoveAt(-1); }), brenic::ClassOf<System::ArgumentOutOfRangeException>());
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);

    brenic::ClassRecord* klass = list->GetClass();
    EXPECT_STREQ(klass->name, "List`1");
    // The class record of an instance points to the generic definition and its arguments, and a
    // list of another element type must have a record of its own.
    EXPECT_EQ(klass->genericDefinition, &brenic::kListDefinition);
    EXPECT_EQ(klass->genericArguments[0], brenic::ClassOf<int32_t>());
    EXPECT_NE(brenic::ClassOf<List<brenic::Ref<System::String>>>(), klass);
}

// Applies each random operation to the dictionary and to a std::map, so the map's answer is the
// expected one at every step.
TEST(BrenicCollections, DictionaryMatchesAMapThroughRandomChanges)
{
    brenic::Ref<Dictionary<int32_t, int32_t>> dictionary = brenic::New<Dictionary<int32_t, int32_t>>();
    std::map<int32_t, int32_t> model;
    // A fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(27);
    for (int step = 0; step < 3000; ++step)
    {
        // Drawing from 200 keys over 3000 steps makes overwrites, removals and the return of
        // removed keys frequent.
        const int32_t key = static_cast<int32_t>(random() % 200);
        switch (random() % 3)
        {
        case 0:
            // The step number differs for each store, so a value left over from an earlier store
            // of the same key is noticed.
            dictionary->set_Item(key, step);
            model[key] = step;
            break;
        case 1:
            // The map's erase returns how many entries it removed, 0 or 1, which matches Remove's
            // answer for an absent or present key.
            EXPECT_EQ(dictionary->Remove(key), model.erase(key) == 1);
            break;
        default:
        {
            int32_t value = -1;
            const bool found = dictionary->TryGetValue(key, value);
            ASSERT_EQ(found, model.count(key) == 1) << key;
            // The model is read only for a key it holds: operator[] would insert a missing one and
            // throw off the count comparison below.
            if (found)
            {
                EXPECT_EQ(value, model[key]);
            }
        }
        }
        ASSERT_EQ(dictionary->get_Count(), static_cast<int32_t>(model.size()));
    }
    // The loop uses keys 0 to 199 only, so 1000 cannot be present.
    EXPECT_EQ(RaisedClass([&] { dictionary->get_Item(1000); }),
              brenic::ClassOf<System::Collections::Generic::KeyNotFoundException>());
}

TEST(BrenicCollections, StringKeysCompareByText)
{
    brenic::Ref<Dictionary<brenic::Ref<System::String>, brenic::Ref<BrenicTests::Node>>> names =
        brenic::New<Dictionary<brenic::Ref<System::String>, brenic::Ref<BrenicTests::Node>>>();
    brenic::Ref<BrenicTests::Node> node = brenic::New<BrenicTests::Node>();
    names->Add(brenic::NewString("beacon"), node);
    // The key comes from a second NewString call, so the lookup does not rely on holding the
    // reference that was stored.
    EXPECT_EQ(names->get_Item(brenic::NewString("beacon")), node);
    EXPECT_FALSE(names->ContainsKey(brenic::NewString("Beacon")));
    // The refused Add must leave the entry alone: had it stored null, the read after the
    // collection would go through a null node.
    EXPECT_EQ(RaisedClass([&] { names->Add(brenic::NewString("beacon"), nullptr); }),
              brenic::ClassOf<System::ArgumentException>());
    brenic::Collect();
    EXPECT_EQ(names->get_Item(brenic::NewString("beacon"))->value, 7) << "held through the value array";
}

// With the ordinal case-insensitive comparer, names differing only in letter case are one key: the
// later store replaces the earlier value under the first key's text; removal and growth keep that.
TEST(BrenicCollections, StringKeysThroughTheCaseInsensitiveComparer)
{
    typedef Dictionary<brenic::Ref<System::String>, int32_t> Map;
    brenic::Ref<Map> map = Map::New(System::StringComparer::get_OrdinalIgnoreCase());
    map->set_Item(brenic::NewString("Label"), 1);
    map->set_Item(brenic::NewString("LABEL"), 2);
    map->set_Item(brenic::NewString("\u00e9t\u00e9"), 3);
    // Three stores leave two entries, because the second one fell on the first one's key.
    EXPECT_EQ(map->get_Count(), 2);
    for (const char* probe : {"label", "Label", "lAbEl"})
        EXPECT_EQ(map->get_Item(brenic::NewString(probe)), 2) << probe;
    EXPECT_EQ(map->get_Item(brenic::NewString("\u00c9T\u00c9")), 3) << "Latin-1 letters fold too";
    EXPECT_FALSE(map->ContainsKey(brenic::NewString("labels")));
    // Forty more keys force growth. Entries must still be found by the folded hash afterwards, so
    // KEY39 reaches the value stored under key39.
    for (int32_t i = 0; i < 40; ++i)
        map->Add(brenic::NewString(("key" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(map->get_Item(brenic::NewString("KEY39")), 39);
    EXPECT_TRUE(map->Remove(brenic::NewString("LaBeL")));
    EXPECT_FALSE(map->ContainsKey(brenic::NewString("label")));
    EXPECT_EQ(RaisedClass([&] { map->Add(brenic::NewString("Key0"), 0); }), brenic::ClassOf<System::ArgumentException>());

    System::StringComparer* ordinal = System::StringComparer::get_Ordinal().Get();
    System::StringComparer* folding = System::StringComparer::get_OrdinalIgnoreCase().Get();
    EXPECT_FALSE(ordinal->Equals(brenic::NewString("a"), brenic::NewString("A")));
    EXPECT_TRUE(folding->Equals(brenic::NewString("a"), brenic::NewString("A")));
    // Strings that the comparer calls equal must share a hash, or a lookup could search the wrong
    // bucket and miss the entry.
    EXPECT_EQ(folding->GetHashCode(brenic::NewString("abc")), folding->GetHashCode(brenic::NewString("ABC")));
    EXPECT_EQ(RaisedClass([&] { folding->GetHashCode(nullptr); }), brenic::ClassOf<System::ArgumentNullException>());
}

// The untyped collections as the engine's conversions drive them: by name, through the invoker.
TEST(BrenicCollections, UntypedCollectionsAddEnumerateAndRefuseChangesWhileEnumerating)
{
    using System::Collections::ArrayList;
    using System::Collections::Hashtable;
    brenic::Ref<Hashtable> table = brenic::New<Hashtable>();
    for (int i = 0; i < 9; ++i)
        table->Add(brenic::NewString(("key" + std::to_string(i)).c_str()), BrenicTesting::Box<int32_t>(i));
    EXPECT_EQ(table->get_Count(), 9);
    EXPECT_EQ(BrenicTesting::Unbox<int32_t>(table->get_Item(brenic::NewString("key7"))), 7) << "keys compare by text";
    // Only key0 to key8 were added. For an absent key the untyped table answers null, where the
    // typed dictionary raises KeyNotFoundException.
    EXPECT_FALSE(table->get_Item(brenic::NewString("key9")));
    EXPECT_EQ(RaisedClass([&] { table->Add(brenic::NewString("key3"), nullptr); }),
              brenic::ClassOf<System::ArgumentException>());
    EXPECT_EQ(RaisedClass([&] { table->Add(nullptr, nullptr); }), brenic::ClassOf<System::ArgumentNullException>());

    brenic::Ref<System::Object> enumerator = table->GetEnumerator();
    const brenic::MethodRecord* moveNext = brenic::FindMethod(enumerator->GetClass(), "MoveNext", 0);
    const brenic::MethodRecord* getKey = brenic::FindMethod(enumerator->GetClass(), "get_Key", 0);
    const brenic::MethodRecord* getValue = brenic::FindMethod(enumerator->GetClass(), "get_Value", 0);
    ASSERT_TRUE(moveNext && getKey && getValue);
    // One slot serves all the invocations below, so it tells the outcome of the latest one only.
    System::Object* exception = nullptr;
    // Results arrive as plain objects, so callers unbox the numbers and flags and cast the
    // strings.
    auto call = [&](const brenic::MethodRecord* method, brenic::Ref<System::Object> target)
    { return brenic::Ref<System::Object>::FromObject(brenic::InvokeMethod(method, target.GetObject(), nullptr, &exception)); };
    int seen = 0;
    // The enumerator starts ahead of the first entry, so MoveNext must run before a key or value
    // is read. Its false after key8 ends the loop with seen at 9.
    while (BrenicTesting::Unbox<bool>(call(moveNext, enumerator)))
    {
        // Entries come in the order they were added.
        EXPECT_EQ(BrenicTesting::Utf8(brenic::As<System::String>(call(getKey, enumerator))),
                  "key" + std::to_string(seen));
        EXPECT_EQ(BrenicTesting::Unbox<int32_t>(call(getValue, enumerator)),
                  seen);
        ++seen;
    }
    EXPECT_EQ(seen, 9);
    // The enumerator has already reached its end, yet a change to the table must still make the
    // next MoveNext raise rather than return false again.
    table->Add(brenic::NewString("late"), nullptr);
    call(moveNext, enumerator);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), brenic::ClassOf<System::InvalidOperationException>());

    brenic::Ref<ArrayList> list = brenic::New<ArrayList>();
    // Add returns the index the entry went to, so the first gives 0 and the null after it gives 1.
    EXPECT_EQ(list->Add(brenic::NewString("a")), 0);
    EXPECT_EQ(list->Add(nullptr), 1);
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(BrenicTesting::Utf8(brenic::As<System::String>(list->get_Item(0))), "a");
    EXPECT_EQ(RaisedClass([&] { list->get_Item(2); }), brenic::ClassOf<System::ArgumentOutOfRangeException>());
    brenic::Ref<System::Object> items = list->GetEnumerator();
    const brenic::MethodRecord* next = brenic::FindMethod(items->GetClass(), "MoveNext", 0);
    const brenic::MethodRecord* current = brenic::FindMethod(items->GetClass(), "get_Current", 0);
    ASSERT_TRUE(next && current);
    EXPECT_TRUE(BrenicTesting::Unbox<bool>(call(next, items)));
    EXPECT_EQ(BrenicTesting::Utf8(brenic::As<System::String>(call(current, items))),
              "a");
    // The second entry is null, but MoveNext still answers true: it reports a position, not a
    // value.
    EXPECT_TRUE(BrenicTesting::Unbox<bool>(call(next, items)));
    EXPECT_FALSE(BrenicTesting::Unbox<bool>(call(next, items)));
}
