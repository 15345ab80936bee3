/*
 * Manages the reference-counted data that a package shares with the materials linking from it. The
 * archive creates that data with one reference and drops it in its destructor, so the data
 * outlives the archive while a material still holds a reference.
 */
#include "Runtime/Textures/Procedural/SubstancePackage.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Procedural/ProceduralTransfer.h"

#include <cstring>

PLIMO_REGISTER_CLASS(SubstanceArchive, 160);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

SubstancePackageData::SubstancePackageData(MemLabelIdentifier label)
    : memoryLabel(label), assembly(kMemSubstance)
{
}

SubstancePackageData::~SubstancePackageData()
{
    for (auto& [name, block] : linkedData)
        FreeWithLabel(block.data, kMemSubstance);
}

SubstancePackageData* CreateSubstancePackageData(MemLabelIdentifier label)
{
    return PLIMO_NEW(SubstancePackageData, label)(label);
}

void RetainPackageData(SubstancePackageData* package)
{
    package->referenceCount.fetch_add(1);
}

void ReleasePackageData(SubstancePackageData* package)
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (package == nullptr || package->referenceCount.fetch_sub(1) != 1)
        return;
    // Read before the delete, since the label is stored in the block being destroyed.
    const MemLabelIdentifier label = package->memoryLabel;
    PLIMO_DELETE(package, label);
}

SubstanceArchive::SubstanceArchive(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_PackageData(CreateSubstancePackageData(kMemSubstance))
{
}

SubstanceArchive::~SubstanceArchive()
{
    ReleasePackageData(m_PackageData);
}


SubstanceArchive* SubstanceArchive::CreateFromAssembly(const void* data, size_t size)
{
    auto* archive =
        static_cast<SubstanceArchive*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemBaseObject));
    if (archive == nullptr)
        return nullptr;
    archive->ResetDefaults();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller keeps its own buffer and may free it after the call.
    archive->m_PackageData->assembly.assign(bytes, bytes + size);
    return archive;
}
