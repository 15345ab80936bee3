/*
 * Drives scale and transparency from one countdown. Play sets the countdown, the roll and the
 * first look; Update turns the time left into a progress from 0 upwards and passes it to Apply,
 * which reads both curves. When the countdown runs out the renderer is switched off, and Update
 * does nothing more until the next Play.
 */
#include "Game/Effects/FadingDecal.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/PooledEffect.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void FadingDecal::Awake()
{
    // Mesh and colours are fetched once and reused: SetAlpha overwrites this array and hands it
    // back to the same mesh.
    mesh = meshFilter->get_mesh();
    colors = mesh->get_colors();
    if (playOnEnable)
        Play();
    else
        meshRenderer->set_enabled(false);
}

void FadingDecal::OnEnable()
{
    if (Exists(mesh) && playOnEnable)
        Play();
}

void FadingDecal::Play()
{
    remaining = duration;
    const float roll = PE::Mathf::Lerp(rollRange->min, rollRange->max, PE::Random::get_value());
    // The roll adds to the present rotation, so a decal played again turns on from where it was.
    Rotate(Vector3::op_Multiply(Vector3::get_forward(), roll), PE::Space::Self);
    // Done before the renderer is switched on, so the mark first appears at the curves' starting
    // size and alpha.
    Apply(0.0f);
    meshRenderer->set_enabled(true);
    if (Exists(particles))
        particles->Emit(1);
}

void FadingDecal::Update()
{
    if (!(remaining > 0.0f))
        return;
    remaining -= PE::Time::get_deltaTime();
    // With a duration of 2 and 0.5 left the progress is 0.75. The last step can pass the end: 0.1
    // below zero gives 1.05, which goes to the curves unclamped.
    Apply(1.0f - remaining / duration);
    if (remaining > 0.0f)
        return;
    meshRenderer->set_enabled(false);
    if (despawnAtEnd)
        PooledEffect::Despawn(brenic::Ref<GameBehaviour>(this));
}

void FadingDecal::Apply(float progress)
{
    set_LocalScale(Vector3::op_Multiply(Vector3::get_one(), scaleCurve->Evaluate(progress)));
    SetAlpha(alphaCurve->Evaluate(progress));
}

void FadingDecal::SetAlpha(float alpha)
{
    const int32_t count = colors->GetLength();
    for (int32_t i = 0; i < count; ++i)
        (*colors)[i] = PE::Color::New(1, 1, 1, alpha);
    mesh->set_colors(colors);
}
} // namespace Marrowtide

using Marrowtide::FadingDecal;
PLIMO_DESCRIBE(FadingDecal, kMarrowtideImage, "", "FadingDecal")
{
    d.Field("duration", &FadingDecal::duration, brenic::kFieldPublic)
        .Field("scaleCurve", &FadingDecal::scaleCurve, brenic::kFieldPublic)
        .Field("alphaCurve", &FadingDecal::alphaCurve, brenic::kFieldPublic)
        .Field("rollRange", &FadingDecal::rollRange, brenic::kFieldPublic)
        .Field("meshFilter", &FadingDecal::meshFilter, brenic::kFieldPublic)
        .Field("meshRenderer", &FadingDecal::meshRenderer, brenic::kFieldPublic)
        .Field("particles", &FadingDecal::particles, brenic::kFieldPublic)
        .Field("despawnAtEnd", &FadingDecal::despawnAtEnd, brenic::kFieldPublic)
        .Field("playOnEnable", &FadingDecal::playOnEnable, brenic::kFieldPublic)
        .Field("mesh", &FadingDecal::mesh)
        .Field("remaining", &FadingDecal::remaining)
        .Field("colors", &FadingDecal::colors);
    d.Method("Play", &FadingDecal::Play);
    d.Method("SetAlpha", &FadingDecal::SetAlpha);
}
