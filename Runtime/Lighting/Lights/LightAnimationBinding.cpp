#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kBoolValueType = 100001;
constexpr int32_t kFloatValueType = 100002;

struct LightProperty
{
    const char* name;
    bool isBool;
    float (*get)(const SharedLightData& data);
    void (*set)(Light& light, float value);
};

// Writes go through the light so that each makes the record unique and recalculates as its value needs.
void SetColorChannel(Light& light, int channel, float value)
{
    ColorRGBA color = light.GetLightData().m_Color;
    float* channels[4] = {&color.r, &color.g, &color.b, &color.a};
    *channels[channel] = value;
    light.SetColor(color);
}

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
         l.CheckConsistency();
         l.RecalculateLightData();
     }},
    {"m_DrawHalo", true, [](const SharedLightData& d) { return d.m_DrawHalo != 0 ? 1.0f : 0.0f; },
     [](Light& l, float v) {
         l.GetWritableLightData().m_DrawHalo = (v < -0.001f || v > 0.001f) ? 1 : 0;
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
constexpr uint32_t kLightPropertyCount = sizeof(kLightProperties) / sizeof(kLightProperties[0]);

class LightPropertyBinding final : public GenericPropertyBinding
{
public:
    float ReadValue(const BoundCurve& bound) const override
    {
        const Light* light = ObjectCast<Light>(bound.targetObject);
        if (light == nullptr || light->GetSharedLightData() == nullptr || bound.boundIndex >= kLightPropertyCount)
            return 0.0f;
        return kLightProperties[bound.boundIndex].get(light->GetLightData());
    }
    void WriteValue(const BoundCurve& bound, float value) const override
    {
        Light* light = ObjectCast<Light>(bound.targetObject);
        if (light == nullptr || light->GetSharedLightData() == nullptr || bound.boundIndex >= kLightPropertyCount)
            return;
        kLightProperties[bound.boundIndex].set(*light, value);
    }
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve, GenericBinding& out) const override
    {
        if (isReferenceCurve)
            return false;
        for (uint32_t i = 0; i < kLightPropertyCount; ++i)
        {
            if (std::strcmp(attribute.c_str(), kLightProperties[i].name) == 0)
            {
                out.attribute = i;
                return true;
            }
        }
        return false;
    }
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding& binding) const override
    {
        if (ObjectCast<Light>(target) == nullptr || binding.attribute >= kLightPropertyCount)
            return nullptr;
        return GetTypeRegistry().FindTypeByClassID(kLightProperties[binding.attribute].isBool ? kBoolValueType
                                                                                              : kFloatValueType);
    }
    const TypeRecord* ResolveTarget(Object* target, const GenericBinding& binding, uint32_t& boundIndex) const override
    {
        boundIndex = binding.attribute;
        return ResolveValueType(target, binding);
    }
    core::string PathForAttributeName(const char* attribute) const override { return core::string(attribute); }
    core::string AttributeToPropertyPath(const BoundCurve& bound) const override
    {
        return bound.boundIndex < kLightPropertyCount ? core::string(kLightProperties[bound.boundIndex].name)
                                                      : core::string();
    }
};

LightPropertyBinding* s_LightBinding = nullptr;
} // namespace

void RegisterLightAnimationBindings()
{
    IAnimationBindingRegistry* animation = GetAnimationBindingRegistry();
    if (animation == nullptr || s_LightBinding != nullptr)
        return;
    s_LightBinding = PLIMO_NEW(LightPropertyBinding, kMemAnimation)();
    animation->RegisterBinding(Light::GetClassTypeRecord(), kLightBindingKind, s_LightBinding);
}

void UnregisterLightAnimationBindings()
{
    if (s_LightBinding != nullptr)
        PLIMO_DELETE(s_LightBinding, kMemAnimation);
    s_LightBinding = nullptr;
}
