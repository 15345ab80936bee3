/*
 * Exposes a light's parameters to animation as a table of paths, each with a getter and a setter
 * that trade in floats. The binding's accessors receive only the target object, so the table is
 * expanded at compile time into one read and one write function per row, with the row index as
 * template argument. Reads come from the light's current record, while writes go through the light
 * so that a shared record is copied first. The binding is built by the first
 * GetLightAnimationBinding call and lives until UnregisterLightAnimationBindings frees it.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <cstddef>
#include <utility>

namespace
{
struct LightProperty
{
    // Curves find the property by the CRC-32 of this path, so renaming a row detaches the curves
    // stored under the old path.
    const char* name;
    // Chooses the registered value type; the value itself still travels as a float, 0 or 1.
    bool isBool;
    float (*get)(const SharedLightData& data);
    // Takes the light, not its record, because the record may have to be replaced before it is
    // written.
    void (*set)(Light& light, float value);
};

// Writes go through the light so that each makes the record unique and recalculates as its value needs.
void SetColorChannel(Light& light, int channel, float value)
{
    // SetColor takes a whole colour, so the other three channels are carried over: writing 0.8 to
    // channel 1 of (1, 0.5, 0.2, 1) sets (1, 0.8, 0.2, 1). The channel must be 0 to 3, as it is
    // not checked.
    ColorRGBA color = light.GetLightData().m_Color;
    float* channels[4] = {&color.r, &color.g, &color.b, &color.a};
    *channels[channel] = value;
    light.SetColor(color);
}

// A row's position is the template index of its accessors, and the count follows from the array,
// so a new row needs no other change here. m_Range reads m_AreaLightRange for area lights and
// m_Range for the others, while its setter is SetRange for both. The shadow rows change the record
// alone and start no recalculation.
const LightProperty kLightProperties[] = {
    {"m_Color.r", false, [](const SharedLightData& d) { return d.m_Color.r; },
     [](Light& l, float v) { SetColorChannel(l, 0, v); }},
    {"m_Color.g", false, [](const SharedLightData& d) { return d.m_Color.g; },
     [](Light& l, float v) { SetColorChannel(l, 1, v); }},
    {"m_Color.b", false, [](const SharedLightData& d) { return d.m_Color.b; },
     [](Light& l, float v) { SetColorChannel(l, 2, v); }},
    {"m_Color.a", false, [](const SharedLightData& d) { return d.m_Color.a; },
     [](Light& l, float v) { SetColorChannel(l, 3, v); }},
    {"m_CookieSize", false, [](const SharedLightData& d) { return d.m_CookieSize; },
     [](Light& l, float v) {
         l.GetWritableLightData().m_CookieSize = v;
         // Runs before the recalculation, so that derived data is computed from the value as the
         // check leaves it.
         l.CheckConsistency();
         l.RecalculateLightData();
     }},
    {"m_DrawHalo", true, [](const SharedLightData& d) { return d.m_DrawHalo != 0 ? 1.0f : 0.0f; },
     [](Light& l, float v) {
         l.GetWritableLightData().m_DrawHalo = GenericPropertyBoolFromFloat(v) ? 1 : 0;
         // Only the halo depends on this switch here, so the light data is not recalculated.
         l.UpdateHalo();
     }},
    {"m_Intensity", false, [](const SharedLightData& d) { return d.m_Intensity; },
     [](Light& l, float v) { l.SetIntensity(v); }},
    {"m_Range", false, [](const SharedLightData& d) { return d.m_Type == kLightArea ? d.m_AreaLightRange : d.m_Range; },
     [](Light& l, float v) { l.SetRange(v); }},
    {"m_Shadows.m_Strength", false, [](const SharedLightData& d) { return d.m_Shadows.m_Strength; },
     [](Light& l, float v) { l.GetWritableLightData().m_Shadows.m_Strength = v; }},
    {"m_Shadows.m_Bias", false, [](const SharedLightData& d) { return d.m_Shadows.m_Bias; },
     [](Light& l, float v) { l.GetWritableLightData().m_Shadows.m_Bias = v; }},
    {"m_Shadows.m_NormalBias", false, [](const SharedLightData& d) { return d.m_Shadows.m_NormalBias; },
     [](Light& l, float v) { l.GetWritableLightData().m_Shadows.m_NormalBias = v; }},
    {"m_Shadows.m_NearPlane", false, [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; },
     [](Light& l, float v) { l.GetWritableLightData().m_Shadows.m_NearPlane = v; }},
    {"m_SpotAngle", false, [](const SharedLightData& d) { return d.m_SpotAngle; },
     [](Light& l, float v) { l.SetSpotAngle(v); }},
    // The temperature itself animates; the switch that applies it does not.
    {"m_ColorTemperature", false, [](const SharedLightData& d) { return d.m_ColorTemperature; },
     [](Light& l, float v) {
         l.GetWritableLightData().m_ColorTemperature = v;
         l.RecalculateLightData();
     }},
};
constexpr size_t kLightPropertyCount = sizeof(kLightProperties) / sizeof(kLightProperties[0]);
// A row too many stops the build instead of overfilling the binding at run time.
static_assert(kLightPropertyCount <= GenericPropertyBinding::kMaxProperties, "one binding holds them all");

// The binding's accessors see only the target: one pair per property of the table.
template <size_t I>
float ReadLightProperty(Object* target)
{
    const Light* light = ObjectCast<Light>(target);
    // A target that is not a light, or a light without a record, reads as 0.
    if (light == nullptr || light->GetSharedLightData() == nullptr)
        return 0.0f;
    return kLightProperties[I].get(light->GetLightData());
}

// Mirrors the read: a target that is no light or has no record drops the value silently.
template <size_t I>
void WriteLightProperty(Object* target, float value)
{
    Light* light = ObjectCast<Light>(target);
    if (light != nullptr && light->GetSharedLightData() != nullptr)
        kLightProperties[I].set(*light, value);
}

// The comma fold runs left to right, so properties are registered in table order.
template <size_t... I>
void RegisterLightProperties(GenericPropertyBinding& binding, std::index_sequence<I...>)
{
    (binding.RegisterProperty(kLightProperties[I].name,
                              kLightProperties[I].isBool ? &BuiltinValueTypes::Bool : &BuiltinValueTypes::Float,
                              &ReadLightProperty<I>, &WriteLightProperty<I>),
     ...);
}

// Owned here; null before first use and again after unregistering.
GenericPropertyBinding* s_LightBinding = nullptr;
} // namespace

GenericPropertyBinding& GetLightAnimationBinding()
{
    if (s_LightBinding == nullptr)
    {
        s_LightBinding = PLIMO_NEW(GenericPropertyBinding, kMemAnimation)();
        RegisterLightProperties(*s_LightBinding, std::make_index_sequence<kLightPropertyCount>());
    }
    return *s_LightBinding;
}

void RegisterLightAnimationBindings()
{
    // Without a registry the function returns before the binding is even created.
    IAnimationBindingRegistry* animation = GetAnimationBindingRegistry();
    if (animation == nullptr)
        return;
    animation->RegisterBinding(Light::GetClassTypeRecord(), kLightBindingKind, &GetLightAnimationBinding());
}

void UnregisterLightAnimationBindings()
{
    if (s_LightBinding != nullptr)
        PLIMO_DELETE(s_LightBinding, kMemAnimation);
    // Back to null, so that a later GetLightAnimationBinding builds a new binding instead of
    // returning the freed one.
    s_LightBinding = nullptr;
}
