#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <utility>

// The game's loadable resources: lower-case paths mapped to objects, and for each such object what
// must be loaded with it.
class ResourceManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
public:
    struct Dependency
    {
        DECLARE_SERIALIZE_TYPE("ResourceManager_Dependency")
        PPtr<Object> m_Object;
        dynamic_array<PPtr<Object>> m_Dependencies;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_Object);
            TRANSFER(m_Dependencies);
            transfer.Align();
        }
    };
    typedef std::pair<core::string, PPtr<Object>> ContainerEntry;
    typedef dynamic_array<ContainerEntry> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    ResourceManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ResourceManager() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Entries whose key is the path lower-cased, in stored order.
    Range GetPathRange(const core::string& path) const;
    // Loads what the object needs: its scripts first, then everything else.
    void PreloadDependencies(int32_t instanceID);

    // Keeps the container ordered by path (stable) and the dependencies by object.
    void AddResource(const core::string& path, int32_t instanceID);
    void SetDependencies(int32_t instanceID, const dynamic_array<int32_t>& dependencies);

    const Container& GetContainer() const { return m_Container; }
    const dynamic_array<Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    typedef dynamic_array<int32_t> VisitedList;
    void LoadDependencies(int32_t instanceID, bool scriptsOnly, VisitedList& visited);
    void SortAfterRead();

    dynamic_array<Dependency> m_DependentAssets;
    Container m_Container;
};

ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();

// The class whose objects the first preload pass loads; null means the class named "MonoScript".
void SetResourceScriptClass(const TypeRecord* scriptClass);
