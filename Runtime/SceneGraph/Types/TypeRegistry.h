#pragma once

#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ReaderWriterLock.h"
#include "Runtime/SceneGraph/Types/TypeRecord.h"

#include <map>

// FNV-1a over a NUL-terminated name; the null name is the map's empty key.
struct TypeNameHash
{
    size_t operator()(const char* name) const;
};
struct TypeNameEqual
{
    bool operator()(const char* a, const char* b) const;
};

// Every class the build contains, numbered so that each class and its descendants own one contiguous
// range of runtime type indices.
class TypeRegistry
{
public:
    TypeRegistry();
    ~TypeRegistry();

    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Start-up only, on the main thread, before AssignRuntimeTypeIndices.
    void RegisterType(const TypeRegistrationDescriptor& descriptor);
    void RegisterBuiltinValueType(int32_t persistentTypeID, TypeRecord* home, const char* name,
                                  const char* classNamespace);

    // Pre-order walk of the class tree with siblings in name order; independent of registration order.
    void AssignRuntimeTypeIndices();

    void CallClassInitializers();
    void CallClassPostInitializers();
    void CallClassCleanups();

    const TypeRecord* FindTypeByClassID(int32_t persistentTypeID) const;
    // Never null: a class ID that no class registered gets one placeholder for the registry's life.
    const TypeRecord* FindOrCreateUnregisteredType(int32_t persistentTypeID);
    // What serialized-data readers use: -1 gives null, else the registered record or the placeholder.
    const TypeRecord* FindTypeOrPlaceholderByClassID(int32_t persistentTypeID);
    const TypeRecord* FindTypeByName(const char* name, bool caseInsensitive = false) const;
    void FindAllDerivedClasses(const TypeRecord* type, dynamic_array<const TypeRecord*>& result,
                               bool onlyNonAbstract) const;

    uint32_t GetRuntimeTypeCount() const { return m_RuntimeTypeCount; }
    const TypeRecord* GetRuntimeType(uint32_t index) const
    {
        return index < m_RuntimeTypeCount ? m_RuntimeTypes[index] : nullptr;
    }

private:
    struct ClassCallbacks
    {
        TypeCallbackFunction initializer;
        TypeCallbackFunction postInitializer;
        TypeCallbackFunction cleanup;
    };
    typedef dense_hash_map<const char*, TypeRecord*, TypeNameHash, TypeNameEqual,
                           stl_allocator<std::pair<const char* const, TypeRecord*>, kMemPermanent, 16>>
        NameMap;
    typedef dense_hash_map<int32_t, TypeRecord*, IntegerHashFunctor, std::equal_to<int32_t>,
                           stl_allocator<std::pair<const int32_t, TypeRecord*>, kMemPermanent, 16>>
        ClassIDMap;
    typedef std::map<int32_t, ClassCallbacks, std::less<int32_t>,
                     stl_allocator<std::pair<const int32_t, ClassCallbacks>, kMemPermanent, 16>>
        CallbackMap;

    dynamic_array<TypeRecord*> m_RuntimeTypes;
    uint32_t m_RuntimeTypeCount;
    CallbackMap m_Callbacks;
    NameMap m_Names;
    ClassIDMap m_ClassIDs;
    ReaderWriterLock m_PlaceholderLock;
    ClassIDMap m_Placeholders;
};

// The process's registry: created with the instance-ID map by the object unit's runtime initialiser.
TypeRegistry& GetTypeRegistry();
TypeRegistry* GetTypeRegistryIfExists();
