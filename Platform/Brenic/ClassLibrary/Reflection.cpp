/*
 * Answers reflection queries from the runtime's class and method records, and runs methods found
 * that way or held in delegates. Type looks through a record and its parents; a method found is
 * handed out as an info object whose m_Method points at its record. Reflected calls go through
 * InvokeRecord, which turns an object array into checked argument pointers, while delegate calls
 * reach InvokeSingle with pointers already made; both pick the target's override and end in
 * RunInvoker. A combined delegate holds a flat array of single ones, and Combine and Remove build
 * new arrays instead of editing it.
 */
#include "Platform/Brenic/ClassLibrary/Reflection.h"

#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Invoke.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

using brenic::Array;
using brenic::ClassOf;
using brenic::ClassRecord;
using brenic::MethodRecord;
using brenic::Ref;
using System::Reflection::MethodInfo;

namespace
{
typedef std::vector<ClassRecord*, StlLabelAllocator<ClassRecord*, kMemMono>> TypeList;

// The parameter string becomes the exception's text, so it carries the name the managed caller
// knows: IsSubclassOf passes "c" although its own argument is called other.
ClassRecord* RecordOfOrRaise(Ref<System::Type> type, const char* parameter)
{
    if (!type)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), parameter);
    return type->GetRecord();
}

bool IsPublic(const MethodRecord* method)
{
    // The low three bits hold one access level as a number, so the masked value is compared whole;
    // testing for a single set bit could let other levels through.
    return (method->flags & 0x7) == brenic::kMethodPublic;
}

// The binding flags' filter of one method: name, static or instance, public or not.
bool Admits(const MethodRecord* method, const char* name, int32_t flags)
{
    // Constructors are named .ctor and .cctor, so the dot test keeps them out of every lookup by
    // name; GetConstructor compares the name itself.
    if (method->genericInstance || method->name[0] == '.')
        return false;
    const bool nameMatches = (flags & System::Reflection::kBindingIgnoreCase)
                                 ? strcasecmp(method->name, name) == 0
                                 : std::strcmp(method->name, name) == 0;
    if (!nameMatches)
        return false;
    // The flags must allow both choices: static or instance here, public or not below. Flags that
    // hold only the public bit therefore admit nothing.
    const bool isStatic = (method->flags & brenic::kMethodStatic) != 0;
    if (!(flags & (isStatic ? System::Reflection::kBindingStatic : System::Reflection::kBindingInstance)))
        return false;
    return (flags & (IsPublic(method) ? System::Reflection::kBindingPublic
                                      : System::Reflection::kBindingNonPublic)) != 0;
}

// The argument as the invoker takes it for a parameter of that type; false when it cannot be passed.
bool ArgumentPointer(const brenic::TypeRecord* type, Ref<System::Object>* slot, void** pointer)
{
    ClassRecord* klass = type->klass;
    System::Object* argument = slot->GetObject();
    if (!(klass->traits & brenic::kClassValueType))
    {
        // Null fits any parameter that is no value type. By value the invoker gets the object
        // pointer; by reference it gets the address of the array slot, so a method that assigns
        // its parameter replaces the element in the caller's array.
        if (argument != nullptr && !brenic::IsInstanceOf(argument, klass))
            return false;
        *pointer = type->byRef ? static_cast<void*>(slot) : argument;
        return true;
    }
    if (argument == nullptr)
    {
        // A missing value passes as the type's zero value, in a box of its own so by-reference writes land.
        static const unsigned char zero[64] = {};
        // The zero buffer must cover the whole value that BoxValue reads from it. A null for a
        // value type larger than 64 bytes is therefore refused, and ObjectArgumentPointers reports
        // an object of type 'null'.
        if (brenic::GetValueSize(klass) > static_cast<int32_t>(sizeof zero))
            return false;
        // Storing the new box in the slot keeps it reachable through the argument array and lets
        // the caller read back what the method wrote to it.
        argument = brenic::BoxValue(klass, zero);
        *slot = Ref<System::Object>::FromObject(argument);
    }
    ClassRecord* boxed = argument->GetClass();
    // An enum and its underlying type pass for each other, since the payload is the same: a boxed
    // int serves an enum over int, and the boxed enum an int parameter. Nothing is widened, so a
    // boxed int is refused for a long, and one enum is refused for another.
    const bool sameValue = boxed == klass ||
                           ((klass->traits & brenic::kClassEnum) && boxed == klass->elementClass) ||
                           ((boxed->traits & brenic::kClassEnum) && boxed->elementClass == klass);
    if (!sameValue)
        return false;
    *pointer = reinterpret_cast<unsigned char*>(argument) + brenic::kBoxPayloadOffset;
    return true;
}

// Lets InvokeMember choose among overloads. It only tests and raises nothing for a misfit;
// ObjectArgumentPointers checks again, boxes missing values and raises once the chosen method is
// run.
bool ArgumentsFit(const MethodRecord* method, System::Object* arguments)
{
    const int32_t count = brenic::LengthOf(arguments);
    if (method->parameterCount != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        ClassRecord* klass = method->parameterTypes[i]->klass;
        System::Object* argument = brenic::ItemsOf(arguments)[i].GetObject();
        // Null suits every parameter at this point, even a value type, because ArgumentPointer
        // later puts a boxed zero value in its place.
        if (argument == nullptr)
            continue;
        if (klass->traits & brenic::kClassValueType)
        {
            ClassRecord* boxed = argument->GetClass();
            if (boxed != klass && !((klass->traits & brenic::kClassEnum) && boxed == klass->elementClass))
                return false;
        }
        else if (!brenic::IsInstanceOf(argument, klass))
            return false;
    }
    return true;
}

// The one invocation path of MethodBase.Invoke, Type.InvokeMember and nothing else.
System::Object* InvokeRecord(const MethodRecord* method, System::Object* target, System::Object* arguments,
                             bool wrap)
{
    // ObjectArgumentPointers raises before writing anything when there are more than
    // kMaxObjectArguments arguments, so the array cannot overflow. It runs outside the try block,
    // which lets count and type errors reach the caller unwrapped.
    void* pointers[brenic::kMaxObjectArguments];
    brenic::ObjectArgumentPointers(method, arguments, pointers);

    // Static methods keep a null self, and a target passed with one is ignored.
    void* self = nullptr;
    if (!(method->flags & brenic::kMethodStatic))
    {
        if (target == nullptr)
            brenic::RaiseNew(ClassOf<System::Reflection::TargetException>(),
                             "Non-static method requires a target.");
        // FindOverride below is asked about the target's own class, so the target must first be
        // shown to be an instance of the class that declares the method.
        if (!brenic::IsSubclassOf(target->GetClass(), method->declaringClass))
            brenic::RaiseNew(ClassOf<System::Reflection::TargetException>(),
                             "Object does not match target type.");
        // A record taken from a base class runs the override of the target's actual class. The
        // choice of self depends on that result: a method declared by a value type takes the
        // address of the payload inside the box, one declared by a reference class such as Object
        // takes the box itself.
        method = brenic::FindOverride(target->GetClass(), method);
        self = (method->declaringClass->traits & brenic::kClassValueType)
                   ? static_cast<void*>(reinterpret_cast<unsigned char*>(target) + brenic::kBoxPayloadOffset)
                   : target;
    }
    try
    {
        return brenic::RunInvoker(method, self, pointers);
    }
    catch (const brenic::ManagedException& raised)
    {
        // With kBindingDoNotWrapExceptions set by the caller, the original exception travels on
        // unchanged.
        if (!wrap)
            throw;
        // The method's own exception becomes the inner one, so a caller can tell a failure inside
        // the method from the argument and target errors raised before the call.
        System::Object* inner = raised.exception;
        System::Object* outer =
            brenic::CreateException(ClassOf<System::Reflection::TargetInvocationException>(),
                                    "Exception has been thrown by the target of an invocation.");
        static_cast<System::Exception*>(outer)->_innerException = Ref<System::Exception>::FromObject(inner);
        brenic::Raise(outer);
    }
}

typedef brenic::Array<Ref<System::Delegate>> DelegateArray;

// The delegate's class counts as well as target and method, so Remove given a delegate of another
// type finds no match and hands back its source.
bool SameSingle(System::Delegate* a, System::Delegate* b)
{
    return a->GetClass() == b->GetClass() && a->m_target == b->m_target && a->method_ptr == b->method_ptr;
}

// The single delegates a delegate stands for, written into the list (null: only counted).
// A class, so the base chain alone answers; walked here, as every delegate call asks.
bool IsMulticast(const System::Delegate* callee)
{
    const ClassRecord* multicast = ClassOf<System::MulticastDelegate>();
    for (const ClassRecord* c = callee->GetClass(); c != nullptr; c = c->parent)
        if (c == multicast)
            return true;
    return false;
}

// Callers that need the list run this twice, first for the count and then with a buffer of at
// least that many slots. A multicast delegate whose array is null stands for itself and counts as
// 1; a combined one counts as the length of its array.
int32_t Singles(System::Delegate* callee, Ref<System::Delegate>* list)
{
    if (IsMulticast(callee))
    {
        DelegateArray* items = static_cast<System::MulticastDelegate*>(callee)->delegates.Get();
        if (items != nullptr)
        {
            for (int32_t i = 0; list != nullptr && i < items->GetLength(); ++i)
                list[i] = items->Data()[i];
            return items->GetLength();
        }
    }
    if (list != nullptr)
        list[0] = Ref<System::Delegate>(callee);
    return 1;
}

// Turns a list of singles back into a delegate: null for none, the single itself for one, a
// multicast delegate of class klass for more. An array set here thus has at least two entries. The
// list may be longer than count, as it is in Remove, so the entries are copied to an array of the
// exact length, which Singles later reads as the count.
Ref<System::Delegate> FromSingles(ClassRecord* klass, Ref<DelegateArray> list, int32_t count)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
        return list->Data()[0];
    Ref<DelegateArray> items = brenic::NewArrayOf<Ref<System::Delegate>>(count);
    for (int32_t i = 0; i < count; ++i)
        items->Data()[i] = list->Data()[i];
    System::MulticastDelegate* combined =
        static_cast<System::MulticastDelegate*>(brenic::AllocateObject(klass));
    // The last single's target and method stand for the whole, so get_Method on a combined
    // delegate reports the handler that runs last.
    combined->m_target = items->Data()[count - 1]->m_target;
    combined->method_ptr = items->Data()[count - 1]->method_ptr;
    combined->delegates = items;
    return Ref<System::Delegate>(combined);
}

// The arguments are pointers in the form RunInvoker takes, and the caller answers for their number
// and types. Unlike in InvokeRecord, an exception from the method passes through unwrapped.
System::Object* InvokeSingle(System::Delegate* single, void** arguments)
{
    const MethodRecord* method = static_cast<const MethodRecord*>(single->method_ptr);
    if (method == nullptr)
        brenic::RaiseNullReferenceException();
    void* self = nullptr;
    if (!(method->flags & brenic::kMethodStatic))
    {
        System::Object* target = single->m_target.GetObject();
        if (target == nullptr)
            brenic::RaiseNullReferenceException();
        // The override is looked up at each call, so a delegate made from a base class's method
        // record still runs the version of the target's class.
        method = brenic::FindOverride(target->GetClass(), method);
        self = (method->declaringClass->traits & brenic::kClassValueType)
                   ? static_cast<void*>(reinterpret_cast<unsigned char*>(target) + brenic::kBoxPayloadOffset)
                   : target;
    }
    return brenic::RunInvoker(method, self, arguments);
}

// Every mismatch CreateDelegate finds between target, method and delegate signature ends in this
// one exception.
[[noreturn]] void RaiseBindFailure()
{
    brenic::RaiseNew(
        ClassOf<System::ArgumentException>(),
        "Cannot bind to the target method because its signature is not compatible with that of the "
        "delegate type.");
}
} // namespace

namespace brenic
{
// The pointers array must have room for kMaxObjectArguments entries. What is written leads into
// the argument array or to the objects it holds, so that array has to stay alive until the call is
// over.
void ObjectArgumentPointers(const MethodRecord* method, System::Object* arguments, void** pointers)
{
    const int32_t count = LengthOf(arguments);
    if (count != method->parameterCount)
        RaiseNew(ClassOf<System::Reflection::TargetParameterCountException>(), "Parameter count mismatch.");
    if (count > kMaxObjectArguments)
        RaiseNew(ClassOf<System::NotSupportedException>(), "Too many arguments.");
    for (int32_t i = 0; i < count; ++i)
        if (!ArgumentPointer(method->parameterTypes[i], &ItemsOf(arguments)[i], &pointers[i]))
        {
            System::Object* argument = ItemsOf(arguments)[i].GetObject();
            char message[512];
            std::snprintf(message, sizeof message, "Object of type '%s' cannot be converted to type '%s'.",
                          argument != nullptr ? argument->GetClass()->name : "null",
                          method->parameterTypes[i]->klass->name);
            RaiseNew(ClassOf<System::ArgumentException>(), message);
        }
}

void RaiseInvalidCastException()
{
    RaiseNew(ClassOf<System::InvalidCastException>(), "Specified cast is not valid.");
}

// A null record gives a null result, which is what get_Method returns for a delegate without a
// method. The const is cast away only because m_Method is declared as a plain pointer.
Ref<MethodInfo> NewMethodInfo(const MethodRecord* method)
{
    if (method == nullptr)
        return nullptr;
    MethodInfo* info = static_cast<MethodInfo*>(NewObject(ClassOf<MethodInfo>()));
    info->m_Method = const_cast<MethodRecord*>(method);
    return Ref<MethodInfo>(info);
}

// Runs the singles in list order with the same argument pointers and returns the last one's
// result. A by-reference argument therefore reaches each handler as the one before left it, and an
// exception from one handler leaves the rest uncalled.
System::Object* InvokeDelegateWith(System::Delegate* callee, void** arguments)
{
    if (callee == nullptr)
        RaiseNullReferenceException();
    // A count of 1 means the callee can be invoked directly. Any other count can only come from a
    // delegates array, so the cast to MulticastDelegate below holds.
    const int32_t count = Singles(callee, nullptr);
    if (count == 1)
        return InvokeSingle(callee, arguments);
    // The list is fixed at combination; a handler that changes the event does not change this call.
    Ref<DelegateArray> list = static_cast<System::MulticastDelegate*>(callee)->delegates;
    System::Object* result = nullptr;
    for (int32_t i = 0; i < count; ++i)
        result = InvokeSingle(list->Data()[i].Get(), arguments);
    return result;
}
} // namespace brenic

// System.Type

ClassRecord* System::Type::GetRecord()
{
    return brenic::ClassFromTypeObject(this);
}

Ref<System::String> System::Type::get_Name()
{
    return brenic::NewString(GetRecord()->name);
}

Ref<System::String> System::Type::get_Namespace()
{
    // A nested class takes its namespace from the outermost class around it, hence the climb
    // before the field is read. A class outside any namespace gives null, not an empty string.
    const ClassRecord* klass = GetRecord();
    while (klass->declaringClass != nullptr)
        klass = klass->declaringClass;
    return klass->namespaze[0] == '\0' ? nullptr : brenic::NewString(klass->namespaze);
}

Ref<System::String> System::Type::get_FullName()
{
    // The buffer belongs to this method, which is why it may be edited in place and is freed once
    // the string object exists. "Game.Outer/Inner" comes out as "Game.Outer+Inner".
    char* name = brenic::GetTypeName(&GetRecord()->ownType);
    // Nested classes read Outer+Inner in the class library's naming.
    for (char* c = name; *c != '\0'; ++c)
        if (*c == '/')
            *c = '+';
    Ref<String> text = brenic::NewString(name);
    std::free(name);
    return text;
}

Ref<System::String> System::Type::ToString()
{
    return get_FullName();
}

Ref<System::Type> System::Type::get_BaseType()
{
    ClassRecord* parent = GetRecord()->parent;
    return parent != nullptr ? brenic::TypeObjectOf(parent) : nullptr;
}

bool System::Type::IsSubclassOf(Ref<Type> other)
{
    // The test is strict: a type is no subclass of itself, so equality is ruled out before the
    // parents are asked.
    ClassRecord* base = RecordOfOrRaise(other, "c");
    return GetRecord() != base && brenic::InheritsFrom(GetRecord(), base);
}

bool System::Type::IsAssignableFrom(Ref<Type> other)
{
    // A null type gives false instead of an exception. The roles are swapped against IsSubclassOf:
    // here the other type has to be the derived one.
    return other && brenic::IsSubclassOf(other->GetRecord(), GetRecord());
}

namespace
{
// A new instance on every query, as the attribute's constructor and arguments make it.
System::Object* MakeAttribute(ClassRecord* klass, const brenic::AttributeSetup* setup)
{
    // The order counts: apply runs after the constructor, so whatever it sets on the attribute
    // stands over what the constructor left there.
    System::Object* attribute = brenic::NewObject(klass);
    brenic::CallCtorOf(attribute);
    if (setup != nullptr && setup->apply != nullptr)
        setup->apply(setup->setup, attribute);
    return attribute;
}

// The method of that name and parameter count a base class declares; null when none does.
const MethodRecord* BaseMethodLike(const MethodRecord* method, ClassRecord* klass)
{
    for (int32_t i = 0; i < klass->methodCount; ++i)
    {
        const MethodRecord* candidate = klass->methods[i];
        if (!candidate->genericInstance && candidate->parameterCount == method->parameterCount &&
            std::strcmp(candidate->name, method->name) == 0)
            return candidate;
    }
    return nullptr;
}
} // namespace

System::Object* brenic::NewFieldAttribute(const FieldRecord* field, int32_t index)
{
    // attributeSetups runs parallel to attributes, index for index, and may be null as a whole;
    // MakeAttribute takes the null as nothing to apply. The index must lie below the field's
    // number of attributes.
    return MakeAttribute(field->attributes[index],
                         field->attributeSetups != nullptr ? &field->attributeSetups[index] : nullptr);
}

Ref<brenic::Array<Ref<System::Object>>> System::Reflection::MethodBase::GetCustomAttributes(bool inherit)
{
    const MethodRecord* own = GetRecord();
    // Visits the method itself, then with inherit its counterparts from the nearest base class up
    // to the root. It runs once to count and once to fill, so both passes must see the same
    // records: the array has exactly count slots.
    auto forEachMethod = [&](auto visit)
    {
        visit(own);
        if (inherit)
            for (ClassRecord* klass = own->declaringClass->parent; klass != nullptr; klass = klass->parent)
                if (const MethodRecord* base = BaseMethodLike(own, klass))
                    visit(base);
    };
    int32_t count = 0;
    forEachMethod([&](const MethodRecord* method) { count += method->attributeCount; });
    Ref<brenic::Array<Ref<Object>>> result = brenic::NewArrayOf<Ref<Object>>(count);
    int32_t next = 0;
    forEachMethod(
        [&](const MethodRecord* method)
        {
            for (int32_t i = 0; i < method->attributeCount; ++i)
                result->Data()[next++] = Ref<Object>::FromObject(
                    MakeAttribute(method->attributes[i],
                                  method->attributeSetups != nullptr ? &method->attributeSetups[i] : nullptr));
        });
    return result;
}

Ref<System::Array> System::Type::GetCustomAttributes(Ref<Type> attributeType, bool inherit)
{
    ClassRecord* wanted = RecordOfOrRaise(attributeType, "attributeType");
    int32_t count = 0;
    // Without inherit the step expression yields null after the first class, so only the type's
    // own attributes are considered.
    for (ClassRecord* klass = GetRecord(); klass != nullptr; klass = inherit ? klass->parent : nullptr)
        for (int32_t i = 0; i < klass->attributeCount; ++i)
            count += brenic::InheritsFrom(klass->attributes[i], wanted) ? 1 : 0;
    // The element type is the requested attribute class and not Object, so managed code can treat
    // the result as an array of that class.
    Ref<Array> result(brenic::NewArray(wanted, count));
    int32_t next = 0;
    // This pass must filter exactly as the counting pass did, or next would not end at count.
    // Attribute objects are made only here.
    for (ClassRecord* klass = GetRecord(); klass != nullptr; klass = inherit ? klass->parent : nullptr)
        for (int32_t i = 0; i < klass->attributeCount; ++i)
        {
            if (!brenic::InheritsFrom(klass->attributes[i], wanted))
                continue;
            brenic::ItemsOf(result.GetObject())[next++] = Ref<Object>::FromObject(
                MakeAttribute(klass->attributes[i], klass->attributeSetups != nullptr ? &klass->attributeSetups[i] : nullptr));
        }
    return result;
}

bool System::Type::IsDefined(Ref<Type> attributeType, bool inherit)
{
    // The search ends at the first hit and, unlike GetCustomAttributes, makes no attribute
    // objects.
    ClassRecord* wanted = RecordOfOrRaise(attributeType, "attributeType");
    for (ClassRecord* klass = GetRecord(); klass != nullptr; klass = inherit ? klass->parent : nullptr)
        if (brenic::HasAttribute(klass->attributes, klass->attributeCount, wanted))
            return true;
    return false;
}

Ref<MethodInfo> System::Type::GetMethod(Ref<String> name, int32_t bindingAttr)
{
    if (!name)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "name");
    // Flags that are zero, or hold only ignore-case, stand for the default search of public
    // methods, static and instance. Other flags are used as given, so declared-only by itself
    // admits nothing.
    if ((bindingAttr & ~Reflection::kBindingIgnoreCase) == 0)
        bindingAttr |= Reflection::kBindingPublic | Reflection::kBindingInstance | Reflection::kBindingStatic;
    const core::string text = brenic::Strings::ToUtf8(name);
    // The first admitted method wins. Starting at the most derived class finds an override or a
    // hiding method before the base's version; overloads are told apart only by the GetMethod that
    // takes types.
    for (ClassRecord* klass = GetRecord(); klass != nullptr; klass = klass->parent)
    {
        for (int32_t i = 0; i < klass->methodCount; ++i)
            if (Admits(klass->methods[i], text.c_str(), bindingAttr))
                return brenic::NewMethodInfo(klass->methods[i]);
        if (bindingAttr & Reflection::kBindingDeclaredOnly)
            break;
    }
    return nullptr;
}

bool System::Type::get_IsPrimitive()
{
    switch (GetRecord()->kind)
    {
    case brenic::kTypeBoolean:
    case brenic::kTypeChar:
    case brenic::kTypeI1:
    case brenic::kTypeU1:
    case brenic::kTypeI2:
    case brenic::kTypeU2:
    case brenic::kTypeI4:
    case brenic::kTypeU4:
    case brenic::kTypeI8:
    case brenic::kTypeU8:
    case brenic::kTypeR4:
    case brenic::kTypeR8:
    case brenic::kTypeI:
    case brenic::kTypeU:
        // The kind alone does not settle it: an enum may carry the kind of an integer, and the
        // trait keeps it from counting as primitive.
        return !(GetRecord()->traits & brenic::kClassEnum);
    default:
        return false;
    }
}

namespace
{
// 2: the parameters are exactly the types, 1: they take them by assignment, 0: they do not.
int ParameterMatch(const MethodRecord* method, ClassRecord* const* types, int32_t count)
{
    if (method->parameterCount != count)
        return 0;
    // The score can only fall: the first parameter that differs but is assignable lowers it to 1,
    // and a misfit ends with 0. For the types (string, string), parameters (string, string) give
    // 2, (string, object) give 1 and (string, Exception) give 0.
    int match = 2;
    for (int32_t i = 0; i < count; ++i)
    {
        const ClassRecord* parameter = method->parameterTypes[i]->klass;
        // The wanted types are bare class records that cannot express by-reference, so such a
        // parameter matches nothing.
        if (method->parameterTypes[i]->byRef)
            return 0;
        if (parameter != types[i])
            match = brenic::IsSubclassOf(types[i], parameter) ? 1 : 0;
        if (match == 0)
            return 0;
    }
    return match;
}

// Every parameter of a takes what b's takes: a binds the arguments more narrowly.
bool MoreSpecific(const MethodRecord* a, const MethodRecord* b)
{
    // Both methods must have the same number of parameters, which GetMethod ensures by comparing
    // only methods that matched the same types. Equal lists pass in both directions, and GetMethod
    // takes that as a tie.
    for (int32_t i = 0; i < a->parameterCount; ++i)
        if (!brenic::IsSubclassOf(a->parameterTypes[i]->klass, b->parameterTypes[i]->klass))
            return false;
    return true;
}

// The records of an array of type objects; ArgumentNullException for a null array or element.
TypeList RecordsOf(Ref<brenic::Array<Ref<System::Type>>> types)
{
    if (!types)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), "types");
    TypeList records;
    // An empty array is valid and gives an empty list, which matches methods without parameters.
    for (int32_t i = 0; i < types->GetLength(); ++i)
        records.push_back(RecordOfOrRaise(types->Data()[i], "types"));
    return records;
}
} // namespace

Ref<MethodInfo> System::Type::GetMethod(Ref<String> name, int32_t bindingAttr, Ref<Object> binder,
                                        Ref<brenic::Array<Ref<Type>>> types, Ref<Object> modifiers)
{
    if (!name)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "name");
    if (binder || modifiers)
        brenic::RaiseNew(ClassOf<NotSupportedException>(), "Only the default binder is supported.");
    // No default flags are added in this overload: bindingAttr must itself allow static or
    // instance and public or non-public, or Admits turns every method down.
    const TypeList wanted = RecordsOf(types);
    const core::string text = brenic::Strings::ToUtf8(name);
    const int32_t count = static_cast<int32_t>(wanted.size());
    for (ClassRecord* klass = GetRecord(); klass != nullptr; klass = klass->parent)
    {
        // Each class is judged on its own before its parent is looked at, so a match by assignment
        // in a derived class is preferred to an exact one in a base class.
        const MethodRecord* exact = nullptr;
        const MethodRecord* best = nullptr;
        bool ambiguous = false;
        for (int32_t i = 0; i < klass->methodCount && exact == nullptr; ++i)
        {
            const MethodRecord* method = klass->methods[i];
            if (!Admits(method, text.c_str(), bindingAttr))
                continue;
            // Looking for (ArgumentNullException), F(Exception) scores 1 and becomes best.
            // F(ArgumentException) scores 1 too, is more specific and replaces it, while an
            // F(ArgumentNullException) would score 2 and end the loop.
            const int match = ParameterMatch(method, wanted.data(), count);
            if (match == 2)
                exact = method;
            else if (match == 1 && best == nullptr)
                best = method;
            else if (match == 1 && MoreSpecific(method, best))
            {
                ambiguous = MoreSpecific(best, method);
                best = method;
            }
            else if (match == 1)
                ambiguous |= !MoreSpecific(best, method);
        }
        // The exact match is tested first, so a tie among weaker candidates does no harm when one
        // exists.
        if (exact != nullptr)
            return brenic::NewMethodInfo(exact);
        if (ambiguous)
            brenic::RaiseNew(ClassOf<Reflection::AmbiguousMatchException>(), "Ambiguous match found.");
        if (best != nullptr)
            return brenic::NewMethodInfo(best);
        if (bindingAttr & Reflection::kBindingDeclaredOnly)
            break;
    }
    return nullptr;
}

Ref<System::Type> System::Type::MakeGenericType(Ref<brenic::Array<Ref<Type>>> typeArguments)
{
    ClassRecord* definition = GetRecord();
    if (!(definition->traits & brenic::kClassGenericDefinition))
        brenic::RaiseNew(ClassOf<InvalidOperationException>(), "The type is no generic type definition.");
    const TypeList arguments = RecordsOf(typeArguments);
    ClassRecord* instance =
        brenic::MakeGenericInstance(definition, arguments.data(), static_cast<int32_t>(arguments.size()));
    // A null instance is raised as an error at this point, so a combination that cannot be served
    // does not travel on as a null type.
    if (instance == nullptr)
        brenic::RaiseNew(ClassOf<NotSupportedException>(), "No compiled body serves these type arguments.");
    return brenic::TypeObjectOf(instance);
}

Ref<System::Reflection::ConstructorInfo> System::Type::GetConstructor(Ref<brenic::Array<Ref<Type>>> types)
{
    const TypeList wanted = RecordsOf(types);
    ClassRecord* klass = GetRecord();
    // Constructors are not inherited, so the parents are left out. Only a score of 2 counts: asked
    // for (string), a constructor that takes object is passed over and the result is null.
    for (int32_t i = 0; i < klass->methodCount; ++i)
    {
        const MethodRecord* method = klass->methods[i];
        if (std::strcmp(method->name, ".ctor") == 0 && !(method->flags & brenic::kMethodStatic) &&
            ParameterMatch(method, wanted.data(), static_cast<int32_t>(wanted.size())) == 2)
        {
            Reflection::ConstructorInfo* info = static_cast<Reflection::ConstructorInfo*>(
                brenic::NewObject(ClassOf<Reflection::ConstructorInfo>()));
            info->m_Method = const_cast<MethodRecord*>(method);
            return Ref<Reflection::ConstructorInfo>(info);
        }
    }
    return nullptr;
}

Ref<System::Object> System::Type::InvokeMember(Ref<String> name, int32_t invokeAttr, Ref<Object>,
                                               Ref<Object> target, Ref<brenic::Array<Ref<Object>>> args)
{
    if (!name)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "name");
    if (!(invokeAttr & Reflection::kBindingInvokeMethod))
        brenic::RaiseNew(ClassOf<ArgumentException>(),
                         "Must specify binding flags describing the invoke operation required.");
    // Each pair of flags is completed on its own. kBindingInvokeMethod alone comes to mean public,
    // static and instance, while adding the static flag still keeps the search to static methods.
    if ((invokeAttr & (Reflection::kBindingPublic | Reflection::kBindingNonPublic)) == 0)
        invokeAttr |= Reflection::kBindingPublic;
    if ((invokeAttr & (Reflection::kBindingInstance | Reflection::kBindingStatic)) == 0)
        invokeAttr |= Reflection::kBindingInstance | Reflection::kBindingStatic;
    const core::string text = brenic::Strings::ToUtf8(name);
    // The first method that is admitted and takes the arguments is run, derived classes before
    // their bases. Several fitting overloads in one class are not ranked; the order of the records
    // decides.
    for (ClassRecord* klass = GetRecord(); klass != nullptr; klass = klass->parent)
        for (int32_t i = 0; i < klass->methodCount; ++i)
        {
            const MethodRecord* method = klass->methods[i];
            if (Admits(method, text.c_str(), invokeAttr) && ArgumentsFit(method, args.GetObject()))
                return Ref<Object>::FromObject(
                    InvokeRecord(method, target.GetObject(), args.GetObject(),
                                 !(invokeAttr & Reflection::kBindingDoNotWrapExceptions)));
        }
    char message[1024];
    // The temporary string from ToUtf8 lives until snprintf returns, so its c_str stays valid for
    // the call. A name too long for the buffer is cut.
    std::snprintf(message, sizeof message, "Method '%s.%s' not found.",
                  brenic::Strings::ToUtf8(get_FullName()).c_str(), text.c_str());
    brenic::RaiseNew(ClassOf<MissingMethodException>(), message);
}

// System.Delegate

Ref<MethodInfo> System::Delegate::get_Method()
{
    return brenic::NewMethodInfo(static_cast<const MethodRecord*>(method_ptr));
}

Ref<System::Delegate> System::Delegate::CreateDelegate(Ref<Type> type, Ref<Object> target,
                                                       Ref<MethodInfo> method)
{
    ClassRecord* klass = RecordOfOrRaise(type, "type");
    if (!method)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "method");
    // Delegate and MulticastDelegate themselves are ruled out by name, which leaves only types
    // derived from them.
    if (!brenic::InheritsFrom(klass, ClassOf<Delegate>()) || klass == ClassOf<Delegate>() ||
        klass == ClassOf<MulticastDelegate>())
        brenic::RaiseNew(ClassOf<ArgumentException>(), "Type must derive from Delegate.");
    const MethodRecord* record = method->GetRecord();
    // A static method must come without a target, an instance method with one whose class fits the
    // declaring class. Any other pairing fails to bind.
    const bool isStatic = (record->flags & brenic::kMethodStatic) != 0;
    if (isStatic ? bool(target)
                 : (!target || !brenic::IsSubclassOf(target->GetClass(), record->declaringClass)))
        RaiseBindFailure();
    // The delegate's own Invoke, when it lists one, fixes the signature the method must take.
    if (const MethodRecord* invoke = brenic::FindMethod(klass, "Invoke", -1, brenic::kSearchInstanceOnly))
    {
        if (invoke->parameterCount != record->parameterCount)
            RaiseBindFailure();
        // Parameters and result are checked in opposite directions: the method must accept what
        // Invoke is given, and Invoke's caller must accept what the method returns. A delegate
        // that takes string and returns object can bind a method that takes object and returns
        // string. By-reference must agree exactly.
        for (int32_t i = 0; i < record->parameterCount; ++i)
            if (invoke->parameterTypes[i]->byRef != record->parameterTypes[i]->byRef ||
                !brenic::IsSubclassOf(invoke->parameterTypes[i]->klass, record->parameterTypes[i]->klass))
                RaiseBindFailure();
        if (!brenic::IsSubclassOf(record->returnType->klass, invoke->returnType->klass))
            RaiseBindFailure();
    }
    Delegate* created = static_cast<Delegate*>(brenic::NewObject(klass));
    created->m_target = target;
    // method_ptr holds the method record, not a code address; InvokeSingle and get_Method cast it
    // back.
    created->method_ptr = const_cast<MethodRecord*>(record);
    return Ref<Delegate>(created);
}

Ref<System::Delegate> System::Delegate::Combine(Ref<Delegate> a, Ref<Delegate> b)
{
    // A null operand leaves the other as the result, unchanged; two nulls give null.
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->GetClass() != b->GetClass())
        brenic::RaiseNew(ClassOf<ArgumentException>(), "Delegates must be of the same type.");
    // Both sides are flattened, so lists never nest. Combining [A, B] with [C] counts 2 and 1,
    // allocates three slots and writes A and B from slot 0 and C at slot 2. The operands keep
    // their own arrays.
    const int32_t countA = Singles(a.Get(), nullptr);
    const int32_t countB = Singles(b.Get(), nullptr);
    Ref<DelegateArray> list = brenic::NewArrayOf<Ref<Delegate>>(countA + countB);
    Singles(a.Get(), list->Data());
    Singles(b.Get(), list->Data() + countA);
    return FromSingles(a->GetClass(), list, countA + countB);
}

Ref<System::Delegate> System::Delegate::Remove(Ref<Delegate> source, Ref<Delegate> value)
{
    if (!source || !value)
        return source;
    const int32_t count = Singles(source.Get(), nullptr);
    const int32_t removed = Singles(value.Get(), nullptr);
    // One buffer serves both lists: the source's singles come first, and the sequence to look for
    // starts at index count.
    Ref<DelegateArray> list = brenic::NewArrayOf<Ref<Delegate>>(count + removed);
    Singles(source.Get(), list->Data());
    Singles(value.Get(), list->Data() + count);
    // Starting at the last possible place removes the last occurrence. With source [A, B, C] and
    // value [B], start 2 fails on C, start 1 matches, C moves down a slot and [A, C] is built. A
    // value longer than the source makes start negative, so the loop does not run.
    for (int32_t start = count - removed; start >= 0; --start)
    {
        bool match = true;
        for (int32_t i = 0; i < removed && match; ++i)
            match = SameSingle(list->Data()[start + i].Get(), list->Data()[count + i].Get());
        if (!match)
            continue;
        // The bound keeps the shift within the source's part, so the value's singles behind it are
        // never pulled in.
        for (int32_t i = start; i + removed < count; ++i)
            list->Data()[i] = list->Data()[i + removed];
        // When the value covered the whole source nothing is left, and FromSingles returns null.
        return FromSingles(source->GetClass(), list, count - removed);
    }
    return source;
}

// System.Reflection

Ref<System::String> System::Reflection::MethodBase::get_Name()
{
    return brenic::NewString(GetRecord()->name);
}

Ref<System::Type> System::Reflection::MethodBase::get_DeclaringType()
{
    return brenic::TypeObjectOf(GetRecord()->declaringClass);
}

bool System::Reflection::MethodBase::get_IsStatic()
{
    return (GetRecord()->flags & brenic::kMethodStatic) != 0;
}

bool System::Reflection::MethodBase::get_IsPublic()
{
    return IsPublic(GetRecord());
}

Ref<brenic::Array<Ref<System::Reflection::ParameterInfo>>> System::Reflection::MethodBase::GetParameters()
{
    const MethodRecord* method = GetRecord();
    Ref<brenic::Array<Ref<ParameterInfo>>> parameters =
        brenic::NewArrayOf<Ref<ParameterInfo>>(method->parameterCount);
    // New objects are made on each call, with positions counted from zero. A method without
    // parameters gives an empty array, not null.
    for (int32_t i = 0; i < method->parameterCount; ++i)
    {
        Ref<ParameterInfo> parameter =
            Ref<ParameterInfo>::FromObject(brenic::NewObject(ClassOf<ParameterInfo>()));
        parameter->ClassImpl = brenic::TypeObjectOf(method->parameterTypes[i]->klass);
        parameter->PositionImpl = i;
        parameters->Data()[i] = parameter;
    }
    return parameters;
}

Ref<System::Object> System::Reflection::MethodBase::Invoke(Ref<Object> obj, int32_t invokeAttr, Ref<Object>,
                                                           Ref<brenic::Array<Ref<Object>>> parameters,
                                                           Ref<Object>)
{
    return Ref<Object>::FromObject(InvokeRecord(GetRecord(), obj.GetObject(), parameters.GetObject(),
                                                !(invokeAttr & kBindingDoNotWrapExceptions)));
}

Ref<System::Object> System::Reflection::ConstructorInfo::Invoke(Ref<brenic::Array<Ref<Object>>> parameters)
{
    const MethodRecord* ctor = GetRecord();
    // The new object serves as the constructor's target and is returned in place of the call's own
    // result. No flags are taken here, so an exception from the constructor arrives wrapped.
    Ref<Object> created = Ref<Object>::FromObject(brenic::NewObject(ctor->declaringClass));
    InvokeRecord(ctor, created.GetObject(), parameters.GetObject(), true);
    return created;
}

Ref<System::Type> System::Reflection::MethodInfo::get_ReturnType()
{
    return brenic::TypeObjectOf(GetRecord()->returnType->klass);
}

using brenic::kCorlibImage;

PLIMO_DESCRIBE(System::Reflection::MemberInfo, kCorlibImage, "System.Reflection", "MemberInfo")
{
}

PLIMO_DESCRIBE(System::Reflection::ParameterInfo, kCorlibImage, "System.Reflection", "ParameterInfo")
{
    // The string is the name the member is listed under, and it has to be kept in step by hand
    // when the C++ member is renamed.
    d.Field("ClassImpl", &System::Reflection::ParameterInfo::ClassImpl);
    d.Field("PositionImpl", &System::Reflection::ParameterInfo::PositionImpl);
    d.Method("get_ParameterType", &System::Reflection::ParameterInfo::get_ParameterType);
}

PLIMO_DESCRIBE(System::Reflection::MethodBase, kCorlibImage, "System.Reflection", "MethodBase")
{
    d.Field("m_Method", &System::Reflection::MethodBase::m_Method);
    d.Method("get_Name", &System::Reflection::MethodBase::get_Name);
    d.Method("get_DeclaringType", &System::Reflection::MethodBase::get_DeclaringType);
    d.Method("GetParameters", &System::Reflection::MethodBase::GetParameters);
    d.Method("GetCustomAttributes", &System::Reflection::MethodBase::GetCustomAttributes);
}

PLIMO_DESCRIBE(System::Reflection::MethodInfo, kCorlibImage, "System.Reflection", "MethodInfo")
{
    d.Method("get_ReturnType", &System::Reflection::MethodInfo::get_ReturnType);
}

PLIMO_DESCRIBE(System::Reflection::ConstructorInfo, kCorlibImage, "System.Reflection", "ConstructorInfo")
{
}
// Raised by the GetMethod that takes types when a class offers no exact match and its candidates
// tie.
PLIMO_DESCRIBE(System::Reflection::AmbiguousMatchException, kCorlibImage, "System.Reflection",
               "AmbiguousMatchException")
{
}

// Raised by InvokeRecord around an exception from the invoked method, which it carries in
// _innerException.
PLIMO_DESCRIBE(System::Reflection::TargetInvocationException, kCorlibImage, "System.Reflection",
               "TargetInvocationException")
{
}
// Raised by ObjectArgumentPointers when the argument array's length differs from the parameter
// count.
PLIMO_DESCRIBE(System::Reflection::TargetParameterCountException, kCorlibImage, "System.Reflection",
               "TargetParameterCountException")
{
}
// Raised by InvokeRecord for an instance method called without a target or with one of an
// unrelated class.
PLIMO_DESCRIBE(System::Reflection::TargetException, kCorlibImage, "System.Reflection", "TargetException")
{
}
