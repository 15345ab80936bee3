#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class Object;
struct TypeRecord;

// The engine's built-in resources (error shaders, the default font, primitive meshes, the GUI skin),
// found by class and name in the built-in resource file. The table is filled at graphics start-up;
// objects load lazily on first use.
class BuiltinResourceManager
{
public:
    struct Entry
    {
        const char* name;
        const TypeRecord* type;
        int64_t localIdentifier;
        int32_t instanceID;
    };

    BuiltinResourceManager();
    ~BuiltinResourceManager();

    BuiltinResourceManager(const BuiltinResourceManager&) = delete;
    BuiltinResourceManager& operator=(const BuiltinResourceManager&) = delete;

    // The instance ID is assigned without loading; call SortEntries once all are in.
    void RegisterResource(int64_t localIdentifier, const char* name, const TypeRecord* type);
    void SortEntries();
    void SetResourceFile(const core::string& path) { m_ResourceFile = path; }
    const core::string& GetResourceFile() const { return m_ResourceFile; }
    void SetReady(bool ready) { m_Ready = ready; }
    bool IsReady() const { return m_Ready; }

    // 0 when no entry has this name and class.
    int32_t FindInstanceID(const TypeRecord* type, const char* name) const;
    // Null, with an error, when the entry is missing, cannot be loaded or is of another class.
    Object* GetResource(const TypeRecord* type, const char* name) const;
    template <typename T>
    T* GetResource(const char* name) const
    {
        return static_cast<T*>(GetResource(T::GetClassTypeRecord(), name));
    }
    // Destroys the resources in memory and empties the table (the ready flag stays).
    void DestroyAllResources();

    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<Entry> m_Entries;
    core::string m_ResourceFile;
    bool m_Ready;
};

BuiltinResourceManager& GetBuiltinResourceManager();
// Graphics start-up: the resource file, the table of every built-in resource, ready.
void InitializeBuiltinResources();
