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

class Type : public Object
{
    PLIMO_CLASS(Type, Object)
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

class Delegate : public Object
{
    PLIMO_CLASS(Delegate, Object)
public:
    brenic::Ref<Object> m_target;
    void* method_ptr;
};

class MulticastDelegate : public Delegate
{
    PLIMO_CLASS(MulticastDelegate, Delegate)
public:
    brenic::Ref<brenic::Array<brenic::Ref<Delegate>>> delegates;
};

struct DateTime
{
    PLIMO_VALUE_TYPE(DateTime)
public:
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

// The untyped collections, present for code that names them.
class ArrayList : public Object, public IList
{
    PLIMO_CLASS(ArrayList, Object)
public:
    int32_t get_Count() override { return _size; }

    brenic::Ref<brenic::Array<brenic::Ref<Object>>> _items;
    int32_t _size;
    int32_t _version;
};

class Hashtable : public Object, public IDictionary
{
    PLIMO_CLASS(Hashtable, Object)
public:
    int32_t get_Count() override { return count; }

    brenic::Ref<brenic::Array<brenic::Ref<Object>>> buckets;
    int32_t count;
    int32_t version;
};
} // namespace Collections
} // namespace System
