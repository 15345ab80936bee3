#pragma once

#include "Platform/Brenic/MessageNames.h"
#include "Platform/Brenic/ObjectModel.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

// Describe blocks: the compiled-in class record of a managed class and the block that lists its
// fields and by-name methods. Included by the sources that describe classes, not by their users.

namespace brenic
{
System::Object* BoxValue(ClassRecord* klass, const void* value);

template <typename T>
struct IsRef : std::false_type
{
};
template <typename T>
struct IsRef<Ref<T>> : std::true_type
{
};

// The type descriptor of a parameter, field or result of C++ type A (a non-const lvalue reference
// is a by-reference parameter).
template <typename A>
const TypeRecord* TypeOf()
{
    typedef std::remove_cvref_t<A> Bare;
    ClassRecord* klass = ClassOf<Bare>();
    constexpr bool byRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    return byRef ? &klass->byRefType : &klass->ownType;
}

// What the runtime may reach inside a managed class: its friend.
struct ClassAccess
{
    template <typename T>
    static void Construct(void* memory)
    {
        // Default-initialisation: sets the dispatch pointers and leaves the zeroed fields alone.
        ::new (memory) T;
    }

    // Compiles only for a member the class C itself declares (an inherited one belongs to its base).
    template <typename C, typename M>
    static constexpr bool IsOwn(M C::*)
    {
        return true;
    }
};

// Reads the argument of C++ type A from the invocation's argument pointer.
template <typename A>
decltype(auto) ArgumentFrom(void* pointer)
{
    typedef std::remove_cvref_t<A> Bare;
    constexpr bool byRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    if constexpr (IsRef<Bare>::value && !byRef)
        return Bare::FromObject(static_cast<System::Object*>(pointer));
    else
        return *static_cast<Bare*>(pointer);
}

// The C++ object an instance method runs on: the object, an interface's part of it, or a value's payload.
template <typename C>
C* TargetAs(void* target)
{
    if (target == nullptr)
        RaiseNullReferenceException();
    if constexpr (kIsManagedClass<C>)
        return static_cast<C*>(static_cast<System::Object*>(target));
    else if constexpr (std::is_polymorphic_v<C>)
    {
        C* part = static_cast<C*>(InterfaceCast(static_cast<System::Object*>(target), ClassOf<C>()));
        if (part == nullptr)
            RaiseNullReferenceException();
        return part;
    }
    else
        return static_cast<C*>(target);
}

template <typename R>
System::Object* BoxResult(R&& result)
{
    typedef std::remove_cvref_t<R> Bare;
    if constexpr (IsRef<Bare>::value)
        return result.GetObject();
    else
    {
        Bare copy = result;
        return BoxValue(ClassOf<Bare>(), &copy);
    }
}

template <typename Attribute>
void ApplyAttributeSetup(void (*setup)(), System::Object* attribute)
{
    reinterpret_cast<void (*)(Attribute*)>(setup)(static_cast<Attribute*>(attribute));
}

template <typename M>
struct MethodTraits;

template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...)>
{
    typedef C Class;
    typedef R Return;
    static constexpr bool kStatic = false;
};
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)>
{
};
template <typename R, typename... A>
struct MethodTraits<R (*)(A...)>
{
    typedef void Class;
    typedef R Return;
    static constexpr bool kStatic = true;
};

template <typename M, typename R, typename... A>
struct Invoker
{
    template <size_t... I>
    static System::Object* Call(const MethodRecord* method, void* target, [[maybe_unused]] void** arguments,
                                std::index_sequence<I...>)
    {
        M function;
        std::memcpy(static_cast<void*>(&function), method->callable, sizeof function);
        if constexpr (MethodTraits<M>::kStatic)
        {
            (void)target;
            if constexpr (std::is_void_v<R>)
            {
                function(ArgumentFrom<A>(arguments[I])...);
                return nullptr;
            }
            else
                return BoxResult(function(ArgumentFrom<A>(arguments[I])...));
        }
        else
        {
            auto* self = TargetAs<typename MethodTraits<M>::Class>(target);
            if constexpr (std::is_void_v<R>)
            {
                (self->*function)(ArgumentFrom<A>(arguments[I])...);
                return nullptr;
            }
            else
                return BoxResult((self->*function)(ArgumentFrom<A>(arguments[I])...));
        }
    }

    static System::Object* Invoke(const MethodRecord* method, void* target, void** arguments)
    {
        return Call(method, target, arguments, std::index_sequence_for<A...>());
    }
};

template <typename M>
struct InvokerFor;
template <typename C, typename R, typename... A>
struct InvokerFor<R (C::*)(A...)>
{
    typedef Invoker<R (C::*)(A...), R, A...> Type;
    static constexpr size_t kParameterCount = sizeof...(A);
    static const TypeRecord* const* Parameters()
    {
        static const TypeRecord* const types[sizeof...(A) + 1] = {TypeOf<A>()..., nullptr};
        return types;
    }
};
template <typename C, typename R, typename... A>
struct InvokerFor<R (C::*)(A...) const>
{
    typedef Invoker<R (C::*)(A...) const, R, A...> Type;
    static constexpr size_t kParameterCount = sizeof...(A);
    static const TypeRecord* const* Parameters() { return InvokerFor<R (C::*)(A...)>::Parameters(); }
};
template <typename R, typename... A>
struct InvokerFor<R (*)(A...)>
{
    typedef Invoker<R (*)(A...), R, A...> Type;
    static constexpr size_t kParameterCount = sizeof...(A);
    static const TypeRecord* const* Parameters()
    {
        static const TypeRecord* const types[sizeof...(A) + 1] = {TypeOf<A>()..., nullptr};
        return types;
    }
};

// The untyped half of a describe block: collects what the block lists and commits it to the record.
class DescriberBase
{
public:
    explicit DescriberBase(ClassRecord* record);
    ~DescriberBase();
    DescriberBase(const DescriberBase&) = delete;
    DescriberBase& operator=(const DescriberBase&) = delete;

    // The class is nested inside Outer.
    void SetDeclaringClass(ClassRecord* outer);
    void AddAttribute(ClassRecord* attribute, AttributeSetup setup = {});
    // Adds an attribute to the field or method listed last.
    void AddMemberAttribute(ClassRecord* attribute, AttributeSetup setup = {});
    void SetUnderlyingClass(ClassRecord* underlying);
    // The class is an instance of a generic definition with these arguments.
    void SetGenericInstance(ClassRecord* definition, std::initializer_list<ClassRecord*> arguments);

protected:
    void AddField(const char* name, const TypeRecord* type, int32_t offset, uint16_t flags, void* staticAddress);
    void AddMethod(const char* name, uint16_t flags, MethodInvoker invoker, const void* callable, size_t size,
                   const TypeRecord* returnType, const TypeRecord* const* parameters, size_t parameterCount);
    void AddInterface(ClassRecord* interface, int32_t offset);
    void SetClassConstructor(void (*cctor)());
    void SetHasFinalizer();

    ClassRecord* m_Record;

private:
    struct PendingMembers;
    PendingMembers* m_Pending;
};

template <typename T>
class Describer : public DescriberBase
{
public:
    explicit Describer(ClassRecord* record) : DescriberBase(record) {}

    // An instance field, private ones too, in declaration order.
    template <typename F, typename C>
    Describer& Field(const char* name, F C::*member, uint16_t flags = kFieldPrivate)
    {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
        static_assert(sizeof(F T::*) == sizeof(ptrdiff_t));
        // A data member pointer holds the member's offset.
        F T::*own = member;
        ptrdiff_t offset;
        std::memcpy(&offset, &own, sizeof offset);
        const int32_t header = std::is_polymorphic_v<T> ? 0 : kBoxPayloadOffset;
        AddField(name, TypeOf<F>(), static_cast<int32_t>(offset) + header, flags, nullptr);
        return *this;
    }

    // A static field: a C++ static member, set in the class's Cctor().
    template <typename F>
    Describer& StaticField(const char* name, F* address, uint16_t flags = kFieldPrivate)
    {
        AddField(name, TypeOf<F>(), -1, static_cast<uint16_t>(flags | kFieldStatic),
                 const_cast<void*>(static_cast<const void*>(address)));
        return *this;
    }

    // A method the runtime calls by name: a member function (an instance method) or a static one.
    template <typename M>
    Describer& Method(const char* name, M method, uint16_t flags = kMethodPublic)
    {
        typedef MethodTraits<M> Traits;
        static_assert(sizeof(M) <= sizeof(MethodRecord::callable));
        if constexpr (Traits::kStatic)
            flags = static_cast<uint16_t>(flags | kMethodStatic);
        AddMethod(name, flags, &InvokerFor<M>::Type::Invoke, &method, sizeof method,
                  TypeOf<typename Traits::Return>(), InvokerFor<M>::Parameters(), InvokerFor<M>::kParameterCount);
        return *this;
    }

    // T implements Interface (an abstract class it derives from).
    template <typename Interface>
    Describer& Implements()
    {
        static_assert(std::is_base_of_v<Interface, T>);
        alignas(T) static unsigned char probe[sizeof(T)];
        T* object = reinterpret_cast<T*>(probe);
        const int32_t offset = static_cast<int32_t>(reinterpret_cast<unsigned char*>(static_cast<Interface*>(object)) -
                                                    reinterpret_cast<unsigned char*>(object));
        AddInterface(ClassOf<Interface>(), offset);
        return *this;
    }

    // The class is marked serializable (the type-definition flag): script serialization nests it.
    Describer& Serializable()
    {
        m_Record->typeFlags |= kTypeAttributeSerializable;
        return *this;
    }

    // A custom attribute of the field or method listed last; a method's attribute may take a set-up as
    // ClassAttr's does.
    template <typename Attribute>
    Describer& Attr(void (*setup)(Attribute*) = nullptr)
    {
        AttributeSetup typed = {};
        if (setup != nullptr)
            typed = AttributeSetup{&ApplyAttributeSetup<Attribute>, reinterpret_cast<void (*)()>(setup)};
        AddMemberAttribute(ClassOf<Attribute>(), typed);
        return *this;
    }

    // A custom attribute of the class; the set-up (a captureless lambda, [](Attribute* a) { ... }) sets
    // what its constructor arguments would, on each instance reflection makes.
    template <typename Attribute>
    Describer& ClassAttr(void (*setup)(Attribute*) = nullptr)
    {
        AttributeSetup typed = {};
        if (setup != nullptr)
            typed = AttributeSetup{&ApplyAttributeSetup<Attribute>, reinterpret_cast<void (*)()>(setup)};
        AddAttribute(ClassOf<Attribute>(), typed);
        return *this;
    }

    template <typename Outer>
    Describer& NestedIn()
    {
        SetDeclaringClass(ClassOf<Outer>());
        return *this;
    }

    // A static Cctor a base declared is found here too; the runtime runs it once, for the base. Value
    // types have one of their own or none.
    void DescribeClassConstructor()
    {
        if constexpr (requires { static_cast<void (*)()>(&T::Cctor); })
            SetClassConstructor(&T::Cctor);
    }

    // Registers the methods the class itself declares under the runtime's and the engine's message names.
    void DescribeDeclaredMethods()
    {
        if constexpr (requires { ClassAccess::IsOwn<T>(&T::Ctor); })
            Method(".ctor", &T::Ctor);
        DescribeClassConstructor();
        if constexpr (requires { ClassAccess::IsOwn<T>(&T::Finalize); })
            SetHasFinalizer();
#define PLIMO_DESCRIBE_MESSAGE(Name)                                                                       \
    if constexpr (requires { ClassAccess::IsOwn<T>(&T::Name); })                                          \
        Method(#Name, &T::Name, kMethodPrivate);
        PLIMO_MESSAGE_NAMES(PLIMO_DESCRIBE_MESSAGE)
#undef PLIMO_DESCRIBE_MESSAGE
    }
};

template <typename T>
struct Describe
{
    static void Run(Describer<T>& d);
};

template <typename T>
void DescribeClass(ClassRecord* record)
{
    Describer<T> d(record);
    if constexpr (std::is_enum_v<T>)
        d.SetUnderlyingClass(ClassOf<std::underlying_type_t<T>>());
    if constexpr (std::is_polymorphic_v<T>)
        d.DescribeDeclaredMethods();
    else if constexpr (std::is_class_v<T>)
        d.DescribeClassConstructor();
    Describe<T>::Run(d);
}

inline void DescribeNothing(ClassRecord*) {}

template <typename T>
constexpr ClassRecord* ParentRecordOf()
{
    if constexpr (std::is_void_v<typename T::PlimoBase>)
        return nullptr;
    else
        return &T::PlimoBase::s_PlimoClass;
}

enum class DescribedKind
{
    kClass,
    kInterface,
    kValueType,
    kEnum,
};

template <typename T>
constexpr uint8_t TraitsOf(DescribedKind kind)
{
    uint8_t traits = 0;
    if (kind == DescribedKind::kValueType || kind == DescribedKind::kEnum)
        traits |= kClassValueType;
    if (kind == DescribedKind::kEnum)
        traits |= kClassEnum;
    return traits;
}

template <typename T>
constexpr void (*ConstructorOf(DescribedKind kind))(void*)
{
    if constexpr (std::is_abstract_v<T> || !std::is_class_v<T>)
        return nullptr;
    else
        return kind == DescribedKind::kClass ? &ClassAccess::Construct<T> : nullptr;
}
} // namespace brenic

#define PLIMO_CONCAT_INNER_(a, b) a##b
#define PLIMO_CONCAT_(a, b) PLIMO_CONCAT_INNER_(a, b)

// The class record of a described class, listed in the "brenic_classes" section so that the runtime
// finds every record linked into the program.
#define PLIMO_CLASS_RECORD_(Class, Record, Parent, Image, Namespace, Name, Kind, TypeFlags, TypeKind, Size, Align) \
    static_assert(std::is_trivially_destructible_v<Class>,                                                   \
                  "managed classes run no destructor: no std:: containers, strings or RAII members");       \
    ::brenic::ClassRecord Record = {Name,                                                                    \
                                    Namespace,                                                               \
                                    &(Image),                                                                \
                                    Parent,                                                                  \
                                    TypeFlags,                                                               \
                                    TypeKind,                                                                \
                                    ::brenic::TraitsOf<Class>(Kind),                                         \
                                    Size,                                                                    \
                                    Align,                                                                   \
                                    ::brenic::ConstructorOf<Class>(Kind),                                    \
                                    &::brenic::DescribeClass<Class>};                                                         \
    __attribute__((used, section("brenic_classes"))) static ::brenic::ClassRecord* const PLIMO_CONCAT_(        \
        s_BrenicClassEntry, __COUNTER__) = &(Record);

// A managed class (Image: the ImageRecord of its assembly). Follow with the describe block's body.
#define PLIMO_DESCRIBE(Class, Image, Namespace, Name)                                                        \
    PLIMO_CLASS_RECORD_(Class, Class::s_PlimoClass, ::brenic::ParentRecordOf<Class>(), Image, Namespace,     \
                        Name, ::brenic::DescribedKind::kClass,                                               \
                        ::brenic::kTypeAttributePublic |                                                     \
                            (std::is_abstract_v<Class> ? ::brenic::kTypeAttributeAbstract : 0u),             \
                        ::brenic::kTypeClass, static_cast<int32_t>(sizeof(Class)), 8)                        \
    template <>                                                                                              \
    void brenic::Describe<Class>::Run([[maybe_unused]] ::brenic::Describer<Class>& d)

#define PLIMO_DESCRIBE_INTERFACE(Interface, Image, Namespace, Name)                                          \
    PLIMO_CLASS_RECORD_(Interface, Interface::s_PlimoClass, nullptr, Image, Namespace, Name,                 \
                        ::brenic::DescribedKind::kInterface,                                                 \
                        ::brenic::kTypeAttributePublic | ::brenic::kTypeAttributeInterface |                 \
                            ::brenic::kTypeAttributeAbstract,                                                \
                        ::brenic::kTypeClass, 0, 8)                                                          \
    template <>                                                                                              \
    void brenic::Describe<Interface>::Run([[maybe_unused]] ::brenic::Describer<Interface>& d)

#define PLIMO_DESCRIBE_VALUE_TYPE(Struct, Image, Namespace, Name)                                            \
    PLIMO_CLASS_RECORD_(Struct, Struct::s_PlimoClass, nullptr, Image, Namespace, Name,                       \
                        ::brenic::DescribedKind::kValueType,                                                 \
                        ::brenic::kTypeAttributePublic | ::brenic::kTypeAttributeSealed,                     \
                        ::brenic::kTypeValueType, static_cast<int32_t>(sizeof(Struct)) + 16,                  \
                        static_cast<int32_t>(alignof(Struct)))                                               \
    template <>                                                                                              \
    void brenic::Describe<Struct>::Run([[maybe_unused]] ::brenic::Describer<Struct>& d)

// The record of an open generic definition ("List`1"); its instances are C++ templates whose records
// join the runtime on first use.
#define PLIMO_GENERIC_DEFINITION(Record, Image, Namespace, Name)                                             \
    ::brenic::ClassRecord Record = {Name,                                                                    \
                                    Namespace,                                                               \
                                    &(Image),                                                                \
                                    nullptr,                                                                 \
                                    ::brenic::kTypeAttributePublic,                                          \
                                    ::brenic::kTypeClass,                                                    \
                                    ::brenic::kClassGenericDefinition,                                       \
                                    0,                                                                       \
                                    8,                                                                       \
                                    nullptr,                                                                 \
                                    &::brenic::DescribeNothing};                                                         \
    __attribute__((used, section("brenic_classes"))) static ::brenic::ClassRecord* const PLIMO_CONCAT_(        \
        s_BrenicClassEntry, __COUNTER__) = &(Record);

// A generic definition whose instances over reference classes share one compiled body, its instance
// over System.Object (MakeGenericInstance); instances over value types are C++ templates as above.
#define PLIMO_SHARED_GENERIC_DEFINITION(Record, Image, Namespace, Name, SharedInstance)                      \
    ::brenic::ClassRecord Record = {Name,                                                                    \
                                    Namespace,                                                               \
                                    &(Image),                                                                \
                                    nullptr,                                                                 \
                                    ::brenic::kTypeAttributePublic,                                          \
                                    ::brenic::kTypeClass,                                                    \
                                    ::brenic::kClassGenericDefinition,                                       \
                                    0,                                                                       \
                                    8,                                                                       \
                                    nullptr,                                                                 \
                                    [](::brenic::ClassRecord* record) {                                      \
                                        record->sharedInstance = [] {                                        \
                                            return ::brenic::ClassOf<SharedInstance>();                      \
                                        };                                                                   \
                                    }};                                                                      \
    __attribute__((used, section("brenic_classes"))) static ::brenic::ClassRecord* const PLIMO_CONCAT_(        \
        s_BrenicClassEntry, __COUNTER__) = &(Record);

// Enumerations: declare beside the enum (at global scope), describe in one source.
#define PLIMO_DECLARE_ENUM(Enum)                                                                             \
    template <>                                                                                              \
    struct brenic::ClassTraits<Enum>                                                                         \
    {                                                                                                        \
        static ::brenic::ClassRecord s_PlimoClass;                                                           \
        static ::brenic::ClassRecord* Get() { return &s_PlimoClass; }                                        \
    };

#define PLIMO_DESCRIBE_ENUM(Enum, Image, Namespace, Name)                                                    \
    PLIMO_CLASS_RECORD_(Enum, brenic::ClassTraits<Enum>::s_PlimoClass, nullptr, Image, Namespace, Name,    \
                        ::brenic::DescribedKind::kEnum,                                                      \
                        ::brenic::kTypeAttributePublic | ::brenic::kTypeAttributeSealed,                     \
                        ::brenic::kTypeValueType, static_cast<int32_t>(sizeof(Enum)) + 16,                    \
                        static_cast<int32_t>(alignof(Enum)))                                                 \
    template <>                                                                                              \
    void brenic::Describe<Enum>::Run([[maybe_unused]] ::brenic::Describer<Enum>& d)
