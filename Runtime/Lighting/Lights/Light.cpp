/*
 * Implements the light component, whose values live in a reference-counted SharedLightData block.
 * Writers go through GetWritableLightData, which first gives the light its own copy if the block
 * is shared. Setters then call RecalculateLightData, which derives the dependent values and
 * refreshes the halo and flare. RegisterWithManager and UnregisterFromManager add and remove the
 * light together with those two effects. After OnWillDestroy the block is gone, which is why
 * several methods return early on null.
 */
#include "Runtime/Lighting/Lights/Light.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/RenderLoops/Effects/Flare.h"
#include "Runtime/RenderLoops/Effects/LensFlareRegistry.h"
#include "Runtime/RenderLoops/Effects/HaloRegistry.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <algorithm>
#include <new>

PLIMO_REGISTER_CLASS(Light, 108, .flags1 = 1, .initializer = &Light::InitializeClass,
                     .cleanup = &Light::CleanupClass);

// The two handles have different empty values: 0 for no halo, -1 for no flare.
Light::Light(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_SharedData(SharedLightData::Create(label)), m_HaloHandle(0), m_FlareHandle(-1)
{
}

Light::~Light()
{
    // Objects destroyed without the will-destroy notification still give their reference back.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

void Light::InitializeClass()
{
    RegisterFieldNameConversion("Light", "m_IndirectIntensity", "m_BounceIntensity");
    RegisterFieldNameConversion("Light", "m_Color", "m_ColorFilter");
    RegisterLightAnimationBindings();
}

void Light::CleanupClass()
{
    UnregisterLightAnimationBindings();
}

void Light::OnWillDestroy()
{
    if (m_SharedData == nullptr)
        return;
    m_SharedData->ClearCommandBuffers();
    m_SharedData->Release();
    // Cleared so that the destructor does not release the same reference twice.
    m_SharedData = nullptr;
}

// Copy on write: with three holders, this light moves to a clone and the other two keep the old
// block unchanged. A reference to the data taken before this call may therefore name the old
// block.
void Light::MakeSharedDataUnique()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedLightData* copy = m_SharedData->Clone();
    m_SharedData->Release();
    m_SharedData = copy;
}

SharedLightData& Light::GetWritableLightData()
{
    MakeSharedDataUnique();
    return *m_SharedData;
}

Transform* Light::GetTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// When this is true the game object exists, which UpdateHalo and UpdateFlare rely on when they
// read its layer.
bool Light::IsWantedInScene() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
}

void Light::PostLoad(PostLoadMode mode)
{
    Behaviour::PostLoad(mode);
    if (m_SharedData == nullptr)
        return;
    SharedLightData& data = GetWritableLightData();
    data.m_InstanceID = GetInstanceID();
    // If the transform is not read here, RegisterWithManager still stores it when the light is
    // registered.
    if ((mode & 1) == 0 && IsWantedInScene())
        if (Transform* transform = GetTransform())
            data.SetTransform(*transform);
    RecalculateLightData();
    m_SharedData->UpdateCookie();
}

void Light::CheckConsistency()
{
    GetWritableLightData().CheckConsistency();
}

void Light::ResetDefaults()
{
    GetWritableLightData().Reset();
}

void Light::RegisterWithManager()
{
    MakeSharedDataUnique();
    // Stored before AddLight so that the registry receives a light with its current pose.
    if (Transform* transform = GetTransform())
        m_SharedData->SetTransform(*transform);
    if (LightRegistry* registry = GetLightRegistry())
        registry->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

// Handles are reset after removal, so a repeated call does nothing.
void Light::UnregisterFromManager()
{
    if (IsInList())
        if (LightRegistry* registry = GetLightRegistry())
            registry->RemoveLight(*this);
    if (m_HaloHandle != 0)
    {
        GetHaloRegistry().RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetLensFlareRegistry().RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::RecalculateLightData()
{
    if (m_SharedData == nullptr)
        return;
    SharedLightData& data = GetWritableLightData();
    // Tests the resolved texture, so a reference that resolves to nothing counts as no cookie.
    data.m_HasCookie = static_cast<Texture*>(data.m_Cookie) != nullptr ? 1 : 0;
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    // Runs before the halo and flare updates, which read the light's shader record.
    data.Precalc(settings != nullptr && settings->m_LightsUseLinearIntensity);
    UpdateHalo();
    UpdateFlare();
}

// Brings the registry in line with the light's state, so it can be called after any change: it
// adds, updates or removes the halo as needed.
void Light::UpdateHalo()
{
    if (m_SharedData == nullptr)
        return;
    const SharedLightData& data = *m_SharedData;
    if (data.m_DrawHalo == 0 || !IsWantedInScene())
    {
        if (m_HaloHandle != 0)
        {
            GetHaloRegistry().RemoveHalo(m_HaloHandle);
            m_HaloHandle = 0;
        }
        return;
    }
    const RenderSettings* settings = GetRenderSettings();
    const float strength = settings != nullptr ? settings->m_HaloStrength : kHaloStrength;
    if (m_HaloHandle == 0)
    {
        m_HaloHandle = GetHaloRegistry().AddHalo();
        // No halo was handed out; the handle stays 0 and the next call tries again.
        if (m_HaloHandle == 0)
            return;
    }
    ColorRGBA color(data.m_ShaderRecord.values[8], data.m_ShaderRecord.values[9], data.m_ShaderRecord.values[10],
                    data.m_ShaderRecord.values[11]);
    // The colour is converted only when the active colour space is 1; alpha is left as it is.
    if (GetActiveColorSpace() == 1)
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    // The strength is converted in either colour space and scales alpha too, while the halo's size
    // below uses the unconverted strength.
    const float scale = LinearToGammaSpace(strength);
    color = ColorRGBA(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    // An area light uses its longer side: 2 by 5 with strength 0.5 gives a size of 2.5.
    const float reach = data.m_Type == kLightArea ? std::max(data.m_AreaSize.x, data.m_AreaSize.y) : data.m_Range;
    ColorRGBA8 color8;
    ColorRGBAToColorRGBA8(color8, color);
    GetHaloRegistry().UpdateHalo(m_HaloHandle, GetTransform(), color8, 1u << GetGameObject().GetLayer(),
                                 strength * reach);
}

void Light::UpdateFlare()
{
    if (m_SharedData == nullptr)
        return;
    Object* flare = m_Flare;
    // An assigned object of another type is treated like no flare, and an existing flare is then
    // removed.
    if (flare == nullptr || !flare->Is<Flare>() || !IsWantedInScene())
    {
        if (m_FlareHandle != -1)
        {
            GetLensFlareRegistry().RemoveFlare(m_FlareHandle);
            m_FlareHandle = -1;
        }
        return;
    }
    // Pending moves are applied before the data is read. ApplyTransformChange can replace
    // m_SharedData, so the reference to it is taken only afterwards.
    EnsureTransformCurrent();
    if (m_FlareHandle == -1)
        m_FlareHandle = GetLensFlareRegistry().AddFlare();
    const SharedLightData& data = *m_SharedData;
    ColorRGBA color(data.m_ShaderRecord.values[8], data.m_ShaderRecord.values[9], data.m_ShaderRecord.values[10],
                    data.m_ShaderRecord.values[11]);
    if (GetActiveColorSpace() == 1)
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    const RenderSettings* settings = GetRenderSettings();
    GetLensFlareRegistry().UpdateFlare(m_FlareHandle, m_Flare.GetInstanceID(), GetTransform(), data.m_Type == kLightDirectional,
                              color, 1u << GetGameObject().GetLayer(), 6u,
                              settings != nullptr ? settings->m_FlareStrength : kFlareStrength,
                              settings != nullptr ? settings->m_FlareFadeSpeed : kFlareFadeSpeed);
}

// Each transform system owns one bit of a node's change mask: for system 3 that is 8, so a mask of
// 10 means a move is pending. When the state cannot be determined the answer is false, which makes
// EnsureTransformCurrent apply changes. The test for -1 also keeps the shift valid.
bool Light::IsTransformCurrent() const
{
    LightRegistry* registry = GetLightRegistry();
    Transform* transform = GetTransform();
    if (!IsInList() || registry == nullptr || transform == nullptr || registry->GetTransformSystem() == -1)
        return false;
    const TransformHierarchy* hierarchy = transform->GetHierarchy();
    return (hierarchy->changedMask[transform->GetNodeIndex()] & (1u << registry->GetTransformSystem())) == 0;
}

void Light::EnsureTransformCurrent()
{
    if (!IsTransformCurrent())
        if (LightRegistry* registry = GetLightRegistry())
            registry->ApplyTransformChanges();
}

// Unlike RecalculateLightData, this leaves halo and flare alone; UpdateFlare would itself ask the
// registry to apply transform changes.
void Light::ApplyTransformChange()
{
    SharedLightData& data = GetWritableLightData();
    if (Transform* transform = GetTransform())
        data.SetTransform(*transform);
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    data.Precalc(settings != nullptr && settings->m_LightsUseLinearIntensity);
}

void Light::SetIntensity(float intensity)
{
    // Negative intensities are stored as 0.
    GetWritableLightData().m_Intensity = std::max(intensity, 0.0f);
    RecalculateLightData();
}

void Light::SetRange(float range)
{
    // Written as a comparison, so NaN also ends up as 0.
    GetWritableLightData().m_Range = range > 0.0f ? range : 0.0f;
    RecalculateLightData();
}

void Light::SetSpotAngle(float angle)
{
    GetWritableLightData().m_SpotAngle = angle;
    // Comes before the recalculation, so derived values use the checked angle and not the raw
    // argument.
    CheckConsistency();
    RecalculateLightData();
}

void Light::SetColor(const ColorRGBA& color)
{
    GetWritableLightData().m_Color = color;
    RecalculateLightData();
}

// The flare reference belongs to the component, not to the shared block, so no private copy or
// recalculation is needed.
void Light::SetFlare(int32_t flareInstanceID)
{
    m_Flare = PPtr<Object>(flareInstanceID);
    UpdateFlare();
}
