/*
 * Gathers the members a describe block reports and turns them into the arrays of its ClassRecord.
 * The Add methods append to growing lists in PendingMembers, and the destructor copies those lists
 * into arrays of exact size, so the record does not show them until the describer is destroyed.
 * The Set methods write to the record at once. AddMemberAttribute attaches to the field or method
 * added last, which makes the order of calls matter.
 */
#include "Platform/Brenic/Describe.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <vector>

namespace brenic
{
namespace
{
template <typename T>
using MonoVector = std::vector<T, StlLabelAllocator<T, kMemMono>>;

// Gives null and a count of 0 for an empty list. Elements are assigned into raw memory, so T has
// to be a plain struct or a pointer. The record keeps the array.
template <typename T>
T* CopyToRecord(const MonoVector<T>& items, int32_t* count)
{
    *count = static_cast<int32_t>(items.size());
    if (items.empty())
        return nullptr;
    T* copy = static_cast<T*>(AllocateWithLabel(items.size() * sizeof(T), alignof(T), kMemMono));
    for (size_t i = 0; i < items.size(); ++i)
        copy[i] = items[i];
    return copy;
}

enum class MemberKind
{
    kNone,
    kField,
    kMethod,
};
} // namespace

// fieldAttributes and fieldAttributeSetups hold one list per field, at the field's index. Methods
// are held by pointer because their records are allocated one by one and outlive this struct;
// fields are values that the destructor copies.
struct DescriberBase::PendingMembers
{
    MonoVector<FieldRecord> fields;
    MonoVector<MethodRecord*> methods;
    MonoVector<InterfaceEntry> interfaces;
    MonoVector<ClassRecord*> attributes;
    MonoVector<AttributeSetup> attributeSetups;
    MonoVector<MonoVector<ClassRecord*>> fieldAttributes;
    MonoVector<MonoVector<AttributeSetup>> fieldAttributeSetups;
    MemberKind lastMember = MemberKind::kNone;
};

DescriberBase::DescriberBase(ClassRecord* record)
    : m_Record(record), m_Pending(PLIMO_NEW(PendingMembers, kMemMono))
{
}

DescriberBase::~DescriberBase()
{
    PendingMembers& pending = *m_Pending;
    // Has to run before the fields are copied below, because that copy takes each FieldRecord by
    // value, attribute pointers included.
    for (size_t i = 0; i < pending.fields.size(); ++i)
    {
        FieldRecord& field = pending.fields[i];
        field.attributes = CopyToRecord(pending.fieldAttributes[i], &field.attributeCount);
        // The set-up array is made only when at least one entry has an apply. Two attributes with
        // a set-up on the second alone give an empty entry and a filled one; with none, the
        // pointer stays null.
        bool fieldSetup = false;
        for (const AttributeSetup& setup : pending.fieldAttributeSetups[i])
            fieldSetup |= setup.apply != nullptr;
        int32_t fieldSetupCount = 0;
        if (fieldSetup)
            field.attributeSetups = CopyToRecord(pending.fieldAttributeSetups[i], &fieldSetupCount);
    }
    m_Record->fields = CopyToRecord(pending.fields, &m_Record->fieldCount);
    m_Record->methods = CopyToRecord(pending.methods, &m_Record->methodCount);
    m_Record->interfaces = CopyToRecord(pending.interfaces, &m_Record->interfaceCount);
    m_Record->attributes = CopyToRecord(pending.attributes, &m_Record->attributeCount);
    bool anySetup = false;
    for (const AttributeSetup& setup : pending.attributeSetups)
        anySetup |= setup.apply != nullptr;
    // Not kept: attributeCount holds for both arrays.
    int32_t setupCount = 0;
    if (anySetup)
        m_Record->attributeSetups = CopyToRecord(pending.attributeSetups, &setupCount);
    PLIMO_DELETE(m_Pending, kMemMono);
}

void DescriberBase::SetDeclaringClass(ClassRecord* outer)
{
    m_Record->declaringClass = outer;
}

void DescriberBase::AddAttribute(ClassRecord* attribute, AttributeSetup setup)
{
    m_Pending->attributes.push_back(attribute);
    m_Pending->attributeSetups.push_back(setup);
}

void DescriberBase::AddMemberAttribute(ClassRecord* attribute, AttributeSetup setup)
{
    PendingMembers& pending = *m_Pending;
    if (pending.lastMember == MemberKind::kField)
    {
        pending.fieldAttributes.back().push_back(attribute);
        pending.fieldAttributeSetups.back().push_back(setup);
    }
    else if (pending.lastMember == MemberKind::kMethod)
    {
        // A method's record already has its final place, so its arrays grow by one here instead of
        // being copied in the destructor. For the first attribute the old array is null.
        MethodRecord* method = pending.methods.back();
        const int32_t count = method->attributeCount;
        ClassRecord** attributes = static_cast<ClassRecord**>(
            AllocateWithLabel((count + 1) * sizeof(ClassRecord*), alignof(ClassRecord*), kMemMono));
        for (int32_t i = 0; i < count; ++i)
            attributes[i] = method->attributes[i];
        attributes[count] = attribute;
        FreeWithLabel(method->attributes, kMemMono);
        method->attributes = attributes;
        // Set-ups stay parallel to the attributes once one of them has any.
        if (setup.apply != nullptr || method->attributeSetups != nullptr)
        {
            AttributeSetup* setups = static_cast<AttributeSetup*>(
                AllocateWithLabel((count + 1) * sizeof(AttributeSetup), alignof(AttributeSetup), kMemMono));
            // Earlier attributes without a set-up get empty entries: if only the third has one,
            // the array becomes empty, empty, third.
            for (int32_t i = 0; i < count; ++i)
                setups[i] = method->attributeSetups != nullptr ? method->attributeSetups[i] : AttributeSetup{};
            setups[count] = setup;
            FreeWithLabel(method->attributeSetups, kMemMono);
            method->attributeSetups = setups;
        }
        // Raised last, as both copies above use the old count.
        ++method->attributeCount;
    }
}

void DescriberBase::SetUnderlyingClass(ClassRecord* underlying)
{
    m_Record->elementClass = underlying;
}

void DescriberBase::SetGenericInstance(ClassRecord* definition, std::initializer_list<ClassRecord*> arguments)
{
    m_Record->genericDefinition = definition;
    MonoVector<ClassRecord*> list(arguments.begin(), arguments.end());
    m_Record->genericArguments = CopyToRecord(list, &m_Record->genericArgumentCount);
}

void DescriberBase::AddField(const char* name, const TypeRecord* type, int32_t offset, uint16_t flags,
                             void* staticAddress)
{
    m_Pending->fields.push_back(FieldRecord{name, m_Record, type, offset, flags, staticAddress, nullptr, 0, nullptr});
    m_Pending->fieldAttributes.emplace_back();
    m_Pending->fieldAttributeSetups.emplace_back();
    m_Pending->lastMember = MemberKind::kField;
}

void DescriberBase::AddMethod(const char* name, uint16_t flags, MethodInvoker invoker, const void* callable,
                              size_t size, const TypeRecord* returnType, const TypeRecord* const* parameters,
                              size_t parameterCount)
{
    // The trailing parentheses zero the record: parameterTypes stays null without parameters, and
    // AddMemberAttribute counts on starting from null arrays and a count of 0.
    MethodRecord* method = PLIMO_NEW(MethodRecord, kMemMono)();
    method->name = name;
    method->declaringClass = m_Record;
    method->returnType = returnType;
    method->parameterCount = static_cast<int32_t>(parameterCount);
    if (parameterCount != 0)
    {
        method->parameterTypes = static_cast<const TypeRecord**>(
            AllocateWithLabel(parameterCount * sizeof(TypeRecord*), alignof(TypeRecord*), kMemMono));
        for (size_t i = 0; i < parameterCount; ++i)
            method->parameterTypes[i] = parameters[i];
    }
    method->flags = flags;
    method->invoker = invoker;
    // Copied as raw bytes, since a member function pointer has no conversion to void*; the invoker
    // has to know the real type. The size must not exceed the 16 bytes of callable.
    std::memcpy(method->callable, callable, size);
    m_Pending->methods.push_back(method);
    m_Pending->lastMember = MemberKind::kMethod;
}

void DescriberBase::AddInterface(ClassRecord* interface, int32_t offset)
{
    m_Pending->interfaces.push_back(InterfaceEntry{interface, offset});
}

void DescriberBase::SetClassConstructor(void (*cctor)())
{
    m_Record->classConstructor = cctor;
}

void DescriberBase::SetHasFinalizer()
{
    m_Record->hasFinalizer = true;
}
} // namespace brenic
