/*
 * Provides List, Dictionary, Queue and Stack as C++ templates over runtime arrays, together with
 * the hashing and equality that searches use. A container keeps its items in arrays with spare
 * room, counts the slots in use and moves to larger arrays when they are full. Slots given up are
 * zeroed or dropped, so old references do not linger, and changes to the contents raise _version.
 * HashOf and Equal choose by key type between raw bytes and the reference functions. For each
 * template a class record and a Describe specialization tell the runtime its name, type arguments,
 * fields and methods.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

#include <cstring>

// The generic collections of the class library. Each instance (List<int32_t>, ...) is a C++ template
// instance whose record joins the runtime on first use, as an instance of the "List`1" definition.

namespace brenic
{
// One definition per generic class, shared by its instantiations; each Describe passes the address
// to SetGenericInstance.
extern ClassRecord kListDefinition;
extern ClassRecord kDictionaryDefinition;
extern ClassRecord kQueueDefinition;
extern ClassRecord kStackDefinition;

// Copies count items of a circular buffer, starting at head, to the start of a new array of capacity.
template <typename T>
Ref<Array<T>> Unwrap(Ref<Array<T>> items, int32_t head, int32_t count, int32_t capacity)
{
    // Capacity must be at least count. With length 4, head 3 and count 4 the slots are read in the
    // order 3, 0, 1, 2; with count 0 the modulo is not reached, so a source of length 0 is fine.
    Ref<Array<T>> grown = NewArrayOf<T>(capacity);
    for (int32_t i = 0; i < count; ++i)
        grown->Data()[i] = items->Data()[(head + i) % items->GetLength()];
    return grown;
}

// Key hashing and equality of the dictionary: strings by their text, other references by identity,
// values by their bytes. A comparer (a System.StringComparer, null for none) decides for reference keys.
int32_t HashKey(const System::Object* key);
bool KeysEqual(const System::Object* a, const System::Object* b);
// The comparer must not be null here: HashOf and Equal send a null one to the plain pair.
int32_t HashKeyWith(const System::Object* comparer, const System::Object* key);
bool KeysEqualWith(const System::Object* comparer, const System::Object* a, const System::Object* b);

template <typename K>
int32_t HashOf(const K& key, const System::Object* comparer = nullptr)
{
    if constexpr (IsRef<K>::value)
        return comparer != nullptr ? HashKeyWith(comparer, key.GetObject()) : HashKey(key.GetObject());
    else
    {
        // Raw bytes, as Equal compares them, so two values that Equal accepts hash alike.
        uint32_t hash = 2166136261u;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&key);
        for (size_t i = 0; i < sizeof(K); ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        // Kept non-negative, so the remainder that picks a bucket is too.
        return static_cast<int32_t>(hash & 0x7fffffff);
    }
}

template <typename K>
bool Equal(const K& a, const K& b, const System::Object* comparer = nullptr)
{
    if constexpr (IsRef<K>::value)
        return comparer != nullptr ? KeysEqualWith(comparer, a.GetObject(), b.GetObject())
                                   : KeysEqual(a.GetObject(), b.GetObject());
    else
        return std::memcmp(&a, &b, sizeof(K)) == 0;
}

template <typename T>
struct Describe;
} // namespace brenic

namespace System
{
// String equality and hashing for collections. The ordinal comparers compare UTF-16 units; the
// case-insensitive one folds ASCII and Latin-1 letters to upper case first.
class StringComparer : public Object
{
    PLIMO_CLASS(StringComparer, Object)
public:
    static void Cctor();
    static brenic::Ref<StringComparer> get_Ordinal();
    static brenic::Ref<StringComparer> get_OrdinalIgnoreCase();

    bool Equals(brenic::Ref<String> x, brenic::Ref<String> y);
    int32_t GetHashCode(brenic::Ref<String> text);

    // Set on s_OrdinalIgnoreCase by Cctor and read by HashKeyWith and KeysEqualWith.
    bool _ignoreCase;

    static brenic::Ref<StringComparer> s_Ordinal;
    static brenic::Ref<StringComparer> s_OrdinalIgnoreCase;
};
} // namespace System

namespace System::Collections::Generic
{
// Items at 16, size at 24, version at 28; the item array is the second field listed.
template <typename T>
class List : public Object
{
    PLIMO_CLASS(List, Object)
public:
    static constexpr bool kPlimoGenericInstance = true;
    // Slots made for the first item added to a list without an array.
    static constexpr int32_t _defaultCapacity = 4;

    int32_t get_Count() { return _size; }

    T get_Item(int32_t index)
    {
        // An empty list may have no array at all; the check fails there before _items is touched.
        CheckIndex(index, _size);
        return _items->Data()[index];
    }

    void set_Item(int32_t index, T value)
    {
        CheckIndex(index, _size);
        _items->Data()[index] = value;
        ++_version;
    }

    void Add(T value)
    {
        // Grow is asked for one slot more but normally doubles, so a list filled by Add goes
        // through 4, 8, 16 slots.
        if (!_items || _size == _items->GetLength())
            Grow(_size + 1);
        _items->Data()[_size++] = value;
        ++_version;
    }

    void Insert(int32_t index, T value)
    {
        // The limit is one past the size, so index _size is accepted and inserts at the end.
        CheckIndex(index, _size + 1);
        if (!_items || _size == _items->GetLength())
            Grow(_size + 1);
        T* data = _items->Data();
        // Opens a gap: with 5 items and index 2, the three from 2 to 4 move to 3 to 5. memmove
        // because the ranges overlap.
        std::memmove(static_cast<void*>(data + index + 1), data + index, static_cast<size_t>(_size - index) * sizeof(T));
        data[index] = value;
        ++_size;
        ++_version;
    }

    void RemoveAt(int32_t index)
    {
        CheckIndex(index, _size);
        T* data = _items->Data();
        // With 5 items and index 1, the three from 2 to 4 move down to 1 to 3, which leaves slot 4
        // as a duplicate to be zeroed below.
        std::memmove(static_cast<void*>(data + index), data + index + 1, static_cast<size_t>(_size - index - 1) * sizeof(T));
        --_size;
        // _size is already one less and so names the vacated slot; without the wipe it would keep
        // a reference to an item no longer in the list.
        std::memset(static_cast<void*>(data + _size), 0, sizeof(T));
        ++_version;
    }

    int32_t IndexOf(T value)
    {
        // Goes from the front and so finds the first match, with default equality: strings by
        // text, other references by identity, values by bytes.
        for (int32_t i = 0; i < _size; ++i)
            if (brenic::Equal(_items->Data()[i], value))
                return i;
        return -1;
    }

    bool Contains(T value) { return IndexOf(value) >= 0; }

    void Clear()
    {
        // The array stays for reuse; slots above _size need no wipe, as RemoveAt zeroes what it
        // vacates.
        if (_items)
            std::memset(static_cast<void*>(_items->Data()), 0, static_cast<size_t>(_size) * sizeof(T));
        _size = 0;
        ++_version;
    }

    // These three stay first and in this order, as the offsets named above depend on it.
    brenic::Ref<brenic::Array<T>> _items;
    int32_t _size;
    int32_t _version;

private:
    static void CheckIndex(int32_t index, int32_t limit)
    {
        // As unsigned, a negative index turns into a huge one, so one comparison covers both ends:
        // -1 becomes 4294967295.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(limit))
            brenic::RaiseNew(brenic::ClassOf<ArgumentOutOfRangeException>(),
                             "Index was out of range. Must be non-negative and less than the size of the collection.");
    }

    void Grow(int32_t needed)
    {
        // Double, or 4 for the first array. An array of length 0 doubles to 0, which is why needed
        // sets a lower bound.
        int32_t capacity = _items ? _items->GetLength() * 2 : _defaultCapacity;
        if (capacity < needed)
            capacity = needed;
        brenic::Ref<brenic::Array<T>> items = brenic::NewArrayOf<T>(capacity);
        // Without items there may be no old array to copy from.
        if (_size > 0)
            std::memcpy(static_cast<void*>(items->Data()), _items->Data(), static_cast<size_t>(_size) * sizeof(T));
        _items = items;
    }
};

// Open hashing over parallel arrays: chains through _next, -1 ends a chain and an empty bucket.
template <typename K, typename V>
class Dictionary : public Object
{
    PLIMO_CLASS(Dictionary, Object)
public:
    static constexpr bool kPlimoGenericInstance = true;

    // Keys compared by the comparer (null: the default equality).
    void CtorComparer(brenic::Ref<StringComparer> comparer) { _comparer = comparer; }
    static brenic::Ref<Dictionary> New(brenic::Ref<StringComparer> comparer)
    {
        // The comparer is set while the dictionary is still empty, as the choice of bucket depends
        // on it.
        brenic::Ref<Dictionary> made = brenic::New<Dictionary>();
        made->CtorComparer(comparer);
        return made;
    }

    int32_t get_Count() { return _count; }

    void Add(K key, V value)
    {
        // Insert does not look for duplicates itself, so a key must be searched for first or it
        // would be stored twice.
        if (Find(key) >= 0)
            brenic::RaiseNew(brenic::ClassOf<ArgumentException>(), "An item with the same key has already been added.");
        Insert(key, value);
    }

    void set_Item(K key, V value)
    {
        const int32_t found = Find(key);
        if (found >= 0)
        {
            // Just the value changes: the stored key stays, so with a case-insensitive comparer
            // "Key" keeps its spelling when "KEY" is set.
            _values->Data()[found] = value;
            ++_version;
        }
        else
            Insert(key, value);
    }

    V get_Item(K key)
    {
        const int32_t found = Find(key);
        if (found < 0)
            brenic::RaiseNew(brenic::ClassOf<KeyNotFoundException>(), "The given key was not present in the dictionary.");
        return _values->Data()[found];
    }

    bool TryGetValue(K key, V& value)
    {
        const int32_t found = Find(key);
        // A miss still writes the output, with a default V.
        value = found >= 0 ? _values->Data()[found] : V();
        return found >= 0;
    }

    bool ContainsKey(K key) { return Find(key) >= 0; }

    bool Remove(K key)
    {
        if (!_buckets)
            return false;
        const int32_t bucket = brenic::HashOf(key, _comparer.GetObject()) % _buckets->GetLength();
        // Points at the slot that holds the index, in the bucket or in _next, so unlinking is the
        // same for the first entry and a later one.
        int32_t* link = &_buckets->Data()[bucket];
        while (*link >= 0)
        {
            const int32_t entry = *link;
            if (brenic::Equal(_keys->Data()[entry], key, _comparer.GetObject()))
            {
                *link = _next->Data()[entry];
                // The last entry moves into the hole, so the arrays stay dense.
                const int32_t last = --_count;
                // With 5 entries and entry 1 removed, entry 4 moves to 1 and slot 4 is zeroed. The
                // removed entry has been unlinked already, which MoveEntry needs.
                if (entry != last)
                    MoveEntry(last, entry);
                std::memset(static_cast<void*>(&_keys->Data()[last]), 0, sizeof(K));
                std::memset(static_cast<void*>(&_values->Data()[last]), 0, sizeof(V));
                ++_version;
                return true;
            }
            link = &_next->Data()[entry];
        }
        return false;
    }

    void Clear()
    {
        // Dropping the arrays sends the next insert back to a capacity of 4; the comparer stays.
        _buckets = nullptr;
        _keys = nullptr;
        _values = nullptr;
        _next = nullptr;
        _count = 0;
        ++_version;
    }

    // Heads of the chains: hash modulo length picks a slot, which holds an entry index. The four
    // arrays have one length and are replaced together by Resize; they are null until the first
    // insert and after Clear.
    brenic::Ref<brenic::Array<int32_t>> _buckets;
    // For each entry, the index of the next one in the same bucket.
    brenic::Ref<brenic::Array<int32_t>> _next;
    // Entries 0 to _count - 1 are in use without gaps; a key and its value share the index.
    brenic::Ref<brenic::Array<K>> _keys;
    brenic::Ref<brenic::Array<V>> _values;
    // Must not change while there are entries: they were put in buckets by its hash.
    brenic::Ref<StringComparer> _comparer;
    int32_t _count;
    int32_t _version;

private:
    int32_t Find(const K& key)
    {
        // Nothing is stored yet, and the modulo below needs a length.
        if (!_buckets)
            return -1;
        const System::Object* comparer = _comparer.GetObject();
        for (int32_t entry = _buckets->Data()[brenic::HashOf(key, comparer) % _buckets->GetLength()]; entry >= 0;
             entry = _next->Data()[entry])
            if (brenic::Equal(_keys->Data()[entry], key, comparer))
                return entry;
        // Entries are numbered from 0, so -1 serves as not found.
        return -1;
    }

    void Insert(const K& key, const V& value)
    {
        // Must come before the entry is taken: Resize links the entries that _count covers, and
        // Link then adds this one. Capacities run 4, 8, 16.
        if (!_keys || _count == _keys->GetLength())
            Resize(_keys ? _keys->GetLength() * 2 : 4);
        const int32_t entry = _count++;
        _keys->Data()[entry] = key;
        _values->Data()[entry] = value;
        Link(entry);
        ++_version;
    }

    void Link(int32_t entry)
    {
        int32_t& head =
            _buckets->Data()[brenic::HashOf(_keys->Data()[entry], _comparer.GetObject()) % _buckets->GetLength()];
        // Pushed on the front: if the bucket led to entry 2, entry 5 now points to 2 and the
        // bucket to 5.
        _next->Data()[entry] = head;
        head = entry;
    }

    void MoveEntry(int32_t from, int32_t to)
    {
        // Re-point whatever led to the moved entry.
        int32_t* link =
            &_buckets->Data()[brenic::HashOf(_keys->Data()[from], _comparer.GetObject()) % _buckets->GetLength()];
        // Ends only because from is linked in this bucket; the loop has no test for the end of the
        // chain.
        while (*link != from)
            link = &_next->Data()[*link];
        *link = to;
        _keys->Data()[to] = _keys->Data()[from];
        _values->Data()[to] = _values->Data()[from];
        // The moved entry keeps its place in the chain, so its successor comes along.
        _next->Data()[to] = _next->Data()[from];
    }

    void Resize(int32_t capacity)
    {
        brenic::Ref<brenic::Array<K>> keys = brenic::NewArrayOf<K>(capacity);
        brenic::Ref<brenic::Array<V>> values = brenic::NewArrayOf<V>(capacity);
        if (_count > 0)
        {
            std::memcpy(static_cast<void*>(keys->Data()), _keys->Data(), static_cast<size_t>(_count) * sizeof(K));
            std::memcpy(static_cast<void*>(values->Data()), _values->Data(), static_cast<size_t>(_count) * sizeof(V));
        }
        _keys = keys;
        _values = values;
        // The old links are of no use: buckets depend on the length, so hash 13 moves from bucket
        // 1 of 4 to bucket 5 of 8, and each entry is linked afresh.
        _next = brenic::NewArrayOf<int32_t>(capacity);
        _buckets = brenic::NewArrayOf<int32_t>(capacity);
        // All bits set is -1 in an int32_t, the mark of an empty bucket.
        std::memset(static_cast<void*>(_buckets->Data()), 0xff, static_cast<size_t>(capacity) * sizeof(int32_t));
        for (int32_t entry = 0; entry < _count; ++entry)
            Link(entry);
    }
};

// First in, first out, over a circular buffer: _head is the oldest item, _tail where the next goes.
template <typename T>
class Queue : public Object
{
    PLIMO_CLASS(Queue, Object)
public:
    static constexpr bool kPlimoGenericInstance = true;
    static constexpr int32_t kDefaultCapacity = 4;

    void Ctor() { CtorWithCapacity(kDefaultCapacity); }
    void CtorWithCapacity(int32_t capacity)
    {
        if (capacity < 0)
            brenic::RaiseNew(brenic::ClassOf<ArgumentOutOfRangeException>(), "capacity");
        // Zero is accepted; the first Enqueue then grows to 4.
        _array = brenic::NewArrayOf<T>(capacity);
    }

    int32_t get_Count() { return _size; }

    void Enqueue(T item)
    {
        // _head equals _tail when full as well as when empty, so _size has to decide.
        if (_size == _array->GetLength())
        {
            const int32_t capacity = _size < kDefaultCapacity ? kDefaultCapacity : _size * 2;
            // Unwrapping puts the oldest item at 0: a full queue of 4 with _head 2 is copied as 2,
            // 3, 0, 1 into 8 slots, with the next free one at 4.
            _array = brenic::Unwrap(_array, _head, _size, capacity);
            _head = 0;
            _tail = _size;
        }
        _array->Data()[_tail] = item;
        _tail = (_tail + 1) % _array->GetLength();
        ++_size;
        ++_version;
    }

    T Dequeue()
    {
        if (_size == 0)
            brenic::RaiseNew(brenic::ClassOf<InvalidOperationException>(), "Queue empty.");
        T item = _array->Data()[_head];
        // Zeroed so the array drops its reference to the item handed out.
        std::memset(static_cast<void*>(&_array->Data()[_head]), 0, sizeof(T));
        _head = (_head + 1) % _array->GetLength();
        --_size;
        ++_version;
        return item;
    }

    T Peek()
    {
        if (_size == 0)
            brenic::RaiseNew(brenic::ClassOf<InvalidOperationException>(), "Queue empty.");
        return _array->Data()[_head];
    }

    void Clear()
    {
        // The whole array, as the items in use may wrap round its end.
        std::memset(static_cast<void*>(_array->Data()), 0,
                    static_cast<size_t>(_array->GetLength()) * sizeof(T));
        _head = _tail = _size = 0;
        ++_version;
    }

    // Made by the constructor methods and not on demand as in List, so one of them has to run
    // before the first Enqueue.
    brenic::Ref<brenic::Array<T>> _array;
    int32_t _head;
    int32_t _tail;
    int32_t _size;
    int32_t _version;
};

// Last in, first out.
template <typename T>
class Stack : public Object
{
    PLIMO_CLASS(Stack, Object)
public:
    static constexpr bool kPlimoGenericInstance = true;
    static constexpr int32_t kDefaultCapacity = 4;

    int32_t get_Count() { return _size; }

    void Push(T item)
    {
        // The one-slot array only gives Unwrap something to take; with _size 0 nothing is copied
        // from it. Lengths go 4, 8, 16.
        if (!_array || _size == _array->GetLength())
            _array = brenic::Unwrap(_array ? _array : brenic::NewArrayOf<T>(1), 0, _size,
                                    _size < kDefaultCapacity ? kDefaultCapacity : _size * 2);
        _array->Data()[_size++] = item;
        ++_version;
    }

    T Pop()
    {
        if (_size == 0)
            brenic::RaiseNew(brenic::ClassOf<InvalidOperationException>(), "Stack empty.");
        T item = _array->Data()[--_size];
        std::memset(static_cast<void*>(&_array->Data()[_size]), 0, sizeof(T));
        ++_version;
        return item;
    }

    T Peek()
    {
        if (_size == 0)
            brenic::RaiseNew(brenic::ClassOf<InvalidOperationException>(), "Stack empty.");
        return _array->Data()[_size - 1];
    }

    void Clear()
    {
        if (_array)
            std::memset(static_cast<void*>(_array->Data()), 0, static_cast<size_t>(_size) * sizeof(T));
        _size = 0;
        ++_version;
    }

    brenic::Ref<brenic::Array<T>> _array;
    int32_t _size;
    int32_t _version;
};

// Each instantiation has a record of its own with the same name; Describe supplies the type
// arguments that tell List<int32_t> from List<bool>.
template <typename T>
brenic::ClassRecord List<T>::s_PlimoClass = {"List`1",
                                             "System.Collections.Generic",
                                             &brenic::kCorlibImage,
                                             &Object::s_PlimoClass,
                                             brenic::kTypeAttributePublic | brenic::kTypeAttributeSerializable,
                                             brenic::kTypeGenericInst,
                                             brenic::kClassGenericInstance,
                                             static_cast<int32_t>(sizeof(List<T>)),
                                             8,
                                             &brenic::ClassAccess::Construct<List<T>>,
                                             &brenic::DescribeClass<List<T>>};

template <typename K, typename V>
brenic::ClassRecord Dictionary<K, V>::s_PlimoClass = {"Dictionary`2",
                                                      "System.Collections.Generic",
                                                      &brenic::kCorlibImage,
                                                      &Object::s_PlimoClass,
                                                      brenic::kTypeAttributePublic | brenic::kTypeAttributeSerializable,
                                                      brenic::kTypeGenericInst,
                                                      brenic::kClassGenericInstance,
                                                      static_cast<int32_t>(sizeof(Dictionary<K, V>)),
                                                      8,
                                                      &brenic::ClassAccess::Construct<Dictionary<K, V>>,
                                                      &brenic::DescribeClass<Dictionary<K, V>>};
template <typename T>
brenic::ClassRecord Queue<T>::s_PlimoClass = {"Queue`1",
                                              "System.Collections.Generic",
                                              &brenic::kCorlibImage,
                                              &Object::s_PlimoClass,
                                              brenic::kTypeAttributePublic |
                                                  brenic::kTypeAttributeSerializable,
                                              brenic::kTypeGenericInst,
                                              brenic::kClassGenericInstance,
                                              static_cast<int32_t>(sizeof(Queue<T>)),
                                              8,
                                              &brenic::ClassAccess::Construct<Queue<T>>,
                                              &brenic::DescribeClass<Queue<T>>};

template <typename T>
brenic::ClassRecord Stack<T>::s_PlimoClass = {"Stack`1",
                                              "System.Collections.Generic",
                                              &brenic::kCorlibImage,
                                              &Object::s_PlimoClass,
                                              brenic::kTypeAttributePublic |
                                                  brenic::kTypeAttributeSerializable,
                                              brenic::kTypeGenericInst,
                                              brenic::kClassGenericInstance,
                                              static_cast<int32_t>(sizeof(Stack<T>)),
                                              8,
                                              &brenic::ClassAccess::Construct<Stack<T>>,
                                              &brenic::DescribeClass<Stack<T>>};
} // namespace System::Collections::Generic

namespace System::Collections
{
// The untyped stack.
class Stack : public Object
{
    PLIMO_CLASS(Stack, Object)
public:
    static constexpr int32_t kDefaultCapacity = 16;

    void Ctor() { CtorWithCapacity(kDefaultCapacity); }
    void CtorWithCapacity(int32_t initialCapacity);
    int32_t get_Count() { return _size; }
    void Push(brenic::Ref<Object> obj);
    brenic::Ref<Object> Pop();
    brenic::Ref<Object> Peek();
    void Clear();

    // Never shorter than one slot once constructed, so that doubling in Push works.
    brenic::Ref<brenic::Array<brenic::Ref<Object>>> _array;
    int32_t _size;
    int32_t _version;
};
} // namespace System::Collections

template <typename T>
struct brenic::Describe<System::Collections::Generic::Queue<T>>
{
    typedef System::Collections::Generic::Queue<T> Q;
    static void Run(Describer<Q>& d)
    {
        // Ties Queue<T> to the open definition, with the class of T as its one argument.
        d.SetGenericInstance(&kQueueDefinition, {ClassOf<T>()});
        d.Field("_array", &Q::_array);
        d.Field("_head", &Q::_head);
        d.Field("_tail", &Q::_tail);
        d.Field("_size", &Q::_size);
        d.Field("_version", &Q::_version);
        d.Method(".ctor", &Q::CtorWithCapacity);
        d.Method("get_Count", &Q::get_Count);
        d.Method("Enqueue", &Q::Enqueue);
        d.Method("Dequeue", &Q::Dequeue);
        d.Method("Peek", &Q::Peek);
        d.Method("Clear", &Q::Clear);
    }
};

template <typename T>
struct brenic::Describe<System::Collections::Generic::Stack<T>>
{
    typedef System::Collections::Generic::Stack<T> St;
    static void Run(Describer<St>& d)
    {
        d.SetGenericInstance(&kStackDefinition, {ClassOf<T>()});
        d.Field("_array", &St::_array);
        d.Field("_size", &St::_size);
        d.Field("_version", &St::_version);
        d.Method("get_Count", &St::get_Count);
        d.Method("Push", &St::Push);
        d.Method("Pop", &St::Pop);
        d.Method("Peek", &St::Peek);
        d.Method("Clear", &St::Clear);
    }
};

template <typename T>
struct brenic::Describe<System::Collections::Generic::List<T>>
{
    typedef System::Collections::Generic::List<T> L;
    static void Run(Describer<L>& d)
    {
        d.SetGenericInstance(&kListDefinition, {ClassOf<T>()});
        // Listed ahead of _items, which makes the item array the second field, as the comment on
        // List says.
        d.StaticField("_defaultCapacity", &L::_defaultCapacity);
        d.Field("_items", &L::_items);
        d.Field("_size", &L::_size);
        d.Field("_version", &L::_version);
        d.Method("get_Count", &L::get_Count);
        d.Method("get_Item", &L::get_Item);
        d.Method("set_Item", &L::set_Item);
        d.Method("Add", &L::Add);
        d.Method("Insert", &L::Insert);
        d.Method("RemoveAt", &L::RemoveAt);
        d.Method("IndexOf", &L::IndexOf);
        d.Method("Contains", &L::Contains);
        d.Method("Clear", &L::Clear);
    }
};

template <typename K, typename V>
struct brenic::Describe<System::Collections::Generic::Dictionary<K, V>>
{
    typedef System::Collections::Generic::Dictionary<K, V> D;
    static void Run(Describer<D>& d)
    {
        // The type arguments go in the order of the template, key before value.
        d.SetGenericInstance(&kDictionaryDefinition, {ClassOf<K>(), ClassOf<V>()});
        d.Field("_buckets", &D::_buckets);
        d.Field("_next", &D::_next);
        d.Field("_keys", &D::_keys);
        d.Field("_values", &D::_values);
        d.Field("_comparer", &D::_comparer);
        d.Field("_count", &D::_count);
        d.Field("_version", &D::_version);
        // The constructor listed for the runtime takes the comparer, which may be null.
        d.Method(".ctor", &D::CtorComparer);
        d.Method("get_Count", &D::get_Count);
        d.Method("Add", &D::Add);
        d.Method("set_Item", &D::set_Item);
        d.Method("get_Item", &D::get_Item);
        d.Method("TryGetValue", &D::TryGetValue);
        d.Method("ContainsKey", &D::ContainsKey);
        d.Method("Remove", &D::Remove);
        d.Method("Clear", &D::Clear);
    }
};
