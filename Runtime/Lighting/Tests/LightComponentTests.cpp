/*
 * Checks the light component against the systems that mirror it: the light registry, the animation
 * binding, the shared light record and the halo and flare registries. A test makes lights on game
 * objects of their own, changes them through setters, animation writes or direct writes to the
 * record, and then looks at what those systems hold. Direct writes skip the recalculation that
 * setters and animation writes bring, so a test that needs derived values asks for it. Teardown
 * destroys the hosts and expects an empty light registry, so a light that fails to unregister
 * fails its test.
 */
#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightingTestEnvironment.h"
#include "Runtime/RenderLoops/Effects/Flare.h"
#include "Runtime/RenderLoops/Effects/LensFlareRegistry.h"
#include "Runtime/RenderLoops/Effects/HaloRegistry.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// The light component: registration with its game object's state, the animated properties, following the
// transform, halo and flare entries, shared falloff tables.
namespace
{
// Keeps hosts by instance id rather than by pointer, because some tests destroy a game object
// themselves: the id then finds nothing and teardown moves on to the next.
class LightComponent : public testing::Test
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Hosts)
            if (Object* host = Object::IDToPointer(id))
                DestroyObjectImmediateChecked(host, true);
        ASSERT_EQ(GetLightRegistry()->GetLightCount(), 0u);
    }
    // The components are added while the host is inactive and activation comes last, so that is
    // the moment a light registers. Passing false gives a light that exists without being
    // registered.
    Light* MakeLight(bool active = true)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
        Light* light = static_cast<Light*>(AddComponent(*host, Light::GetClassTypeRecord()));
        if (active)
            host->Activate();
        m_Hosts.push_back(host->GetInstanceID());
        return light;
    }
    static std::vector<Light*> Registered()
    {
        std::vector<Light*> lights;
        LightRegistry* registry = GetLightRegistry();
        for (Light* light = registry->First(); light != nullptr; light = registry->Next(*light))
            lights.push_back(light);
        return lights;
    }
    static Transform& TransformOf(Light* light)
    {
        return *light->GetGameObject().QueryComponent<Transform>();
    }

    std::vector<int32_t> m_Hosts;
};

// Drives a light the way an animation curve does, through the registered binding. A name takes two
// steps: MatchAttribute turns it into a GenericBinding, and ResolveTarget turns that into the
// index that reads and writes use.
struct Animated
{
    IAnimationBinding* binding = RegisteredAnimationBinding(kLightBindingKind);
    BoundCurve Bound(Light* light, const char* name) const
    {
        GenericBinding generic;
        EXPECT_TRUE(binding->MatchAttribute(core::string(name), false, generic)) << name;
        BoundCurve bound;
        bound.targetObject = light;
        EXPECT_NE(binding->ResolveTarget(light, generic, bound.boundIndex), nullptr) << name;
        return bound;
    }
    void Write(Light* light, const char* name, float value) const { binding->WriteValue(Bound(light, name), value); }
    float Read(Light* light, const char* name) const { return binding->ReadValue(Bound(light, name)); }
};
} // namespace

TEST_F(LightComponent, TheRegistryHoldsExactlyTheEnabledLightsOfActiveObjectsInOrder)
{
    Light* first = MakeLight();
    Light* second = MakeLight();
    Light* inactive = MakeLight(false);
    EXPECT_EQ(Registered(), (std::vector<Light*>{first, second}));

    first->SetEnabled(false);
    EXPECT_EQ(Registered(), (std::vector<Light*>{second}));
    EXPECT_FALSE(first->IsInList());
    first->SetEnabled(true);
    // Re-registered lights go to the end.
    EXPECT_EQ(Registered(), (std::vector<Light*>{second, first}));

    second->GetGameObject().SetActive(false);
    EXPECT_EQ(Registered(), (std::vector<Light*>{first}));
    inactive->GetGameObject().Activate();
    second->GetGameObject().SetActive(true);
    // Order follows the time of registration, not of creation: the third light was activated
    // before the second came back.
    EXPECT_EQ(Registered(), (std::vector<Light*>{first, inactive, second}));
    dynamic_array<Light*> ofType(kMemTempAlloc);
    GetLightRegistry()->GetLightsOfType(kLightPoint, 0, ofType);
    EXPECT_EQ(ofType.size(), 3u);
    // Clears the bit of layer 0, the layer asked for here. The filter reads the mask at query
    // time, so no new registration is needed. The output list is refilled rather than appended to:
    // two lights remain, not five.
    inactive->GetWritableLightData().m_CullingMask = ~1u;
    GetLightRegistry()->GetLightsOfType(kLightPoint, 0, ofType);
    EXPECT_EQ(std::vector<Light*>(ofType.begin(), ofType.end()), (std::vector<Light*>{first, second}));
    GetLightRegistry()->GetLightsOfType(kLightDirectional, 0, ofType);
    EXPECT_TRUE(ofType.empty());

    DestroyObjectImmediateChecked(&first->GetGameObject(), true);
    EXPECT_EQ(Registered(), (std::vector<Light*>{inactive, second}));
}

TEST_F(LightComponent, AnimatedPropertiesClampAndRecalculate)
{
    Animated animated;
    ASSERT_NE(animated.binding, nullptr);
    Light* light = MakeLight();

    animated.Write(light, "m_Intensity", -2);
    EXPECT_EQ(light->GetLightData().m_Intensity, 0.0f);
    EXPECT_EQ(light->GetLightData().m_FinalColor.r, 0.0f) << "the write recalculates";
    animated.Write(light, "m_Range", -3);
    EXPECT_EQ(light->GetLightData().m_Range, 0.0f);
    // NaN fails ordinary comparisons, so the clamp has to be arranged to turn it into 0 rather
    // than let it through.
    animated.Write(light, "m_Range", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(light->GetLightData().m_Range, 0.0f);

    // Spot angles stay within 1 to 179: 200 is stored as 179, 0.5 as 1, and 45 is unchanged.
    const struct
    {
        float written, stored;
    } angles[] = {{200, 179}, {0.5f, 1}, {45, 45}};
    for (const auto& a : angles)
    {
        animated.Write(light, "m_SpotAngle", a.written);
        EXPECT_EQ(animated.Read(light, "m_SpotAngle"), a.stored) << a.written;
    }

    animated.Write(light, "m_Color.g", 0.25f);
    EXPECT_EQ(light->GetLightData().m_Color, ColorRGBA(1, 0.25f, 1, 1));

    // An area light reads its derived reach; the write goes to the range it does not use.
    light->GetWritableLightData().m_Type = kLightArea;
    light->GetWritableLightData().m_Intensity = 1;
    // The record was written directly above, so the area reach has to be worked out before
    // anything reads it.
    light->RecalculateLightData();
    animated.Write(light, "m_Range", 4);
    EXPECT_EQ(light->GetLightData().m_Range, 4.0f);
    EXPECT_FLOAT_EQ(animated.Read(light, "m_Range"), light->GetLightData().m_AreaLightRange);
    EXPECT_NE(animated.Read(light, "m_Range"), 4.0f);

    animated.Write(light, "m_Shadows.m_Bias", 0.5f);
    EXPECT_EQ(light->GetLightData().m_Shadows.m_Bias, 0.5f);

    // The temperature animates as a float; its switch stays as it is.
    animated.Write(light, "m_ColorTemperature", 3200);
    EXPECT_EQ(light->GetLightData().m_ColorTemperature, 3200.0f);
    EXPECT_EQ(light->GetLightData().m_UseColorTemperature, 0);
    GenericBinding unknown;
    EXPECT_FALSE(animated.binding->MatchAttribute(core::string("m_UseColorTemperature"), false, unknown));
}

// Curves name a light's properties by the CRC-32 of their paths, as clips store them.
TEST_F(LightComponent, TheAnimationBindingResolvesAndBindsPathsByTheirHash)
{
    Animated animated;
    ASSERT_NE(animated.binding, nullptr);
    EXPECT_EQ(animated.binding, &GetLightAnimationBinding());
    EXPECT_EQ(GetLightAnimationBinding().GetPropertyCount(), 14u);
    Light* light = MakeLight();

    // Matching is case-sensitive and needs the path of a single value: m_intensity fails, and
    // m_Color fails while m_Color.a resolves. A bool field binds too, although its values travel
    // as floats.
    const struct
    {
        const char* path;
        bool resolves;
        const TypeRecord* type;
    } paths[] = {{"m_Intensity", true, &BuiltinValueTypes::Float},
                 {"m_intensity", false, nullptr},
                 {"m_Color.a", true, &BuiltinValueTypes::Float},
                 {"m_DrawHalo", true, &BuiltinValueTypes::Bool},
                 {"m_ColorTemperature", true, &BuiltinValueTypes::Float},
                 {"m_Shadows.m_NearPlane", true, &BuiltinValueTypes::Float},
                 {"m_Color", false, nullptr}};
    for (const auto& p : paths)
    {
        SCOPED_TRACE(p.path);
        GenericBinding resolved;
        EXPECT_EQ(animated.binding->MatchAttribute(core::string(p.path), false, resolved), p.resolves);
        GenericBinding reference;
        // The second argument asks for an object reference curve; these paths are refused as one,
        // even those that match as values.
        EXPECT_FALSE(animated.binding->MatchAttribute(core::string(p.path), true, reference));
        if (!p.resolves)
            continue;
        EXPECT_EQ(resolved.attribute, ComputeCRC32(p.path, std::strlen(p.path)));
        uint32_t index = 99;
        EXPECT_EQ(animated.binding->ResolveTarget(light, resolved, index), p.type);
        EXPECT_LT(index, 14u);
    }

    // A clip's stored binding: the light's kind and the path's hash, nothing resolved by this process.
    GenericBinding stored;
    // Filled by hand without MatchAttribute, to show that the hash, the type id and the binding
    // kind are enough to resolve. The write that follows shows which property the hash leads to.
    stored.attribute = 898800009u;
    stored.typeID = Light::GetClassTypeRecord()->persistentTypeID;
    stored.customType = kLightBindingKind;
    BoundCurve bound;
    bound.targetObject = light;
    ASSERT_EQ(animated.binding->ResolveTarget(light, stored, bound.boundIndex), &BuiltinValueTypes::Float);
    animated.binding->WriteValue(bound, 0.25f);
    EXPECT_EQ(light->GetLightData().m_Intensity, 0.25f);
    EXPECT_EQ(animated.binding->ReadValue(bound), 0.25f);
    stored.isPPtrCurve = 1;
    EXPECT_EQ(animated.binding->ResolveTarget(light, stored, bound.boundIndex), nullptr);

    // The halo switch is on outside [-0.001, 0.001] and reads back as 1 or 0.
    const struct
    {
        float written;
        bool on;
    } halos[] = {{0.5f, true}, {0.0005f, false}, {-0.5f, true}, {-0.001f, false}};
    // The magnitude counts, not the sign: -0.5 switches the halo on, while 0.0005 and the bound
    // -0.001 itself leave it off. Reading gives back the switch and not the number written.
    for (const auto& h : halos)
    {
        animated.Write(light, "m_DrawHalo", h.written);
        EXPECT_EQ(light->GetLightData().m_DrawHalo != 0, h.on) << h.written;
        EXPECT_EQ(animated.Read(light, "m_DrawHalo"), h.on ? 1.0f : 0.0f) << h.written;
    }
}

TEST_F(LightComponent, WritesLeaveARecordOthersHoldUnchanged)
{
    Light* light = MakeLight();
    SharedLightData* culled = light->GetSharedLightData();
    // Plays the part of a frame that still uses the record. With two holders, SetIntensity has to
    // copy first; the light then lets go of the old record, which leaves this one reference.
    culled->AddRef();
    light->SetIntensity(3);
    EXPECT_NE(light->GetSharedLightData(), culled);
    EXPECT_EQ(culled->m_Intensity, 1.0f);
    EXPECT_EQ(culled->GetRefCount(), 1);
    EXPECT_EQ(light->GetLightData().m_Intensity, 3.0f);
    culled->Release();
    // A record nobody else holds is written in place.
    SharedLightData* own = light->GetSharedLightData();
    // With a single holder no copy is made, so the pointer stays the same. Code that keeps the
    // record across a write must therefore hold a reference, or it would see the change.
    light->SetIntensity(2);
    EXPECT_EQ(light->GetSharedLightData(), own);
}

// A copy of the record clones the light's command buffers; destroying the light detaches its own, even
// while a frame still holds the record.
TEST_F(LightComponent, CommandBuffersFollowCopiesAndLeaveWithTheLight)
{
    Light* light = MakeLight();
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Shadow Pass");
    // The buffer now has two references, one from Create and one from the list it was added to.
    light->GetSharedLightData()->m_CommandBuffers.Add(kLightEventPreShadowMapPass, *buffer, 1024);
    SharedLightData* culled = light->GetSharedLightData();
    culled->AddRef();
    light->SetIntensity(3);
    const CommandBufferEventLists& copied = light->GetSharedLightData()->m_CommandBuffers;
    ASSERT_EQ(copied.Count(), 1);
    // The copied record holds a clone, so the original gains no reference and its count stays at
    // two. The event and the mask come along unchanged.
    EXPECT_NE(copied.GetBuffers(kLightEventPreShadowMapPass)[0], buffer);
    EXPECT_EQ(copied.GetMasks(kLightEventPreShadowMapPass)[0], 1024);
    EXPECT_EQ(buffer->GetRefCount(), 2);

    // The light's new record now lists the original buffer as well, under another event, which
    // brings the count to three.
    light->GetSharedLightData()->m_CommandBuffers.Add(kLightEventPostShadowMap, *buffer, -1);
    SharedLightData* own = light->GetSharedLightData();
    // Keeps the record alive past the light's destruction. The destruction empties the record's
    // lists, so the buffer's count drops back to two even though the record still exists.
    own->AddRef();
    DestroyObjectImmediateChecked(&light->GetGameObject(), true);
    EXPECT_EQ(own->m_CommandBuffers.Count(), 0);
    EXPECT_EQ(buffer->GetRefCount(), 2);
    own->Release();
    // Freeing the older record gives up its list's reference; what remains is the one from Create.
    culled->Release();
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->Release();
}

TEST_F(LightComponent, PendingTransformChangesReachTheRecordWhenAReaderAsks)
{
    Light* light = MakeLight();
    Light* other = MakeLight();
    ASSERT_TRUE(light->IsTransformCurrent());
    // Moving a transform leaves a pending change: the record keeps the old position until
    // EnsureTransformCurrent applies it.
    TransformOf(light).SetPosition(Vector3f(1, 2, 3));
    TransformOf(other).SetPosition(Vector3f(4, 0, 0));
    EXPECT_FALSE(light->IsTransformCurrent());
    EXPECT_EQ(light->GetLightData().GetPosition(), Vector3f(0, 0, 0));
    light->EnsureTransformCurrent();
    EXPECT_TRUE(light->IsTransformCurrent());
    EXPECT_EQ(light->GetLightData().GetPosition(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(light->GetLightData().m_ShaderRecord.values[0], 1.0f);
    // One application brings every changed light up to date.
    EXPECT_EQ(other->GetLightData().GetPosition(), Vector3f(4, 0, 0));

    // A light that is not registered is never current.
    light->SetEnabled(false);
    EXPECT_FALSE(light->IsTransformCurrent());
}

TEST_F(LightComponent, HaloEntriesFollowTheFlagAndTheLightsState)
{
    Animated animated;
    Light* light = MakeLight();
    light->SetRange(8);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    animated.Write(light, "m_DrawHalo", 1);
    ASSERT_NE(light->GetHaloHandle(), 0);
    const HaloEntry* entry = GetHaloRegistry().Find(light->GetHaloHandle());
    ASSERT_NE(entry, nullptr);
    // This test installs no render settings, and the size is the constant strength times the range
    // of 8.
    EXPECT_FLOAT_EQ(entry->size, Light::kHaloStrength * 8);
    EXPECT_EQ(entry->layerMask, 1u);
    EXPECT_NE(entry->transform, nullptr);

    // Not above the threshold: the flag clears and the entry goes.
    const int32_t handle = light->GetHaloHandle();
    animated.Write(light, "m_DrawHalo", 0.0005f);
    EXPECT_EQ(animated.Read(light, "m_DrawHalo"), 0.0f);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(GetHaloRegistry().Find(handle), nullptr);

    animated.Write(light, "m_DrawHalo", -1);
    EXPECT_NE(light->GetHaloHandle(), 0);
    light->SetEnabled(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(GetHaloRegistry().GetCount(), 0u);
}

// The render settings' halo strength scales every registered light's halo: its size unconverted, its
// colour by the strength's gamma encoding. The halo colour is the gamma-space colour in either colour space.
TEST_F(LightComponent, HaloesFollowTheRenderSettingsStrengthInEitherColourSpace)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateObjectOfType(RenderSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    SetGameManager(kRenderSettings, settings);
    Animated animated;
    Light* lights[2] = {MakeLight(), MakeLight()};
    const float ranges[2] = {8, 4};
    for (int i = 0; i < 2; ++i)
    {
        lights[i]->SetColor(ColorRGBA(1, 0.5f, 0, 1));
        lights[i]->SetRange(ranges[i]);
        animated.Write(lights[i], "m_DrawHalo", 1);
    }
    // Static, so that the lambda reaches it without a capture and can convert to a plain function
    // pointer.
    static int s_Space;
    SetActiveColorSpaceQuery([] { return s_Space; });
    // Colours are stored as bytes. At strength 1, full is 255 and a channel of 0.5 gives 127.5,
    // rounded to 128. Strength 0.25 encodes to about 0.537 in gamma space, so full is about 137
    // and half about 69. The checks allow a difference of 1 for rounding. Sizes take the strength
    // as it is: 0.25 gives 2 for range 8 and 1 for range 4.
    const struct
    {
        float strength;
        // r and a, then g; b stays 0.
        int full, half;
    } strengths[] = {{1, 255, 128}, {0.25f, 137, 69}};
    for (int space : {0, 1})
    {
        s_Space = space;
        // Recalculated after the switch, so that whatever the record derives from the colour space
        // is current; the expected halo numbers still stay the same.
        for (Light* light : lights)
            light->RecalculateLightData();
        for (const auto& s : strengths)
        {
            settings->m_HaloStrength = s.strength;
            RefreshLightHalosAndFlares(1);
            for (int i = 0; i < 2; ++i)
            {
                const HaloEntry* entry = GetHaloRegistry().Find(lights[i]->GetHaloHandle());
                ASSERT_NE(entry, nullptr);
                EXPECT_FLOAT_EQ(entry->size, s.strength * ranges[i]) << space;
                EXPECT_NEAR(entry->color.r, s.full, 1) << space << " " << s.strength;
                EXPECT_NEAR(entry->color.g, s.half, 1) << space << " " << s.strength;
                EXPECT_EQ(entry->color.b, 0) << space;
                EXPECT_NEAR(entry->color.a, s.full, 1) << space << " " << s.strength;
            }
        }
    }
    SetActiveColorSpaceQuery(nullptr);
    SetGameManager(kRenderSettings, nullptr);
    DestroyObjectImmediateChecked(settings, true);
}

TEST_F(LightComponent, FlareEntriesExistOnlyForLightsInTheScene)
{
    // A reference to an object that is no flare asks for no entry.
    Light* notAFlare = MakeLight(false);
    Light* light = MakeLight(true);
    light->SetFlare(notAFlare->GetInstanceID());
    // Here -1 means no entry, unlike the halo handle, where 0 does.
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->GetGameObject().SetActive(false);

    Object* flareAsset = Object::CreateObjectOfType(Flare::GetClassTypeRecord(), 0, kMemBaseObject);
    // Teardown goes through the list in order, so the asset is destroyed after the lights that
    // were added before it.
    m_Hosts.push_back(flareAsset->GetInstanceID());
    light->SetFlare(flareAsset->GetInstanceID());
    EXPECT_EQ(light->GetFlareHandle(), -1) << "an inactive object has no flare";
    // The flare reference was set while the object was inactive; activation alone turns it into an
    // entry.
    light->GetGameObject().Activate();
    ASSERT_NE(light->GetFlareHandle(), -1);
    const FlareEntry* entry = GetLensFlareRegistry().Find(light->GetFlareHandle());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flareInstanceID, flareAsset->GetInstanceID());
    EXPECT_FALSE(entry->directional);
    EXPECT_EQ(entry->ignoreLayers, 6u);
    EXPECT_EQ(entry->brightness, Light::kFlareStrength);
    light->GetGameObject().SetActive(false);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_EQ(GetLensFlareRegistry().GetUsedCount(), 0u);
}

TEST_F(LightComponent, FalloffDescriptionsShareOneTableAndTheDefaultIsNone)
{
    LightRegistry& registry = *GetLightRegistry();
    const float zeros[13] = {};
    EXPECT_EQ(registry.GetFalloffTable(zeros), nullptr);
    // Sums of the three sample rows that cancel count as empty.
    const float cancelling[13] = {1, 0, 0, 0, -1};
    // The 1 and the -1 add up to zero, so this description gets no table either, although two of
    // its numbers are not zero.
    EXPECT_EQ(registry.GetFalloffTable(cancelling), nullptr);

    // The cache may already hold tables from earlier tests, so the later count is compared with
    // this one rather than with a fixed number.
    const size_t before = registry.GetCachedTableCount();
    const float a[13] = {1, 0.8f, 0.6f, 0.4f, 0.2f};
    const float b[13] = {1, 0.5f};
    LightFalloff::Table* first = registry.GetFalloffTable(a);
    ASSERT_NE(first, nullptr);
    LightFalloff::Table* other = registry.GetFalloffTable(b);
    EXPECT_NE(other, first);
    EXPECT_EQ(registry.GetFalloffTable(a), first);
    EXPECT_EQ(registry.GetFalloffTable(b), other);
    EXPECT_EQ(registry.GetCachedTableCount(), before + 2);
    EXPECT_EQ(first->GetKitTable().samples[1], 0.8f);
    EXPECT_EQ(first->GetKitTable().scale, 1.0f);
    EXPECT_EQ(first->GetKitTable().header, 0u);
}

TEST_F(LightComponent, TheBrightestDirectionalLightIsTheSunFallback)
{
    EXPECT_EQ(FindBrightestDirectionalLight(false), nullptr);
    Light* dim = MakeLight();
    Light* bright = MakeLight();
    // A third light that stays a point light. Its intensity is the default 1, above the dim
    // light's 0.5, so it could win the later comparison if the type were ignored.
    MakeLight();
    for (Light* light : {dim, bright})
        light->GetWritableLightData().m_Type = kLightDirectional;
    dim->SetIntensity(0.5f);
    bright->SetIntensity(2);
    EXPECT_EQ(FindBrightestDirectionalLight(true), bright);
    // Culled away from every layer: not usable, only found without the usability check.
    bright->GetWritableLightData().m_CullingMask = 0;
    EXPECT_EQ(FindBrightestDirectionalLight(true), dim);
    EXPECT_EQ(FindBrightestDirectionalLight(false), bright);
}

TEST_F(LightComponent, LoadingTakesTheTransformUnlessTheModeSaysOtherwise)
{
    Light* light = MakeLight();
    // Moved without telling the light system: only the load can see it.
    TransformOf(light).SetLocalPositionWithoutNotification(Vector3f(0, 5, 0));
    // Mode 1 leaves the record's position alone, while the default mode below takes the
    // transform's position into it.
    light->PostLoad(static_cast<PostLoadMode>(1));
    EXPECT_EQ(light->GetLightData().GetPosition(), Vector3f(0, 0, 0));
    light->PostLoad(kPostLoadDefault);
    EXPECT_EQ(light->GetLightData().GetPosition(), Vector3f(0, 5, 0));
    EXPECT_EQ(light->GetLightData().m_InstanceID, light->GetInstanceID());
    // An inactive light keeps its record's matrices.
    light->SetEnabled(false);
    TransformOf(light).SetLocalPositionWithoutNotification(Vector3f(0, 7, 0));
    // The load runs in the default mode again, but the light is disabled: the record stays at
    // height 5 and does not move to 7.
    light->PostLoad(kPostLoadDefault);
    EXPECT_EQ(light->GetLightData().GetPosition(), Vector3f(0, 5, 0));
}
