/*
 * Copies, shares by reference and frees the substance state that a material and its snapshots
 * hold. Assignment is the one place that lists the copied fields: the copy constructor runs
 * through it, so a new field must be added there to reach a snapshot. The linked handle and
 * package data are shared through their setters, and the destructor gives both references back by
 * setting them to null.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterialData.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Procedural/SubstanceLinkedHandle.h"
#include "Runtime/Textures/Procedural/SubstancePackage.h"

SubstanceImageInput& SubstanceImageInput::operator=(const SubstanceImageInput& other)
{
    if (this == &other)
        return *this;
    DropImage();
    texture = other.texture;
    record = other.record;
    // The record just copied carries the other input's pointers. Its pixels belong to that input,
    // which frees them in DropImage, so keeping the pointer here would leave it dangling.
    record.userData = nullptr;
    record.pixels = nullptr;
    return *this;
}

void SubstanceImageInput::DropImage()
{
    PLIMO_DELETE(image, kMemSubstance);
    image = nullptr;
    if (pixels != nullptr)
        FreeWithLabel(pixels, kMemSubstance);
    pixels = nullptr;
    record.pixels = nullptr;
}

ProceduralMaterialData::ProceduralMaterialData()
    : prototypeName(kMemSubstance), imageInputs(kMemSubstance), outputs(kMemSubstance)
{
}

ProceduralMaterialData::ProceduralMaterialData(const ProceduralMaterialData& other)
    : prototypeName(kMemSubstance), imageInputs(kMemSubstance), outputs(kMemSubstance)
{
    *this = other;
}

ProceduralMaterialData& ProceduralMaterialData::operator=(const ProceduralMaterialData& other)
{
    if (this == &other)
        return *this;
    materialInstanceID = other.materialInstanceID;
    SetLinkedHandle(other.linkedHandle);
    SetPackageData(other.packageData);
    prototypeName = other.prototypeName;
    flags = other.flags;
    inputs = other.inputs;
    imageInputs = other.imageInputs;
    outputs = other.outputs;
    hash = other.hash;
    loadingBehavior = other.loadingBehavior;
    return *this;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    SetLinkedHandle(nullptr);
    SetPackageData(nullptr);
}

void ProceduralMaterialData::SetLinkedHandle(SubstanceLinkedHandle* handle)
{
    if (handle == linkedHandle)
        return;
    // The new handle is retained and the member switched before the old reference is released, so
    // linkedHandle never names a handle whose reference is already given back. SetPackageData
    // keeps the same order.
    if (handle != nullptr)
        RetainLinkedHandle(handle);
    SubstanceLinkedHandle* previous = linkedHandle;
    linkedHandle = handle;
    if (previous != nullptr)
        ReleaseLinkedHandle(previous);
}

void ProceduralMaterialData::SetPackageData(SubstancePackageData* package)
{
    if (package == packageData)
        return;
    if (package != nullptr)
        RetainPackageData(package);
    SubstancePackageData* previous = packageData;
    packageData = package;
    if (previous != nullptr)
        ReleasePackageData(previous);
}

void ProceduralMaterialData::MarkAllInputsDirty()
{
    for (SubstanceInput& input : inputs)
        input.flags |= kSubstanceInputDirty;
}

SubstanceHandle* ProceduralMaterialData::GetKitHandle() const
{
    return linkedHandle != nullptr ? linkedHandle->kitHandle : nullptr;
}

// The copy holds its own references to the linked handle and package data, so they stay retained
// until the snapshot goes through DeleteSnapshot.
ProceduralMaterialData* NewSnapshot(const ProceduralMaterialData& source)
{
    void* storage = AllocateWithLabel(sizeof(ProceduralMaterialData), 16, kMemSubstance);
    return new (storage) ProceduralMaterialData(source);
}

void DeleteSnapshot(ProceduralMaterialData* snapshot)
{
    PLIMO_DELETE(snapshot, kMemSubstance);
}
