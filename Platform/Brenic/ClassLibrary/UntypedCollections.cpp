/*
 * Implements an untyped list and an untyped dictionary over arrays of object references, with an
 * enumerator for each. Both grow through Grown and raise their version on every Add. An enumerator
 * copies the version when it is made, and its MoveNext raises once the two differ. The dictionary
 * does no hashing: it stores keys and values in pairs, in the order they were added, and finds a
 * key by comparing them in turn.
 */
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

using brenic::Array;
using brenic::ClassOf;
using brenic::kCorlibImage;
using brenic::Ref;
using System::Object;
using System::Collections::ArrayList;
using System::Collections::ArrayListEnumerator;
using System::Collections::Hashtable;
using System::Collections::HashtableEnumerator;

namespace
{
// Room for at least needed slots, doubling, the old slots copied over.
Ref<Array<Ref<Object>>> Grown(Ref<Array<Ref<Object>>> slots, int32_t used, int32_t needed)
{
    const int32_t capacity = slots ? slots->GetLength() : 0;
    // The same array comes back when it is large enough, so callers store the result either way.
    if (needed <= capacity)
        return slots;
    // A first array gets 4 slots, and the size doubles until it suffices: 4 slots with 5 needed
    // become 8.
    int32_t grown = capacity > 0 ? capacity : 4;
    while (grown < needed)
        grown *= 2;
    Ref<Array<Ref<Object>>> copy = brenic::NewArrayOf<Ref<Object>>(grown);
    for (int32_t i = 0; i < used; ++i)
        copy->Data()[i] = slots->Data()[i];
    return copy;
}

// The first number is the enumerator's copy, the second the collection's present one.
void CheckUnchanged(int32_t version, int32_t current)
{
    if (version != current)
        brenic::RaiseNew(ClassOf<System::InvalidOperationException>(),
                         "Collection was modified; enumeration operation may not execute.");
}

// The entry index of the key, -1 when it is not present.
int32_t IndexOfKey(Hashtable& table, const Object* key)
{
    // Entry i has its key in slot 2 * i. The search may pass every entry, so Add and get_Item slow
    // down in step with the count.
    for (int32_t i = 0; i < table.count; ++i)
        if (brenic::KeysEqual(table.buckets->Data()[2 * i].GetObject(), key))
            return i;
    return -1;
}
} // namespace

int32_t ArrayList::Add(Ref<Object> value)
{
    // Growing may yield a different array, so the field is updated before the new slot is written.
    _items = Grown(_items, _size, _size + 1);
    _items->Data()[_size] = value;
    ++_version;
    // Returns the index the value was stored at, 0 for the first, and only then counts it.
    return _size++;
}

Ref<Object> ArrayList::get_Item(int32_t index)
{
    // Tested against _size and not the array's length, as the slots beyond _size are spare room.
    if (index < 0 || index >= _size)
        brenic::RaiseNew(ClassOf<System::ArgumentOutOfRangeException>(),
                         "Index was out of range. Must be non-negative and less than the size of the collection.");
    return _items->Data()[index];
}

Ref<Object> ArrayList::GetEnumerator()
{
    Ref<ArrayListEnumerator> enumerator = brenic::New<ArrayListEnumerator>();
    enumerator->list = Ref<ArrayList>::FromObject(this);
    // Stands before the first element, so MoveNext must be called once before get_Current.
    enumerator->index = -1;
    enumerator->version = _version;
    return enumerator;
}

bool ArrayListEnumerator::MoveNext()
{
    CheckUnchanged(version, list->_version);
    // The index stops at _size, so calls past the end keep returning false. With two elements it
    // goes from -1 to 0, 1 and 2, and the results are true, true, false.
    if (index < list->_size)
        ++index;
    return index < list->_size;
}

Ref<Object> ArrayListEnumerator::get_Current()
{
    // Catches both ends: -1 before the first MoveNext and _size after the last.
    if (index < 0 || index >= list->_size)
        brenic::RaiseNew(ClassOf<System::InvalidOperationException>(),
                         "Enumeration has either not started or has already finished.");
    return list->_items->Data()[index];
}

void Hashtable::Add(Ref<Object> key, Ref<Object> value)
{
    if (!key)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), "Key cannot be null.");
    // A key that is present raises instead of having its value replaced. Both checks come before
    // any change, so a refused Add leaves the table as it was.
    if (IndexOfKey(*this, key.GetObject()) >= 0)
        brenic::RaiseNew(ClassOf<System::ArgumentException>(), "An item with the same key has already been added.");
    // An entry takes two slots. With count 2 the four slots are full and six are needed, so the
    // array grows to eight; the key goes to slot 4 and the value to slot 5.
    buckets = Grown(buckets, 2 * count, 2 * count + 2);
    buckets->Data()[2 * count] = key;
    buckets->Data()[2 * count + 1] = value;
    // Raised only after both slots are filled, since their positions come from the old count.
    ++count;
    ++version;
}

Ref<Object> Hashtable::get_Item(Ref<Object> key)
{
    if (!key)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), "Key cannot be null.");
    const int32_t index = IndexOfKey(*this, key.GetObject());
    // A missing key gives null without raising, so the result alone cannot tell it from a key
    // stored with a null value.
    return index >= 0 ? buckets->Data()[2 * index + 1] : nullptr;
}

Ref<Object> Hashtable::GetEnumerator()
{
    Ref<HashtableEnumerator> enumerator = brenic::New<HashtableEnumerator>();
    enumerator->table = Ref<Hashtable>::FromObject(this);
    enumerator->index = -1;
    enumerator->version = version;
    return enumerator;
}

bool HashtableEnumerator::MoveNext()
{
    CheckUnchanged(version, table->version);
    // Counts entries, not slots, and stops at count in the way the list's enumerator stops at its
    // size.
    if (index < table->count)
        ++index;
    return index < table->count;
}

Ref<Object> HashtableEnumerator::get_Key()
{
    if (index < 0 || index >= table->count)
        brenic::RaiseNew(ClassOf<System::InvalidOperationException>(),
                         "Enumeration has either not started or has already finished.");
    // Entry 3, for example, has its key in slot 6 and its value in slot 7.
    return table->buckets->Data()[2 * index];
}

Ref<Object> HashtableEnumerator::get_Value()
{
    // Called just for its range check, which raises when the enumerator is not on an entry; the
    // key is dropped.
    get_Key();
    return table->buckets->Data()[2 * index + 1];
}

PLIMO_DESCRIBE(ArrayList, kCorlibImage, "System.Collections", "ArrayList")
{
    d.Implements<System::Collections::IList>();
    d.Field("_items", &ArrayList::_items);
    d.Field("_size", &ArrayList::_size);
    d.Field("_version", &ArrayList::_version);
    d.Method("get_Count", &ArrayList::get_Count);
    d.Method("Add", &ArrayList::Add);
    d.Method("get_Item", &ArrayList::get_Item);
    d.Method("GetEnumerator", &ArrayList::GetEnumerator);
}

PLIMO_DESCRIBE(ArrayListEnumerator, kCorlibImage, "System.Collections", "ArrayListEnumerator")
{
    d.Field("list", &ArrayListEnumerator::list);
    d.Field("index", &ArrayListEnumerator::index);
    d.Field("version", &ArrayListEnumerator::version);
    d.Method("MoveNext", &ArrayListEnumerator::MoveNext);
    d.Method("get_Current", &ArrayListEnumerator::get_Current);
}

PLIMO_DESCRIBE(Hashtable, kCorlibImage, "System.Collections", "Hashtable")
{
    d.Implements<System::Collections::IDictionary>();
    d.Field("buckets", &Hashtable::buckets);
    d.Field("count", &Hashtable::count);
    d.Field("version", &Hashtable::version);
    d.Method("get_Count", &Hashtable::get_Count);
    d.Method("Add", &Hashtable::Add);
    d.Method("get_Item", &Hashtable::get_Item);
    d.Method("GetEnumerator", &Hashtable::GetEnumerator);
}

PLIMO_DESCRIBE(HashtableEnumerator, kCorlibImage, "System.Collections", "HashtableEnumerator")
{
    d.Field("table", &HashtableEnumerator::table);
    d.Field("index", &HashtableEnumerator::index);
    d.Field("version", &HashtableEnumerator::version);
    d.Method("MoveNext", &HashtableEnumerator::MoveNext);
    d.Method("get_Key", &HashtableEnumerator::get_Key);
    d.Method("get_Value", &HashtableEnumerator::get_Value);
}
