/*
 * Implements the key hashing and equality that the generic collections rely on, the two shared
 * StringComparer objects, the untyped Stack and the open generic definitions. Hashing and equality
 * come in pairs, HashKey with KeysEqual and HashKeyWith with KeysEqualWith, and keys a pair calls
 * equal must hash alike or a dictionary looks in the wrong bucket. The comparers hand their work
 * to the With pair, which falls back to the plain pair unless case is ignored.
 */
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include "Platform/Brenic/Metadata.h"

namespace brenic
{
PLIMO_GENERIC_DEFINITION(kListDefinition, kCorlibImage, "System.Collections.Generic", "List`1")
PLIMO_GENERIC_DEFINITION(kDictionaryDefinition, kCorlibImage, "System.Collections.Generic", "Dictionary`2")
PLIMO_GENERIC_DEFINITION(kQueueDefinition, kCorlibImage, "System.Collections.Generic", "Queue`1")
PLIMO_GENERIC_DEFINITION(kStackDefinition, kCorlibImage, "System.Collections.Generic", "Stack`1")

int32_t HashKey(const System::Object* key)
{
    // A null key is allowed and gets hash 0.
    if (key == nullptr)
        return 0;
    if (key->GetClass() == ClassOf<System::String>())
    {
        const System::String* text = static_cast<const System::String*>(key);
        // 32-bit FNV-1a, fed a whole UTF-16 unit at a time instead of a byte.
        uint32_t hash = 2166136261u;
        for (int32_t i = 0; i < text->GetLength(); ++i)
            hash = (hash ^ text->GetChars()[i]) * 16777619u;
        // The sign bit is dropped so that hash % length in the dictionary cannot give a negative
        // bucket.
        return static_cast<int32_t>(hash & 0x7fffffff);
    }
    // Identity hash: address 0x12340 gives 0x1234. It holds only while the object keeps its
    // address.
    const uintptr_t address = reinterpret_cast<uintptr_t>(key);
    return static_cast<int32_t>((address >> 4) & 0x7fffffff);
}

namespace
{
// Upper case of ASCII and Latin-1 letters; every other unit is itself.
uint16_t FoldUnit(uint16_t unit)
{
    if (unit >= 'a' && unit <= 'z')
        return static_cast<uint16_t>(unit - 32);
    // 0xe9 becomes 0xc9. 0xf7 is the division sign, which lies among the letters but has no case.
    if (unit >= 0xe0 && unit <= 0xfe && unit != 0xf7)
        return static_cast<uint16_t>(unit - 32);
    // The upper case of this letter lies outside Latin-1, so subtracting 32 would not reach it.
    if (unit == 0xff)
        return 0x178;
    return unit;
}

bool IgnoresCase(const System::Object* comparer)
{
    // Neither null nor the class is checked: the caller has to pass a StringComparer.
    return static_cast<const System::StringComparer*>(comparer)->_ignoreCase;
}
} // namespace

int32_t HashKeyWith(const System::Object* comparer, const System::Object* key)
{
    if (key == nullptr || !IgnoresCase(comparer) || key->GetClass() != ClassOf<System::String>())
        return HashKey(key);
    const System::String* text = static_cast<const System::String*>(key);
    // Same hash as HashKey but over folded units, so "Key" and "KEY" land in one bucket; the
    // folding has to match KeysEqualWith.
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < text->GetLength(); ++i)
        hash = (hash ^ FoldUnit(text->GetChars()[i])) * 16777619u;
    return static_cast<int32_t>(hash & 0x7fffffff);
}

bool KeysEqualWith(const System::Object* comparer, const System::Object* a, const System::Object* b)
{
    if (a == b || !IgnoresCase(comparer))
        return KeysEqual(a, b);
    // The references differ by now, so anything but two strings cannot be equal.
    if (a == nullptr || b == nullptr || a->GetClass() != ClassOf<System::String>() || b->GetClass() != a->GetClass())
        return false;
    const System::String* x = static_cast<const System::String*>(a);
    const System::String* y = static_cast<const System::String*>(b);
    if (x->GetLength() != y->GetLength())
        return false;
    for (int32_t i = 0; i < x->GetLength(); ++i)
        if (FoldUnit(x->GetChars()[i]) != FoldUnit(y->GetChars()[i]))
            return false;
    return true;
}

bool KeysEqual(const System::Object* a, const System::Object* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->GetClass() != ClassOf<System::String>() || b->GetClass() != a->GetClass())
        return false;
    const System::String* x = static_cast<const System::String*>(a);
    const System::String* y = static_cast<const System::String*>(b);
    // Twice the length, as the units are two bytes wide; testing the lengths first keeps memcmp
    // inside both strings.
    return x->GetLength() == y->GetLength() &&
           std::memcmp(x->GetChars(), y->GetChars(), static_cast<size_t>(x->GetLength()) * 2) == 0;
}
} // namespace brenic

using brenic::Ref;
using System::Collections::Stack;
using System::StringComparer;

Ref<StringComparer> StringComparer::s_Ordinal;
Ref<StringComparer> StringComparer::s_OrdinalIgnoreCase;

void StringComparer::Cctor()
{
    s_Ordinal = brenic::New<StringComparer>();
    s_OrdinalIgnoreCase = brenic::New<StringComparer>();
    s_OrdinalIgnoreCase->_ignoreCase = true;
}

Ref<StringComparer> StringComparer::get_Ordinal()
{
    // Cctor makes both comparers, so it must have run before either static is read.
    brenic::EnsureClassInitialized(brenic::ClassOf<StringComparer>());
    return s_Ordinal;
}

Ref<StringComparer> StringComparer::get_OrdinalIgnoreCase()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<StringComparer>());
    return s_OrdinalIgnoreCase;
}

bool StringComparer::Equals(Ref<String> x, Ref<String> y)
{
    return brenic::KeysEqualWith(this, x.GetObject(), y.GetObject());
}

int32_t StringComparer::GetHashCode(Ref<String> text)
{
    if (!text)
        brenic::RaiseNew(brenic::ClassOf<ArgumentNullException>(), "obj");
    return brenic::HashKeyWith(this, text.GetObject());
}

PLIMO_DESCRIBE(StringComparer, brenic::kCorlibImage, "System", "StringComparer")
{
    d.Field("_ignoreCase", &StringComparer::_ignoreCase);
    d.StaticField("s_Ordinal", &StringComparer::s_Ordinal);
    d.StaticField("s_OrdinalIgnoreCase", &StringComparer::s_OrdinalIgnoreCase);
    d.Method("get_Ordinal", &StringComparer::get_Ordinal);
    d.Method("get_OrdinalIgnoreCase", &StringComparer::get_OrdinalIgnoreCase);
}

void Stack::CtorWithCapacity(int32_t initialCapacity)
{
    if (initialCapacity < 0)
        brenic::RaiseNew(brenic::ClassOf<ArgumentOutOfRangeException>(), "initialCapacity");
    // At least one slot, since Push grows by doubling and 0 would stay 0: a request for 0 goes 1,
    // 2, 4.
    _array = brenic::NewArrayOf<Ref<Object>>(initialCapacity < 1 ? 1 : initialCapacity);
}

void Stack::Push(Ref<Object> obj)
{
    if (_size == _array->GetLength())
        _array = brenic::Unwrap(_array, 0, _size, _size * 2);
    _array->Data()[_size++] = obj;
    ++_version;
}

Ref<System::Object> Stack::Pop()
{
    if (_size == 0)
        brenic::RaiseNew(brenic::ClassOf<InvalidOperationException>(), "Stack empty.");
    Ref<Object> item = _array->Data()[--_size];
    // Cleared so the stack no longer keeps the popped object reachable.
    _array->Data()[_size] = nullptr;
    ++_version;
    return item;
}

Ref<System::Object> Stack::Peek()
{
    if (_size == 0)
        brenic::RaiseNew(brenic::ClassOf<InvalidOperationException>(), "Stack empty.");
    return _array->Data()[_size - 1];
}

void Stack::Clear()
{
    // Slots from _size up need no clearing, as Pop nulls what it leaves.
    for (int32_t i = 0; i < _size; ++i)
        _array->Data()[i] = nullptr;
    _size = 0;
    ++_version;
}

PLIMO_DESCRIBE(Stack, brenic::kCorlibImage, "System.Collections", "Stack")
{
    d.Field("_array", &Stack::_array);
    d.Field("_size", &Stack::_size);
    d.Field("_version", &Stack::_version);
    d.Method(".ctor", &Stack::CtorWithCapacity);
    d.Method("get_Count", &Stack::get_Count);
    d.Method("Push", &Stack::Push);
    d.Method("Pop", &Stack::Pop);
    d.Method("Peek", &Stack::Peek);
    d.Method("Clear", &Stack::Clear);
}
