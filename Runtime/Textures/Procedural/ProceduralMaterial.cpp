#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralObjects.h"
#include "Runtime/Textures/Procedural/ProceduralTransfer.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Platform/Brenic/Numbers.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cstring>

PLIMO_REGISTER_CLASS(ProceduralMaterial, 161);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

int GetSubstanceInputComponentCount(int32_t kitType)
{
    static const int kCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
    return kitType >= 0 && kitType <= 10 ? kCounts[kitType] : 0;
}

bool IsSubstanceIntegerType(int32_t kitType)
{
    return kitType == kSubstanceInputTypeInteger || (kitType >= kSubstanceInputTypeInteger2 && kitType <= 10);
}

ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label, ObjectCreationMode mode)
    : Material(label, mode), m_Textures(kMemSubstance)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_LoadGeneration = system->GetLoadCounter();
}

ProceduralMaterial::~ProceduralMaterial() = default;

void ProceduralMaterial::AfterTransfer()
{
    m_Data.flags &= ~kProceduralInputsChangedSinceLoad;
    if (m_Data.prototypeName.empty())
        m_Data.prototypeName = GetName();
}

bool ProceduralMaterial::IsBakeAndDiscardInPlay() const
{
    return IsPlayModeActive() && m_Data.loadingBehavior == kProceduralBakeAndDiscard;
}

SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    for (SubstanceInput& input : m_Data.inputs)
        if (input.name == name)
            return &input;
    for (SubstanceInput& input : m_Data.inputs)
        if (input.label == name)
            return &input;
    return nullptr;
}

void ProceduralMaterial::PostLoad(PostLoadMode mode)
{
    Material::PostLoad(mode);
    m_Data.materialInstanceID = GetInstanceID();
    RefreshBindings();
    m_Data.flags |= kProceduralAllInputsDirty;
    ResolveAlphaSources();
    SubstanceSystem* system = GetSubstanceSystem();
    // Without a system nothing is generated; the textures keep their baked data or placeholder.
    if (system == nullptr)
        return;
    const int32_t behavior = m_Data.loadingBehavior;
    if ((behavior == kProceduralGenerateAtLoad || behavior == kProceduralCacheAtLoad) &&
        !HasFlag(kProceduralBroken))
    {
        m_PendingCount = 1;
        QueueSubstance(*system, *this, false);
    }
    if (HasFlag(kProceduralAnimated))
        system->AddAnimated(GetInstanceID());
}

void ProceduralMaterial::RefreshBindings()
{
    if (m_Textures.empty())
    {
        m_Data.flags |= kProceduralBroken;
        return;
    }
    SubstanceArchive* package = ResolveProceduralObject<SubstanceArchive>(m_SubstancePackage.GetInstanceID());
    if (package != nullptr)
    {
        m_Data.SetPackageData(package->GetPackageData());
    }
    else
    {
        m_SubstancePackage.SetInstanceID(0);
        if (m_Data.loadingBehavior != kProceduralBakeAndDiscard)
        {
            m_Data.flags |= kProceduralBroken;
            return;
        }
    }

    size_t imageIndex = 0;
    for (SubstanceInput& input : m_Data.inputs)
    {
        if (input.internalType != kSubstanceInputTypeImage)
            continue;
        Texture2D* texture = ResolveProceduralObject<Texture2D>(input.value.texture.GetInstanceID());
        if (texture == nullptr)
            input.value.texture.SetInstanceID(0);
        if (imageIndex >= m_Data.imageInputs.size())
            m_Data.imageInputs.push_back(SubstanceImageInput());
        m_Data.imageInputs[imageIndex].texture = texture != nullptr ? texture->GetInstanceID() : 0;
        ++imageIndex;
    }

    const size_t count = m_Textures.size();
    if (m_Data.outputs.size() > count)
        m_Data.outputs.resize_uninitialized(count);
    while (m_Data.outputs.size() < count)
        m_Data.outputs.push_back(SubstanceOutputInfo());
    for (size_t i = 0; i < count; ++i)
    {
        ProceduralTexture* texture = ResolveProceduralObject<ProceduralTexture>(m_Textures[i].GetInstanceID());
        if (texture == nullptr)
        {
            m_Textures[i].SetInstanceID(0);
            m_Data.outputs[i] = SubstanceOutputInfo();
            m_Data.flags |= kProceduralBroken;
            return;
        }
        SubstanceOutputInfo info = texture->GetOutputInfo();
        info.usageMode = texture->GetUsageMode();
        if (texture->HasVisibleContent())
            info.present = true;
        m_Data.outputs[i] = info;
        if (ResolveProceduralObject<ProceduralMaterial>(texture->GetOwnerID()) == nullptr)
            texture->SetOwnerID(GetInstanceID());
    }
}

void ProceduralMaterial::ResolveAlphaSources()
{
    for (SubstanceOutputInfo& output : m_Data.outputs)
    {
        if (output.alphaSource == 0 || (output.alphaSourceUID >> 32) != 0)
            continue;
        for (const SubstanceOutputInfo& source : m_Data.outputs)
        {
            if (source.type != output.alphaSource)
                continue;
            output.alphaSourceUID = (source.textureUID & 0xFFFFFFFF00000000ull) | (output.alphaSourceUID & 0xFFFFFFFFull);
            break;
        }
    }
}

void ProceduralMaterial::RequestRegeneration()
{
    if (HasFlag(kProceduralSharesTextures))
    {
        CloneTextures(true);
        return;
    }
    if (IsBakeAndDiscardInPlay())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    ++m_PendingCount;
    QueueSubstance(*system, *this, false);
}

void ProceduralMaterial::CloneTextures(bool suffix)
{
    m_Data.flags &= ~kProceduralSharesTextures;
    if (IsBakeAndDiscardInPlay())
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* old = ResolveProceduralObject<ProceduralTexture>(reference.GetInstanceID());
        ProceduralTexture* texture = old != nullptr ? ProceduralTexture::CreateFrom(*old, *this) : nullptr;
        reference = texture;
        if (texture != nullptr && suffix)
        {
            core::string name(texture->GetName(), kMemTempAlloc);
            name += " (Clone)";
            texture->SetName(name.c_str());
        }
    }
    m_Data.MarkAllInputsDirty();
    m_Data.flags |= kProceduralAllInputsDirty;
    RefreshBindings();
    if (IsOnDemandBehavior(m_Data.loadingBehavior))
        m_Data.flags |= kProceduralRequested;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && !system->QueueForLinking(*this))
        ++m_PendingCount;
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    auto* clone =
        static_cast<ProceduralMaterial*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemBaseObject));
    if (clone == nullptr)
        return nullptr;
    clone->ResetDefaults();
    clone->PostLoad(kPostLoadCloned);
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_Data.prototypeName = m_Data.prototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_GenerateMipmaps = m_GenerateMipmaps;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Data.inputs = m_Data.inputs;
    const uint32_t carried = kProceduralSharesTextures | kProceduralConstantSpecials | kProceduralLinkedDataInPackage;
    clone->m_Data.flags = (m_Data.flags & ~carried) | kProceduralSharesTextures | kProceduralLinkedDataInPackage;
    clone->m_Data.SetPackageData(m_Data.packageData);
    clone->m_Data.loadingBehavior = m_Data.loadingBehavior;
    clone->m_Data.hash = m_Data.hash;
    if (!HasFlag(kProceduralFrozen))
        clone->RefreshBindings();
    return clone;
}

void ProceduralMaterial::OnWillDestroy()
{
    Material::OnWillDestroy();
    DropLinkedData();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && HasFlag(kProceduralAnimated))
        system->RemoveAnimated(GetInstanceID());
}

void ProceduralMaterial::DropLinkedData()
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (m_Data.linkedHandle != nullptr && system != nullptr)
        system->RemoveHandleUser(m_Data.linkedHandle, GetInstanceID());
    m_Data.SetLinkedHandle(nullptr);
    m_Data.SetPackageData(nullptr);
    m_Data.MarkAllInputsDirty();
    m_Data.flags |= kProceduralAllInputsDirty;
}

void ProceduralMaterial::SetInputValue(const char* name, const float value[4], int32_t texture)
{
    if (IsBakeAndDiscardInPlay())
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName());
        return;
    }
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || HasFlag(kProceduralBroken))
        return;

    float validated[4] = {value[0], value[1], value[2], value[3]};
    const int32_t kitType = input->internalType;
    const int components = GetSubstanceInputComponentCount(kitType);
    if (input->type == kProceduralPropertyEnum && !input->enumValues.empty())
    {
        const int32_t wanted = brenic::FloatToInt32(validated[0]);
        bool known = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            known = known || item.value == wanted;
        if (!known)
            validated[0] = static_cast<float>(input->enumValues[0].value);
    }
    else
    {
        const bool integer = IsSubstanceIntegerType(kitType);
        const bool clamp = (input->flags & kSubstanceInputClamp) != 0;
        for (int i = 0; i < components; ++i)
        {
            if (integer)
            {
                float rounded = static_cast<float>(brenic::FloatToInt32(validated[i] + 0.5f));
                if (clamp)
                    rounded = std::min(std::max(rounded, static_cast<float>(brenic::FloatToInt32(input->minimum))),
                                       static_cast<float>(brenic::FloatToInt32(input->maximum)));
                validated[i] = rounded;
            }
            else if (clamp)
            {
                validated[i] = std::min(std::max(validated[i], input->minimum), input->maximum);
            }
        }
    }

    bool changed = true;
    if (input->type == kProceduralPropertyTexture)
        input->value.texture.SetInstanceID(texture);
    else if (components == 0)
        changed = false;
    else if (std::memcmp(input->value.scalar, validated, sizeof(float) * components) == 0)
        changed = false;
    else
        std::memcpy(input->value.scalar, validated, sizeof(float) * components);

    if (changed)
    {
        input->flags |= kSubstanceInputChanged;
        if (IsCacheBehavior(m_Data.loadingBehavior))
        {
            m_Data.flags |= kProceduralInputsChangedSinceLoad | kProceduralAllInputsDirty;
            m_Data.MarkAllInputsDirty();
        }
    }
    if (HasFlag(kProceduralConstantSpecials) && IsSubstanceSpecialInputName(input->name))
    {
        // Relinked with these inputs variable at the next request.
        m_Data.flags &= ~kProceduralConstantSpecials;
        DropLinkedData();
        SubstanceArchive* package = ResolveProceduralObject<SubstanceArchive>(m_SubstancePackage.GetInstanceID());
        m_Data.SetPackageData(package != nullptr ? package->GetPackageData() : nullptr);
    }
}

void ProceduralMaterial::UpdateAnimatedTime(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    if (time < m_LastAnimatedTime || time > m_LastAnimatedTime + static_cast<float>(m_AnimationUpdateRate) / 1000.0f)
    {
        m_LastAnimatedTime = time;
        const float value[4] = {time, 0.0f, 0.0f, 0.0f};
        SetInputValue("$time", value, 0);
        RequestRegeneration();
    }
}

void ProceduralMaterial::FillSnapshot(ProceduralMaterialData& snapshot) const
{
    snapshot = m_Data;
    for (size_t i = 0; i < snapshot.outputs.size() && i < m_Textures.size(); ++i)
        snapshot.outputs[i].present = ResolveProceduralObject<ProceduralTexture>(m_Textures[i].GetInstanceID()) != nullptr;
}

void ProceduralMaterial::TakeSnapshot(const ProceduralMaterialData& snapshot)
{
    dynamic_array<SubstanceValue> saved(kMemTempAlloc);
    saved.reserve(m_Data.inputs.size());
    for (const SubstanceInput& input : m_Data.inputs)
        saved.push_back(input.value);
    m_Data = snapshot;
    for (size_t i = 0; i < saved.size() && i < m_Data.inputs.size(); ++i)
        m_Data.inputs[i].value = saved[i];
    for (size_t i = 0; i < m_Data.outputs.size() && i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = ResolveProceduralObject<ProceduralTexture>(m_Textures[i].GetInstanceID());
        if (texture == nullptr)
            continue;
        SubstanceOutputInfo& own = texture->GetOutputInfo();
        SubstanceOutputInfo updated = m_Data.outputs[i];
        updated.uploadState = own.uploadState;
        updated.flags = own.flags;
        updated.present = texture->HasVisibleContent();
        own = updated;
        m_Data.outputs[i].present = updated.present;
    }
}

void ReloadAllProceduralMaterials(bool unload, bool load)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(ProceduralMaterial::GetClassTypeRecord(), materials);
    if (materials.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->WaitForAll();
    for (Object* object : materials)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        bool reload = load;
        if (unload)
        {
            for (PPtr<ProceduralTexture>& reference : material.GetTextures())
            {
                ProceduralTexture* texture = ResolveProceduralObject<ProceduralTexture>(reference.GetInstanceID());
                if (texture == nullptr)
                    continue;
                const int32_t state = texture->GetOutputInfo().uploadState;
                if (state == kProceduralUploadBaked || state == kProceduralUploadGenerated)
                {
                    texture->ClearGeneratedContent();
                    texture->UnloadFromDevice(true);
                }
                else
                {
                    reload = false;
                }
            }
        }
        if (!reload || !load)
            continue;
        if (material.GetLoadingBehavior() == kProceduralBakeAndDiscard)
        {
            for (PPtr<ProceduralTexture>& reference : material.GetTextures())
                if (ProceduralTexture* texture = ResolveProceduralObject<ProceduralTexture>(reference.GetInstanceID()))
                    texture->ReloadToDevice();
        }
        else
        {
            material.GetData().MarkAllInputsDirty();
            material.SetFlag(kProceduralAllInputsDirty, true);
            material.RequestRegeneration();
        }
    }
    if (system != nullptr)
        system->WaitForAll();
}
