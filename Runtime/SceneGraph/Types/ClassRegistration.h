#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Types/TypeRecord.h"

#include <type_traits>

class TypeRegistry;

// Declares a class's record home and type query; first line of every engine object class:
//     class GameObject : public EditorExtension
//     {
//         PLIMO_DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
//     public:
//         GameObject(MemLabelIdentifier label, ObjectCreationMode mode);
#define PLIMO_DECLARE_OBJECT_CLASS(Name, Base)                                                               \
public:                                                                                                      \
    typedef Base Super;                                                                                      \
    static TypeRecord s_TypeRecord;                                                                          \
    static const TypeRecord* GetClassTypeRecord()                                                            \
    {                                                                                                        \
        return &s_TypeRecord;                                                                                \
    }                                                                                                        \
    const TypeRecord* GetTypeRecord() const override                                                         \
    {                                                                                                        \
        return &s_TypeRecord;                                                                                \
    }                                                                                                        \
                                                                                                             \
private:

// What a registration may add to the class's ID and name; designated initialisers keep it one line:
//     PLIMO_REGISTER_CLASS(Component, 2, .classNamespace = "Plimo", .initializer =
//     &Component::InitializeClass);
struct ClassRegistrationOptions
{
    const char* classNamespace = "";
    bool isAbstract = false;
    uint8_t flags1 = 0;
    uint8_t flags2 = 0;
    TypeCallbackFunction initializer = nullptr;
    TypeCallbackFunction postInitializer = nullptr;
    TypeCallbackFunction cleanup = nullptr;
    const TypeAttribute* attributes = nullptr;
    uint64_t attributeCount = 0;
};

// Defines the record home in the class's source file and queues the class. The accessor lets
// RegisterEngineClasses name every engine class explicitly, which also keeps the class's unit from being
// dropped out of a static library.
#define PLIMO_REGISTER_CLASS(Name, classID, ...)                                                             \
    TypeRecord Name::s_TypeRecord;                                                                           \
    static ClassRegistration s_ClassRegistration##Name(                                                      \
        ClassRegistration::Describe<Name>(classID, #Name, ClassRegistrationOptions{__VA_ARGS__}));           \
    [[maybe_unused]] ClassRegistration& GetClassRegistration_##Name()                                        \
    {                                                                                                        \
        return s_ClassRegistration##Name;                                                                    \
    }

#define PLIMO_DECLARE_CLASS_REGISTRATION(Name) ClassRegistration& GetClassRegistration_##Name()

// Objects are allocated under the caller's label with 16-byte alignment and constructed in place.
template <typename T>
Object* ProduceObjectOfClass(MemLabelIdentifier label, ObjectCreationMode mode)
{
    void* storage = AllocateWithLabel(sizeof(T), 16, label, kAllocateOptionsNone);
    return new (storage) T(label, mode);
}

// A registration queued by a static initialiser. Static initialisers run before the registry exists,
// so they only link themselves into a list; start-up hands the list to the registry.
class ClassRegistration
{
public:
    explicit ClassRegistration(const TypeRegistrationDescriptor& descriptor);

    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

    template <typename T>
    static TypeRegistrationDescriptor Describe(int32_t classID, const char* name,
                                               const ClassRegistrationOptions& options)
    {
        TypeRegistrationDescriptor descriptor;
        TypeRecord& record = descriptor.record;
        record.base = T::Super::GetClassTypeRecord();
        record.className = name;
        record.classNamespace = options.classNamespace;
        record.persistentTypeID = classID;
        record.size = static_cast<int32_t>(sizeof(T));
        record.isAbstract = options.isAbstract || std::is_abstract_v<T>;
        if constexpr (!std::is_abstract_v<T>)
        {
            if (!record.isAbstract)
                record.factory = &ProduceObjectOfClass<T>;
        }
        record.flags1 = options.flags1;
        record.flags2 = options.flags2;
        record.attributes = options.attributes;
        record.attributeCount = options.attributeCount;
        descriptor.home = &T::s_TypeRecord;
        descriptor.initializer = options.initializer;
        descriptor.postInitializer = options.postInitializer;
        descriptor.cleanup = options.cleanup;
        return descriptor;
    }

    // Once per process; later calls do nothing.
    void Register(TypeRegistry& registry);
    bool IsRegistered() const { return m_Registered; }

    // Every queued class not registered yet, in the order the static initialisers ran.
    static void RegisterAll(TypeRegistry& registry);

private:
    TypeRegistrationDescriptor m_Descriptor;
    ClassRegistration* m_Next;
    bool m_Registered;
};
