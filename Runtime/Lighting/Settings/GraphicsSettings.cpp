/*
 * Reads, writes and remaps the graphics settings manager and hands its values to other systems.
 * Object references are held as plain instance IDs and pass through small wrapper types that
 * supply the stored class name. A read has side effects: it sets the transparency sort defaults,
 * and a light switch that changes recalculates the lights. Other values wait until a getter, a
 * shader warm-up or a platform selection asks for them. The call order in Transfer is the order of
 * the stored fields.
 */
#include "Runtime/Lighting/Settings/GraphicsSettings.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

PLIMO_REGISTER_CLASS(GraphicsSettings, 30, .initializer = &GraphicsSettings::InitializeClass,
                     .cleanup = &GraphicsSettings::CleanupClass);

void GraphicsSettings::InitializeClass()
{
    InitializeCameraRenderList();
}

void GraphicsSettings::CleanupClass()
{
    CleanupCameraRenderList();
}

namespace
{
// An object reference stored under a class name the engine has no class for (or one above this library).
template <const char* TypeName>
struct NamedReference
{
    // Marks the wrapper as an object reference for the transfer code. It holds only the ID, and
    // nothing here resolves that ID to an object.
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return TypeName; }
    int32_t GetInstanceID() const { return id; }
    void SetInstanceID(int32_t instanceID) { id = instanceID; }
    int32_t id = 0;
};

// These names are template arguments, which a string literal cannot be, so they are arrays with
// static storage.
constexpr char kShaderRef[] = "PPtr<Shader>";
constexpr char kCollectionRef[] = "PPtr<ShaderVariantCollection>";
constexpr char kMaterialRef[] = "PPtr<Material>";
constexpr char kBehaviourRef[] = "PPtr<MonoBehaviour>";

// Serves reading, writing and remapping alike: the ID is copied in, transferred and copied back.
// Because the current ID goes in first, it survives a transfer that leaves the reference alone.
template <const char* TypeName, class TransferFunction>
void TransferReference(TransferFunction& transfer, int32_t& instanceID, const char* name)
{
    NamedReference<TypeName> reference;
    reference.id = instanceID;
    transfer.Transfer(reference, name);
    instanceID = reference.id;
}

template <const char* TypeName, class TransferFunction>
void TransferReferences(TransferFunction& transfer, dynamic_array<int32_t>& ids, const char* name)
{
    dynamic_array<NamedReference<TypeName>> references(kMemTempAlloc);
    // A read starts from an empty list, while the other passes need the current IDs wrapped first.
    if (!transfer.IsReading())
    {
        references.resize_initialized(ids.size(), NamedReference<TypeName>());
        for (size_t i = 0; i < ids.size(); ++i)
            references[i].id = ids[i];
    }
    transfer.Transfer(references, name);
    transfer.Align();
    // Remapping can change IDs without being a read, so it copies back too; otherwise the new IDs
    // would be lost with the temporary list.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        ids.resize_initialized(references.size(), 0, true);
        for (size_t i = 0; i < references.size(); ++i)
            ids[i] = references[i].id;
    }
}

// Holds the settings by reference, so a read lands directly in the manager's own field and nothing
// has to be copied back.
struct BuiltinShaderSettingsTransfer
{
    DECLARE_SERIALIZE_TYPE("BuiltinShaderSettings")
    BuiltinShaderSettings& settings;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(settings.mode, "m_Mode");
        TransferReference<kShaderRef>(transfer, settings.shaderInstanceID, "m_Shader");
    }
};

// A light switch: a changed value is stored and refreshes every light at once. Data older than the
// switches reads as off, so lights are never refreshed with a value that does not stay.
template <class TransferFunction>
void TransferLightSwitch(TransferFunction& transfer, bool& field, const char* name, bool storedOff)
{
    if (!transfer.IsReading())
    {
        transfer.Transfer(field, name);
        return;
    }
    // Reads into a separate byte, not into the field, so the old value is still there to compare
    // with.
    uint8_t stored = field ? 1 : 0;
    transfer.TransferWithTypeString(stored, name, "bool");
    // A field that the data lacks leaves the switch as it was and causes no refresh.
    if (!transfer.DidReadLastField())
        return;
    if (transfer.ConvertEndianess())
        stored = stored != 0 ? 1 : 0;
    // This comes before the comparison, so old data turns a switch that is on to off and refreshes
    // once, while a switch already off costs nothing.
    if (storedOff)
        stored = 0;
    if (stored != static_cast<uint8_t>(field))
    {
        // The field must change before the refresh, since the lights are recalculated from the
        // switches.
        field = stored != 0;
        GraphicsSettings::RefreshAllLights();
    }
}
} // namespace

template <>
struct SerializeTraits<ShaderDefineWord>
{
    typedef uint32_t value_type;
    static const char* GetTypeString() { return "fixed_bitset"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(ShaderDefineWord& data, TransferFunction& transfer)
    {
        // Going through a list lets a stored set of another length be read in full, so the fields
        // after it still line up. With two stored words, for example, both are consumed and
        // data.word keeps its value.
        dynamic_array<uint32_t> words(kMemTempAlloc);
        if (!transfer.IsReading())
            words.push_back(data.word);
        transfer.TransferSTLStyleArray(words, kNoTransferFlags);
        transfer.Align();
        if (transfer.IsReading() && words.size() == 1)
            data.word = words[0];
    }
};

// A define word is plain bits, so a search for object references has nothing to find in it.
template <>
struct MightContainObjectReference<ShaderDefineWord>
{
    static constexpr bool value = false;
};

template <class TransferFunction>
void PlatformShaderDefines::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(shaderPlatform, "shaderPlatform");
    transfer.Transfer(defines_Tier1, "defines_Tier1");
    transfer.Transfer(defines_Tier2, "defines_Tier2");
    transfer.Transfer(defines_Tier3, "defines_Tier3");
    transfer.Align();
}

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings::GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_AlwaysIncludedShaders(label), m_PreloadedShaders(label),
      m_ShaderDefinesPerShaderCompiler(label)
{
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The manager base adds no fields.
    transfer.SetVersion(12);
    // The file order differs from the memory order and from the index order.
    BuiltinShaderSettings* const fileOrder[kBuiltinShaderCount] = {
        &m_Deferred,     &m_DeferredReflections, &m_ScreenSpaceShadows, &m_LegacyDeferred,
        &m_DepthNormals, &m_MotionVectors,       &m_LightHalo,          &m_LensFlare};
    // Entry i names the pointer at i in fileOrder, so both lists must change together. Index 4 is
    // m_DepthNormals here, although m_MotionVectors comes before it in memory.
    static const char* const kNames[kBuiltinShaderCount] = {
        "m_Deferred",     "m_DeferredReflections", "m_ScreenSpaceShadows", "m_LegacyDeferred",
        "m_DepthNormals", "m_MotionVectors",       "m_LightHalo",          "m_LensFlare"};
    for (int i = 0; i < kBuiltinShaderCount; ++i)
    {
        BuiltinShaderSettingsTransfer entry{*fileOrder[i]};
        transfer.Transfer(entry, kNames[i]);
    }
    TransferReferences<kShaderRef>(transfer, m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    TransferReferences<kCollectionRef>(transfer, m_PreloadedShaders, "m_PreloadedShaders");
    TransferReference<kMaterialRef>(transfer, m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    TransferReference<kBehaviourRef>(transfer, m_CustomRenderPipeline, "m_CustomRenderPipeline");
    // Remapping concerns references only, and the fields below hold none. A new reference field
    // has to go above this return or its ID will not be remapped.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis");
    transfer.Transfer(m_TierSettings_Tier1, "m_TierSettings_Tier1");
    transfer.Transfer(m_TierSettings_Tier2, "m_TierSettings_Tier2");
    transfer.Transfer(m_TierSettings_Tier3, "m_TierSettings_Tier3");
    transfer.Transfer(m_ShaderDefinesPerShaderCompiler, "m_ShaderDefinesPerShaderCompiler");
    transfer.Align();
    bool oldData = false;
    // The version is asked of the type-tree reader alone; every other transfer treats its data as
    // current. The discarded branch also means that other transfer types need no such method.
    // Version 10 counts as old, 11 does not.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
        oldData = transfer.IsVersionSmallerOrEqual(10);
    TransferLightSwitch(transfer, m_LightsUseLinearIntensity, "m_LightsUseLinearIntensity", oldData);
    TransferLightSwitch(transfer, m_LightsUseColorTemperature, "m_LightsUseColorTemperature", oldData);
    // Older projects had no switches; their lights keep the gamma rule.
    if (oldData)
    {
        m_LightsUseLinearIntensity = false;
        m_LightsUseColorTemperature = false;
    }
    // Runs after both sort fields are in, so the defaults get a matching mode and axis.
    if (transfer.IsReading())
    {
        TransparencySortDefaults defaults;
        defaults.mode = m_TransparencySortMode;
        defaults.axis = m_TransparencySortAxis;
        SetTransparencySortDefaults(defaults);
    }
}

// Resets part of the state: the always-included shaders, the sprite material, the custom pipeline
// and the define sets stay, as do the shader references of the built-in entries. The light
// switches are set without recalculating any light.
void GraphicsSettings::ResetToDefaults()
{
    for (int i = 0; i < kBuiltinShaderCount; ++i)
        GetBuiltinShaderSettings(i).mode = 1;
    m_PreloadedShaders.clear_dealloc();
    m_TierSettings_Tier1 = TierGraphicsSettings();
    m_TierSettings_Tier2 = TierGraphicsSettings();
    m_TierSettings_Tier3 = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0, 0, 1);
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t index)
{
    switch (index)
    {
    case kBuiltinShaderDeferredReflections:
        return m_DeferredReflections;
    case kBuiltinShaderLegacyDeferred:
        return m_LegacyDeferred;
    case kBuiltinShaderScreenSpaceShadows:
        return m_ScreenSpaceShadows;
    case kBuiltinShaderDepthNormals:
        return m_DepthNormals;
    case kBuiltinShaderMotionVectors:
        return m_MotionVectors;
    case kBuiltinShaderLightHalo:
        return m_LightHalo;
    case kBuiltinShaderLensFlare:
        return m_LensFlare;
    // The deferred index has no case of its own and shares this branch with the indices out of
    // range.
    default:
        return m_Deferred;
    }
}

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t index) const
{
    // Reuses the switch of the non-const overload. That overload writes nothing, and the result
    // turns const again on return.
    return const_cast<GraphicsSettings*>(this)->GetBuiltinShaderSettings(index);
}

// IDs that do not lead to a variant collection are skipped, so one missing entry does not stop the
// rest.
void GraphicsSettings::WarmupPreloadedShaders() const
{
    for (int32_t instanceID : m_PreloadedShaders)
        if (ShaderVariantCollection* collection =
                ObjectCast<ShaderVariantCollection>(Object::IDToPointer(instanceID)))
            collection->WarmUp();
}

void GraphicsSettings::SelectCurrentPlatformDefines(int32_t shaderPlatform)
{
    for (const PlatformShaderDefines& defines : m_ShaderDefinesPerShaderCompiler)
    {
        if (defines.shaderPlatform == shaderPlatform)
        {
            // This is a copy, so later changes to the list do not reach the current set until the
            // platform is selected again.
            m_CurrentPlatformDefines = defines;
            return;
        }
    }
}

void GraphicsSettings::RefreshAllLights()
{
    dynamic_array<Object*> lights(kMemTempAlloc);
    Object::FindObjectsOfType(Light::GetClassTypeRecord(), lights, false);
    // The cast relies on the search above having been limited to the Light type.
    for (Object* light : lights)
        static_cast<Light*>(light)->RecalculateLightData();
}

// The index counts from 0 but the field names count from 1, so tier 1 gives m_TierSettings_Tier2.
TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier)
{
    switch (tier)
    {
    case 1:
        return m_TierSettings_Tier2;
    case 2:
        return m_TierSettings_Tier3;
    default:
        return m_TierSettings_Tier1;
    }
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier) const
{
    return const_cast<GraphicsSettings*>(this)->GetTierSettings(tier);
}

// Looks the tier up on each call, so a changed active tier takes effect at the next call.
const TierGraphicsSettings& GraphicsSettings::GetActiveTierSettings() const
{
    return GetTierSettings(GetGraphicsCaps().activeTier);
}

// The manager must already exist, because the pointer is dereferenced without a test. Callers that
// may run without one use TryGetGraphicsSettings.
GraphicsSettings& GetGraphicsSettings()
{
    return *TryGetGraphicsSettings();
}

GraphicsSettings* TryGetGraphicsSettings()
{
    return static_cast<GraphicsSettings*>(GetGameManager(kGraphicsSettings));
}
