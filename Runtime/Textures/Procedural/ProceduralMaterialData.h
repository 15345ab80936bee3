#pragma once

#include "Platform/Substance/SubstanceKit.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Textures/Procedural/SubstanceInput.h"
#include "Runtime/Textures/Procedural/SubstanceOutputInfo.h"

#include <cstdint>

class Image;
struct SubstanceLinkedHandle;
struct SubstancePackageData;

// Flags of a procedural material.
enum : uint32_t
{
    kProceduralOldDefaultBehavior = 0x1,
    kProceduralAnimated = 0x4,
    kProceduralSharesTextures = 0x8,
    kProceduralConstantSpecials = 0x20,
    kProceduralRequested = 0x40,
    kProceduralLinkedDataInPackage = 0x80,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralFirstResultsPending = 0x8000,
    kProceduralCacheWritten = 0x10000,
    kProceduralInputsChangedSinceLoad = 0x20000,
    kProceduralFrozen = 0x40000,
    kProceduralAllInputsDirty = 0x80000,
};

enum ProceduralLoadingBehavior : int32_t
{
    kProceduralGenerateOnDemand = 0,
    kProceduralGenerateAtLoad = 1,
    kProceduralBakeAndKeepInputs = 2,
    kProceduralBakeAndDiscard = 3,
    kProceduralCacheAtLoad = 4,
    kProceduralCacheOnDemand = 5,
};

inline bool IsOnDemandBehavior(int32_t behavior)
{
    return behavior == kProceduralGenerateOnDemand || behavior == kProceduralCacheOnDemand;
}
inline bool IsCacheBehavior(int32_t behavior)
{
    return behavior == kProceduralCacheAtLoad || behavior == kProceduralCacheOnDemand;
}

// One image input of a material: the texture it reads and the decoded pixels handed to the kit. A copy
// carries the texture and the kit record only; decoded pixels stay with the record that decoded them.
struct SubstanceImageInput
{
    int32_t texture = 0;
    SubstanceKitImageInput record = {};
    Image* image = nullptr;
    uint8_t* pixels = nullptr;

    SubstanceImageInput() = default;
    SubstanceImageInput(const SubstanceImageInput& other) : texture(other.texture), record(other.record)
    {
        record.userData = nullptr;
        record.pixels = nullptr;
    }
    SubstanceImageInput& operator=(const SubstanceImageInput& other);
    ~SubstanceImageInput() { DropImage(); }
    void DropImage();
};

// The substance state of a material; the processing thread works on separately allocated copies
// (snapshots). Copies share the linked handle and the package data by reference.
struct ProceduralMaterialData
{
    ProceduralMaterialData();
    ProceduralMaterialData(const ProceduralMaterialData& other);
    ProceduralMaterialData& operator=(const ProceduralMaterialData& other);
    ~ProceduralMaterialData();

    void SetLinkedHandle(SubstanceLinkedHandle* handle);
    void SetPackageData(SubstancePackageData* package);
    bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void MarkAllInputsDirty();
    // The kit handle of the linked handle, or null.
    SubstanceHandle* GetKitHandle() const;

    int32_t materialInstanceID = 0;
    SubstanceLinkedHandle* linkedHandle = nullptr;
    SubstancePackageData* packageData = nullptr;
    core::string prototypeName;
    uint32_t flags = 0;
    dynamic_array<SubstanceInput> inputs;
    dynamic_array<SubstanceImageInput> imageInputs;
    dynamic_array<SubstanceOutputInfo> outputs;
    Hash128 hash;
    int32_t loadingBehavior = kProceduralGenerateAtLoad;
};

// Snapshots are allocated under the substance label, 16-byte aligned.
ProceduralMaterialData* NewSnapshot(const ProceduralMaterialData& source);
void DeleteSnapshot(ProceduralMaterialData* snapshot);
