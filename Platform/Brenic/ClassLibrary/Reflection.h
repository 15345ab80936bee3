#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"

#include <type_traits>

// Reflection over the runtime's class and method records: method and parameter descriptions, invocation
// with binding flags, delegates.

namespace System::Reflection
{
// The flags the class library's lookups and invocations read.
enum BindingFlags : int32_t
{
    kBindingDefault = 0,
    kBindingIgnoreCase = 0x1,
    kBindingDeclaredOnly = 0x2,
    kBindingInstance = 0x4,
    kBindingStatic = 0x8,
    kBindingPublic = 0x10,
    kBindingNonPublic = 0x20,
    kBindingInvokeMethod = 0x100,
    kBindingDoNotWrapExceptions = 0x2000000,
};

class MemberInfo : public Object
{
    PLIMO_CLASS(MemberInfo, Object)
};

class ParameterInfo : public Object
{
    PLIMO_CLASS(ParameterInfo, Object)
public:
    brenic::Ref<Type> get_ParameterType() { return ClassImpl; }
    int32_t get_Position() { return PositionImpl; }

    brenic::Ref<Type> ClassImpl;
    int32_t PositionImpl;
};

class MethodBase : public MemberInfo
{
    PLIMO_CLASS(MethodBase, MemberInfo)
public:
    const brenic::MethodRecord* GetRecord() const
    {
        return static_cast<const brenic::MethodRecord*>(m_Method);
    }
    brenic::Ref<String> get_Name();
    brenic::Ref<Type> get_DeclaringType();
    bool get_IsStatic();
    bool get_IsPublic();
    brenic::Ref<brenic::Array<brenic::Ref<ParameterInfo>>> GetParameters();
    // New instances of the method's attributes in order; with inherit, then those of the methods of that
    // name and parameter count in the base classes (the methods it overrides or hides).
    brenic::Ref<brenic::Array<brenic::Ref<Object>>> GetCustomAttributes(bool inherit);
    // Runs the method on obj with the arguments (boxed values, references). An exception the method
    // raises comes wrapped in TargetInvocationException unless DoNotWrapExceptions is set.
    brenic::Ref<Object> Invoke(brenic::Ref<Object> obj, int32_t invokeAttr, brenic::Ref<Object> binder,
                               brenic::Ref<brenic::Array<brenic::Ref<Object>>> parameters,
                               brenic::Ref<Object> culture);
    brenic::Ref<Object> Invoke(brenic::Ref<Object> obj,
                               brenic::Ref<brenic::Array<brenic::Ref<Object>>> parameters)
    {
        return Invoke(obj, kBindingDefault, nullptr, parameters, nullptr);
    }

    void* m_Method;
};

class MethodInfo : public MethodBase
{
    PLIMO_CLASS(MethodInfo, MethodBase)
public:
    brenic::Ref<Type> get_ReturnType();
};

// An instance constructor (".ctor"); Invoke makes a new object and runs it.
class ConstructorInfo : public MethodBase
{
    PLIMO_CLASS(ConstructorInfo, MethodBase)
public:
    brenic::Ref<Object> Invoke(brenic::Ref<brenic::Array<brenic::Ref<Object>>> parameters);
};

class AmbiguousMatchException : public Exception
{
    PLIMO_CLASS(AmbiguousMatchException, Exception)
};

class TargetInvocationException : public Exception
{
    PLIMO_CLASS(TargetInvocationException, Exception)
};

class TargetParameterCountException : public Exception
{
    PLIMO_CLASS(TargetParameterCountException, Exception)
};

class TargetException : public Exception
{
    PLIMO_CLASS(TargetException, Exception)
};
} // namespace System::Reflection

namespace brenic
{
// The reflection type object of a class or of a described C++ type.
inline Ref<System::Type> TypeObjectOf(ClassRecord* klass)
{
    return Ref<System::Type>::FromObject(GetTypeObject(klass));
}
template <typename T>
Ref<System::Type> TypeObjectOf()
{
    return TypeObjectOf(ClassOf<T>());
}

// The elements of an array of references whatever its element class (an array made for one class is
// no C++ Array<Ref<Object>>); null for null.
inline Ref<System::Object>* ItemsOf(System::Object* array)
{
    return array == nullptr
               ? nullptr
               : static_cast<Ref<System::Object>*>(static_cast<System::Array*>(array)->GetElements());
}
inline int32_t LengthOf(System::Object* array)
{
    return array == nullptr ? 0 : static_cast<System::Array*>(array)->GetLength();
}

[[noreturn]] void RaiseInvalidCastException();

// The class library's checked cast: InvalidCastException when the object is no T; null stays null.
template <typename T, typename U>
Ref<T> CastClass(Ref<U> object)
{
    if (object && !IsInstanceOf(object.GetObject(), ClassOf<T>()))
        RaiseInvalidCastException();
    return Ref<T>::FromObject(object.GetObject());
}

// The run-time type of an object; NullReferenceException for null.
Ref<System::Type> GetTypeOf(Ref<System::Object> object);

// The arguments of an object array (boxed values, references; a null value passes as its zero value)
// as the method's invoker takes them, written into pointers (kMaxObjectArguments at most).
// TargetParameterCountException for another count, ArgumentException for an argument that does not fit.
inline constexpr int32_t kMaxObjectArguments = 16;
void ObjectArgumentPointers(const MethodRecord* method, System::Object* arguments, void** pointers);

// A method description of the record (null for null).
Ref<System::Reflection::MethodInfo> NewMethodInfo(const MethodRecord* method);

template <typename T>
struct IsDelegateRef : std::false_type
{
};
template <typename T>
struct IsDelegateRef<Ref<T>> : std::true_type
{
};

// Argument i is passed as InvokeMethod takes it: a reference itself, a value by its address.
template <typename A>
void* DelegateArgument(A& argument)
{
    if constexpr (IsDelegateRef<std::remove_cv_t<A>>::value)
        return argument.GetObject();
    else
        return &argument;
}

// Calls every delegate a (possibly combined) delegate holds, in order; the last one's result. A raise
// inside passes on as it is.
System::Object* InvokeDelegateWith(System::Delegate* callee, void** arguments);

template <typename... A>
System::Object* InvokeDelegate(System::Delegate* callee, A... arguments)
{
    void* pointers[sizeof...(A) + 1] = {DelegateArgument(arguments)..., nullptr};
    return InvokeDelegateWith(callee, pointers);
}

// A new instance of the field's attribute at that index, made as its constructor and set-up make it.
System::Object* NewFieldAttribute(const FieldRecord* field, int32_t index);

// A delegate of class D over the method (target null for a static one), without the binding checks of
// CreateDelegate: for the class library's own wiring.
template <typename D>
Ref<D> NewDelegate(Ref<System::Object> target, const MethodRecord* method)
{
    D* created = static_cast<D*>(NewObject(ClassOf<D>()));
    created->m_target = target;
    created->method_ptr = const_cast<MethodRecord*>(method);
    return Ref<D>(created);
}
} // namespace brenic
