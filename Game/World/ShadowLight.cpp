/*
 * Start flattens the light's forward direction into a horizontal unit vector, and ShadowOffset
 * uses it to place blob shadows. The direction is taken once, so Start must have run before an
 * offset is asked for, and turning the light later does not move the shadows.
 */
#include "Game/World/ShadowLight.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/World/ShadowMap.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
Ref<ShadowLight> ShadowLight::instance;

void ShadowLight::Ctor()
{
    shadowDistance = 1.0f;
}

Ref<ShadowLight> ShadowLight::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<ShadowLight>();
    return instance;
}

void ShadowLight::Start()
{
    const Vector3 forward = get_Forward();
    // The height is dropped before normalizing, so a steep light pushes as far as a low one:
    // forward (0.6, -0.8, 0) becomes (1, 0, 0).
    lightDirection = Vector3::New(forward.x, 0.0f, forward.z).get_normalized();
}

Vector3 ShadowLight::ShadowOffset(Ref<PE::Transform> transform)
{
    // The push is made in world space and only then converted, so the shadow falls the same way
    // however the transform is turned.
    const Vector3 point =
        Vector3::op_Addition(transform->get_position(), Vector3::op_Multiply(lightDirection, shadowDistance));
    return transform->InverseTransformPoint(point);
}
} // namespace Marrowtide

using Marrowtide::ShadowLight;
PLIMO_DESCRIBE(ShadowLight, kMarrowtideImage, "", "ShadowLight")
{
    d.Field("shadowDistance", &ShadowLight::shadowDistance, brenic::kFieldPublic)
        .Field("shadowMap", &ShadowLight::shadowMap, brenic::kFieldPublic)
        .Field("lightDirection", &ShadowLight::lightDirection);
    d.StaticField("instance", &ShadowLight::instance);
    d.Method("get_Instance", &ShadowLight::get_Instance);
    d.Method("ShadowOffset", &ShadowLight::ShadowOffset);
    d.Method("get_LightDirection", &ShadowLight::get_LightDirection);
}
