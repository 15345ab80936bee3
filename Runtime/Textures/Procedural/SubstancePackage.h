#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <atomic>
#include <map>
#include <set>

// A block of linked data kept by a package: 32-byte aligned, substance label.
struct SubstanceLinkedBlock
{
    uint8_t* data = nullptr;
    size_t size = 0;
};

// The shared data of a package: its assembly and the linked data kept per graph. Reference counted:
// every material record that points to it holds one reference.
struct SubstancePackageData
{
    typedef std::map<core::string, SubstanceLinkedBlock, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, SubstanceLinkedBlock>, kMemSubstance>>
        LinkedMap;
    typedef std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemSubstance>> NameSet;

    explicit SubstancePackageData(MemLabelIdentifier label);
    ~SubstancePackageData();

    MemLabelIdentifier memoryLabel;
    std::atomic<int32_t> referenceCount{1};
    LinkedMap linkedData;
    dynamic_array<uint8_t> assembly;
    bool pushed = false;
    NameSet pushedNames;
};

SubstancePackageData* CreateSubstancePackageData(MemLabelIdentifier label);
void RetainPackageData(SubstancePackageData* package);
// Drops one reference; the last one destroys the block with its label.
void ReleasePackageData(SubstancePackageData* package);

// A package of procedural graphs: it holds the package data that materials link from. Made from code
// with its assembly; stored as its name and the assembly bytes.
class SubstanceArchive : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject)
public:
    SubstanceArchive(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static SubstanceArchive* CreateFromAssembly(const void* data, size_t size);
    SubstancePackageData* GetPackageData() const { return m_PackageData; }

private:
    SubstancePackageData* m_PackageData;
};
