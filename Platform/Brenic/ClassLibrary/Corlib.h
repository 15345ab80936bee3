#pragma once

#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>

// The class library "mscorlib.dll": the core classes the engine and the managed code rely on.

namespace brenic
{
extern const ImageRecord kCorlibImage;
}

namespace System
{
class ValueType : public Object
{
    PLIMO_CLASS(ValueType, Object)
};

class Enum : public ValueType
{
    PLIMO_CLASS(Enum, ValueType)
};

namespace Reflection
{
class MethodInfo;
class ConstructorInfo;
} // namespace Reflection

// Reflection members are in Reflection.cpp; a Type is always a RuntimeType.
class Type : public Object
{
    PLIMO_CLASS(Type, Object)
public:
    brenic::ClassRecord* GetRecord();
    brenic::Ref<String> get_Name();
    brenic::Ref<String> get_Namespace();
    brenic::Ref<String> get_FullName();
    brenic::Ref<Type> get_BaseType();
    bool IsSubclassOf(brenic::Ref<Type> other);
    bool IsAssignableFrom(brenic::Ref<Type> other);
    // Instances of the attributes of that class (a subclass counts) the type carries, its bases' too when
    // inherit is set; the array's element class is the attribute class (read it with brenic::ItemsOf).
    brenic::Ref<Array> GetCustomAttributes(brenic::Ref<Type> attributeType, bool inherit);
    bool IsDefined(brenic::Ref<Type> attributeType, bool inherit);
    // The first method of that name the binding flags admit; null when none.
    brenic::Ref<Reflection::MethodInfo> GetMethod(brenic::Ref<String> name, int32_t bindingAttr);
    // Only BindingFlags.InvokeMethod: the method of that name whose parameters take the arguments.
    brenic::Ref<Object> InvokeMember(brenic::Ref<String> name, int32_t invokeAttr, brenic::Ref<Object> binder,
                                     brenic::Ref<Object> target,
                                     brenic::Ref<brenic::Array<brenic::Ref<Object>>> args);
    brenic::Ref<String> ToString();

    // Reflection by name (TypeLookup.cpp). A name "Namespace.Name, Assembly" with optional version,
    // culture and key parts after it; without an assembly part only the class library is searched.
    // Null when the class is not compiled in: nothing is ever loaded.
    static brenic::Ref<Type> GetType(brenic::Ref<String> typeName);
    // "Namespace.Name, Assembly": the image's file name without its extension.
    brenic::Ref<String> get_AssemblyQualifiedName();
    bool get_IsPrimitive();
    // The method of that name the binding flags admit whose parameters take the types, by the default
    // binder: an exact match first, else the only one taking them by assignment (AmbiguousMatchException
    // when more do); the type's own methods before its bases'. Binder and modifiers must be null.
    brenic::Ref<Reflection::MethodInfo> GetMethod(brenic::Ref<String> name, int32_t bindingAttr,
                                                  brenic::Ref<Object> binder,
                                                  brenic::Ref<brenic::Array<brenic::Ref<Type>>> types,
                                                  brenic::Ref<Object> modifiers);
    // The instance of this generic definition over the arguments (MakeGenericInstance); ArgumentException
    // when this is no definition or the count differs, NotSupportedException when no body serves them.
    brenic::Ref<Type> MakeGenericType(brenic::Ref<brenic::Array<brenic::Ref<Type>>> typeArguments);
    // The instance constructor whose parameters are exactly these types; null when none.
    brenic::Ref<Reflection::ConstructorInfo> GetConstructor(brenic::Ref<brenic::Array<brenic::Ref<Type>>> types);

    // One answer the host keeps about the type, read on its hot paths straight from the type object: the
    // host decides what the version means and how writers are ordered (it reads and writes them as atomics).
    uint32_t m_HostKeptVersion;
    void* m_HostKept;
};

// The reflection type object of one class.
class RuntimeType : public Type
{
    PLIMO_CLASS(RuntimeType, Type)
public:
    brenic::ClassRecord* m_Impl;
};

class Attribute : public Object
{
    PLIMO_CLASS(Attribute, Object)
};

class AttributeUsageAttribute : public Attribute
{
    PLIMO_CLASS(AttributeUsageAttribute, Attribute)
public:
    int32_t m_attributeTarget;
    bool m_allowMultiple;
    bool m_inherited;
};

// A delegate: the target (null for static methods) and the MethodRecord it calls; a combined delegate
// lists its single delegates in order (Reflection.cpp).
class Delegate : public Object
{
    PLIMO_CLASS(Delegate, Object)
public:
    brenic::Ref<Object> get_Target() { return m_target; }
    brenic::Ref<Reflection::MethodInfo> get_Method();
    // Raises ArgumentException when the method cannot be bound to the delegate class with that target.
    static brenic::Ref<Delegate> CreateDelegate(brenic::Ref<Type> type, brenic::Ref<Object> target,
                                                brenic::Ref<Reflection::MethodInfo> method);
    static brenic::Ref<Delegate> Combine(brenic::Ref<Delegate> a, brenic::Ref<Delegate> b);
    // The last occurrence of b's list inside a's taken out; a itself when it holds none.
    static brenic::Ref<Delegate> Remove(brenic::Ref<Delegate> source, brenic::Ref<Delegate> value);

    brenic::Ref<Object> m_target;
    void* method_ptr;
};

class MulticastDelegate : public Delegate
{
    PLIMO_CLASS(MulticastDelegate, Delegate)
public:
    brenic::Ref<brenic::Array<brenic::Ref<Delegate>>> delegates;
};

// Ticks (100 ns since 0001-01-01) in the low 62 bits, the kind in the top two.
struct DateTime
{
    PLIMO_VALUE_TYPE(DateTime)
public:
    enum Kind : int32_t
    {
        kUnspecified = 0,
        kUtc = 1,
        kLocal = 2,
    };
    static constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;

    static DateTime FromTicks(int64_t ticks, Kind kind)
    {
        return DateTime{(static_cast<uint64_t>(ticks) & kTicksMask) | static_cast<uint64_t>(kind) << 62};
    }
    // The start of the day and time of the proleptic Gregorian calendar.
    static DateTime FromDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                             Kind kind);
    // This process's local time now.
    static DateTime get_Now();
    int64_t get_Ticks() const { return static_cast<int64_t>(_dateData & kTicksMask); }
    Kind get_Kind() const { return static_cast<Kind>(_dateData >> 62); }
    // Local and unspecified times are taken as local and moved by the zone's offset at that time.
    DateTime ToUniversalTime() const;

    uint64_t _dateData;
};

class IDisposable
{
    PLIMO_INTERFACE(IDisposable)
public:
    virtual void Dispose() = 0;
};

namespace Runtime::CompilerServices
{
class FixedBufferAttribute : public Attribute
{
    PLIMO_CLASS(FixedBufferAttribute, Attribute)
public:
    brenic::Ref<Type> elementType;
    int32_t length;
};
} // namespace Runtime::CompilerServices

namespace Collections
{
class IEnumerator
{
    PLIMO_INTERFACE(IEnumerator)
public:
    virtual bool MoveNext() = 0;
    virtual brenic::Ref<Object> get_Current() = 0;
    virtual void Reset() = 0;
};

class IList
{
    PLIMO_INTERFACE(IList)
public:
    virtual int32_t get_Count() = 0;
};

class IDictionary
{
    PLIMO_INTERFACE(IDictionary)
public:
    virtual int32_t get_Count() = 0;
};

// The untyped collections, for code that names them: ArrayList keeps its items in order, Hashtable its
// entries in the order they were added (keys compared as the generic dictionary compares them). Their
// enumerators refuse to go on once the collection changed.
class ArrayList : public Object, public IList
{
    PLIMO_CLASS(ArrayList, Object)
public:
    int32_t get_Count() override { return _size; }
    // The new item's index.
    int32_t Add(brenic::Ref<Object> value);
    brenic::Ref<Object> get_Item(int32_t index);
    brenic::Ref<Object> GetEnumerator();

    brenic::Ref<brenic::Array<brenic::Ref<Object>>> _items;
    int32_t _size;
    int32_t _version;
};

class ArrayListEnumerator : public Object
{
    PLIMO_CLASS(ArrayListEnumerator, Object)
public:
    bool MoveNext();
    brenic::Ref<Object> get_Current();

    brenic::Ref<ArrayList> list;
    int32_t index;
    int32_t version;
};

class Hashtable : public Object, public IDictionary
{
    PLIMO_CLASS(Hashtable, Object)
public:
    int32_t get_Count() override { return count; }
    // A null key raises ArgumentNullException, a key already present ArgumentException.
    void Add(brenic::Ref<Object> key, brenic::Ref<Object> value);
    // Null for a key not present.
    brenic::Ref<Object> get_Item(brenic::Ref<Object> key);
    brenic::Ref<Object> GetEnumerator();

    // Key and value of each entry, side by side.
    brenic::Ref<brenic::Array<brenic::Ref<Object>>> buckets;
    int32_t count;
    int32_t version;
};

class HashtableEnumerator : public Object
{
    PLIMO_CLASS(HashtableEnumerator, Object)
public:
    bool MoveNext();
    brenic::Ref<Object> get_Key();
    brenic::Ref<Object> get_Value();

    brenic::Ref<Hashtable> table;
    int32_t index;
    int32_t version;
};
} // namespace Collections
} // namespace System
