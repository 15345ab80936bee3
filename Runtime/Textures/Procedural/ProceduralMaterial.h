#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialData.h"
#include "Runtime/Textures/Procedural/SubstancePackage.h"

class ProceduralTexture;

// A material whose textures the procedural kit computes from one graph of a package. It owns its
// texture outputs, the inputs of the graph and the state the substance system copies into snapshots
// for its processing thread; every operation here runs on the main thread.
class ProceduralMaterial : public Material
{
    PLIMO_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material)
public:
    ProceduralMaterial(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void PostLoadThreaded() override {}
    void OnWillDestroy() override;

    void RefreshBindings();
    void ResolveAlphaSources();
    void RequestRegeneration();
    void CloneTextures(bool suffix);
    ProceduralMaterial* Clone();
    void DropLinkedData();
    // Values: four floats; the texture matters for texture inputs only.
    void SetInputValue(const char* name, const float value[4], int32_t texture);
    void UpdateAnimatedTime(float time);
    void FillSnapshot(ProceduralMaterialData& snapshot) const;
    void TakeSnapshot(const ProceduralMaterialData& snapshot);

    ProceduralMaterialData& GetData() { return m_Data; }
    const ProceduralMaterialData& GetData() const { return m_Data; }
    uint32_t GetFlags() const { return m_Data.flags; }
    bool HasFlag(uint32_t flag) const { return m_Data.HasFlag(flag); }
    void SetFlag(uint32_t flag, bool on) { m_Data.flags = on ? (m_Data.flags | flag) : (m_Data.flags & ~flag); }
    int32_t GetLoadingBehavior() const { return m_Data.loadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_Data.loadingBehavior = behavior; }
    int32_t GetPendingCount() const { return m_PendingCount; }
    void AddPending(int32_t delta) { m_PendingCount += delta; }
    dynamic_array<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    const dynamic_array<PPtr<ProceduralTexture>>& GetTextures() const { return m_Textures; }
    void SetSubstancePackage(SubstanceArchive* package) { m_SubstancePackage = package; }
    int32_t GetSubstancePackageID() const { return m_SubstancePackage.GetInstanceID(); }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }
    int32_t GetLoadGeneration() const { return m_LoadGeneration; }
    SubstanceInput* FindInput(const char* name);

private:
    bool IsBakeAndDiscardInPlay() const;
    void AfterTransfer();

    int32_t m_PendingCount = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    dynamic_array<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialData m_Data;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimatedTime = 0.0f;
    int32_t m_LoadGeneration = 0;
};

// Collects every procedural material; with unload, their device textures are dropped, with load they
// are uploaded or generated again. Called after texture quality changes and reloads of all textures.
void ReloadAllProceduralMaterials(bool unload, bool load);
