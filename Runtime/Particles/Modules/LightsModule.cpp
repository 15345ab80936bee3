/*
 * Turns a share of a system's particles into lights by pooling copies of one template light's
 * shared data. SelectParticles marks particles in the buffer's light bits, Update sets up one
 * record per marked particle, and AddVisibleLights culls those records for a camera.
 * AcquireTemplate has to run before Update, which lays nothing out without a template. Reference
 * counts tie the steps together: a record at count 1 belongs to the module alone and may be
 * rewritten, while a higher count means someone else still holds it.
 */
#include "Runtime/Particles/Modules/LightsModule.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Bits before first are left as they were. In even mode the accumulator outlives the call, so the
// pattern runs on across batches: at ratio 0.375 the sums 0.375, 0.75 and 1.125 light the third
// particle and carry 0.125 onward. Particles past the budget get a cleared bit and do not advance
// the accumulator. Random mode ignores the budget.
void LightsModule::SelectParticles(ParticleBuffer& b, size_t first, size_t budget)
{
    if (!b.HasLightBits())
        return;
    const size_t count = b.GetParticleCount();
    for (size_t i = first; i < count; ++i)
    {
        bool on = false;
        // The zero test keeps ratio 0 from lighting anything, since a draw of exactly 0 would pass
        // the <= comparison. It also spends no random number.
        if (randomDistribution)
            on = ratio != 0.0f && random.NextFloat01() <= ratio;
        else if (budget != 0)
        {
            --budget;
            ratioAccumulator += ratio;
            if (ratioAccumulator >= 1.0f)
            {
                on = true;
                ratioAccumulator -= 1.0f;
            }
        }
        b.lightBits.set(i, on);
    }
}

void ParticleLightRecords::ReleaseRecords()
{
    for (SharedLightData* light : active)
        light->Release();
    // Entries before freeHead were handed out by Take and are released through active, so starting
    // at 0 would release them twice.
    for (size_t i = freeHead; i < free.size(); ++i)
        free[i]->Release();
    active.clear();
    free.clear();
    freeHead = 0;
}

void ParticleLightRecords::ReleaseAll()
{
    ReleaseRecords();
    if (templateData != nullptr)
        templateData->Release();
    templateData = nullptr;
}

void ParticleLightRecords::Recycle()
{
    // The consumed head of the free list is dropped before it grows.
    if (freeHead != 0)
    {
        free.erase(free.begin(), free.begin() + ptrdiff_t(freeHead));
        freeHead = 0;
    }
    // Compacts active in place and in order; kept never passes the read position. With A, B, C
    // active and B still held elsewhere, free gains A and C, and active becomes just B.
    size_t kept = 0;
    for (SharedLightData* light : active)
    {
        if (light->GetRefCount() == 1)
            free.push_back(light);
        else
            active[kept++] = light;
    }
    active.resize_uninitialized(kept);
}

// The caller must put the result in active, because ReleaseRecords no longer sees a consumed free
// entry. Needs a template once the free list runs out, and returns null when cloning fails. A
// reused record keeps its instance ID; only a new clone is given one.
SharedLightData* ParticleLightRecords::Take()
{
    if (freeHead < free.size())
        return free[freeHead++];
    SharedLightData* light = templateData->Clone();
    if (light != nullptr)
        light->m_InstanceID = AllocateInstanceIDValue();
    return light;
}

// An unresolved or wrongly typed reference leaves templateData null, which makes Update and
// AddVisibleLights return early. The pooled records and templateID stay, so the same light coming
// back can reuse them.
void LightsModule::AcquireTemplate()
{
    if (records.templateData != nullptr)
        records.templateData->Release();
    records.templateData = nullptr;
    Object* object = Object::IDToPointer(light.GetInstanceID());
    Light* source = object != nullptr && object->Is<Light>() ? static_cast<Light*>(object) : nullptr;
    if (source == nullptr || source->GetSharedLightData() == nullptr)
        return;
    source->EnsureTransformCurrent();
    records.templateData = source->GetSharedLightData();
    records.templateData->AddRef();
    // Reused records only get the values Update writes, so records cloned from another light would
    // keep that light's remaining fields.
    if (source->GetInstanceID() != records.templateID)
    {
        records.ReleaseRecords();
        records.templateID = source->GetInstanceID();
    }
}

namespace
{
// The placement of a record: at the particle, looking along its velocity (x at rest) unless it is a point.
void PlaceLight(SharedLightData& light, const Matrix4x4f& m, const ParticleRecord& p, bool point)
{
    const Vector3f position = m.MultiplyPoint3(Vector3f(p.position[0], p.position[1], p.position[2]));
    Matrix4x4f placed;
    if (point)
        placed.SetTranslate(position);
    else
    {
        Vector3f v(p.velocity[0] + p.moduleVelocity[0], p.velocity[1] + p.moduleVelocity[1],
                   p.velocity[2] + p.moduleVelocity[2]);
        // The 1e-5 floor avoids dividing by a near-zero speed. The x fallback is chosen before m
        // is applied, so it is an axis of the simulation space.
        const float length = Magnitude(v);
        v = length > 1e-5f ? v / length : Vector3f(1, 0, 0);
        v = m.MultiplyVector3(v);
        Quaternionf q;
        // A second up axis covers directions for which y gives no rotation, such as a particle
        // moving straight up.
        if (!LookRotationToQuaternion(v, Vector3f(0, 1, 0), q))
            LookRotationToQuaternion(v, Vector3f(1, 0, 0), q);
        placed.SetTR(position, q);
    }
    light.m_LocalToWorld = placed;
    // Both matrices come from the same placement and have to change together.
    InvertMatrix4x4Full(placed, light.m_WorldToLocal);
}

float CurveAtAge(const MinMaxCurve& curve, float t, float r)
{
    // The evaluator works on four lanes, so one value is spread over all of them and lane 0 is
    // read back.
    const float times[4] = {t, t, t, t}, randoms[4] = {r, r, r, r};
    float out[4];
    EvaluateMinMaxCurve4(curve, times, randoms, out);
    return out[0];
}

// The values each step takes from the template, so its changes reach reused records.
void CopyTemplateValues(SharedLightData& light, const SharedLightData& from)
{
    // Colour, intensity and range are absent because Update computes them per particle. A further
    // template field has to be added here to reach reused records.
    light.m_Type = from.m_Type;
    light.m_CullingMask = from.m_CullingMask;
    light.m_SpotAngle = from.m_SpotAngle;
    light.m_CotanHalfSpotAngle = from.m_CotanHalfSpotAngle;
    light.m_InvCosHalfSpotAngle = from.m_InvCosHalfSpotAngle;
    light.m_Shadows = from.m_Shadows;
    light.m_Cookie = from.m_Cookie;
    light.m_HasCookie = from.m_HasCookie;
    light.m_CookieInfo = from.m_CookieInfo;
    light.m_DrawHalo = from.m_DrawHalo;
    light.m_ColorTemperature = from.m_ColorTemperature;
    light.m_UseColorTemperature = from.m_UseColorTemperature;
    light.m_RenderMode = from.m_RenderMode;
    light.m_Lightmapping = from.m_Lightmapping;
    light.m_BakingOutput = from.m_BakingOutput;
}
} // namespace

void LightsModule::Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                          const ParticleSystemModules& modules, const ParticleBuffer& b, bool mesh3D)
{
    // Runs before the early return, so released records return to the pool even when there is no
    // template.
    records.Recycle();
    const SharedLightData* base = records.templateData;
    if (base == nullptr || !b.HasLightBits())
        return;
    Matrix4x4f m;
    if (settings.moveWithTransform == kWorldSpace)
        m.SetIdentity();
    else
        m = state.localToWorld;
    const Vector3f s = state.emitterScale;
    // One uniform factor for a possibly uneven scale: the cube root of its absolute volume, so (1,
    // 1, 8) gives 2. Mirrored axes count as positive, and the floor keeps the factor above zero.
    const float k = std::max(1e-5f, std::cbrt(std::fabs(s.x * s.y * s.z)));
    const bool point = base->m_Type == kLightPoint;
    const float baseRange = base->GetEffectiveRange();
    const bool tint = useParticleColor || alphaAffectsIntensity;
    const size_t count = b.GetParticleCount();
    const ParticleVectorArrays& sizes = b.HasScaledSize() ? b.scaledSize : b.birthSize;
    for (size_t i = 0; i < count; ++i)
    {
        if (!b.lightBits.test(i))
            continue;
        SharedLightData* record = records.Take();
        if (record == nullptr)
            return;
        // Stored at once, so the reference taken from the pool is tracked from here on.
        records.active.push_back(record);
        SharedLightData& light = *record;
        CopyTemplateValues(light, *base);
        ParticleRecord p;
        b.CopyToRecords(&p, i, 1);
        PlaceLight(light, m, p, point);
        // Normalised age, 0 at birth and 1 at the end of life; a zero lifetime counts as age 0
        // instead of dividing by zero.
        const float t = p.startLifetime == 0.0f ? 0.0f : (p.startLifetime - p.remainingLifetime) / p.startLifetime;
        const float rangeValue = CurveAtAge(rangeCurve, t, ModuleRandom01(p.particleSeed, kLightsRangeSalt));
        const float intensityValue =
            CurveAtAge(intensityCurve, t, ModuleRandom01(p.particleSeed, kLightsIntensitySalt));
        // Starts again from the template, because a reused record may still hold the last
        // particle's colour.
        light.m_Color = base->m_Color;
        light.m_Intensity = intensityValue * base->m_Intensity;
        if (tint)
        {
            ColorRGBA8 c;
            std::memcpy(&c, &p.color, sizeof(c));
            if (modules.color.enabled)
                modules.color.ApplyToParticle(p, c);
            if (modules.colorBySpeed.enabled)
                modules.colorBySpeed.ApplyToParticle(p, c);
            // The particle colour replaces the template's colour; it does not multiply it.
            if (useParticleColor)
                light.m_Color = ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            if (alphaAffectsIntensity)
                light.m_Intensity *= c.a / 255.0f;
        }
        float size = 1.0f;
        if (sizeAffectsRange)
        {
            // Reduces the size to one number by a geometric mean: (1, 2, 4) gives 2 for meshes,
            // and 1 by 4 gives 2 for flat particles. Without 3D sizes only x is read.
            if (!b.Has3DSize())
                size = sizes.x[i];
            else if (mesh3D)
                size = std::cbrt(sizes.x[i] * sizes.y[i] * sizes.z[i]);
            else
                size = std::sqrt(sizes.x[i] * sizes.y[i]);
        }
        // For example, scale 2, curve 0.5, size 1.5 and template range 10 give 15.
        const float range = k * rangeValue * size * baseRange;
        if (base->m_Type == kLightArea)
            light.m_AreaLightRange = range;
        else
            light.m_Range = range;
    }
}

void LightsModule::AddVisibleLights(const LightCullingViewParams& view, CulledLightList& list, uint64_t& count,
                                    int type) const
{
    const SharedLightData* base = records.templateData;
    if (base == nullptr || base->m_Type != type || view.camera == nullptr ||
        !IsLightUsable(*base, view.cullingMask))
        return;
    const LightCullingCamera& camera = *view.camera;
    const GraphicsSettings* graphics = TryGetGraphicsSettings();
    const bool linear = graphics != nullptr && graphics->m_LightsUseLinearIntensity;
    int32_t added = 0;
    for (SharedLightData* record : records.active)
    {
        // Records with practically no reach or brightness are dropped before the culling work and
        // do not count towards maxLights.
        if (record->GetEffectiveRange() < 1e-6f || record->m_Intensity < 1e-6f)
            continue;
        // A record the renderer still holds from an earlier pass is not rewritten.
        if (record->GetRefCount() == 1)
            record->Precalc(linear);
        float radius = record->GetEffectiveRange();
        // The rim of a spot's cone lies farther away than its range along the axis: at a half
        // angle of 60 degrees the factor is 2, so range 10 needs radius 20.
        if (record->m_Type == kLightSpot)
            radius *= record->m_InvCosHalfSpotAngle;
        const Vector3f centre = record->GetPosition();
        const Vector4f sphere(centre.x, centre.y, centre.z, radius);
        if (SphereDistanceOutsidePlanes(sphere, camera.planes, camera.planeCount) >= radius)
            continue;
        float rects[2][4];
        int mask = 0;
        CalculateLightScreenRects(camera, *record, rects, mask);
        if (mask == 0)
            continue;
        // Append comes after every rejection test, so a culled record leaves no entry behind.
        FillLocalCulledLight(view, camera, *record, sphere, rects, camera.stereo, true, list.Append(), 1.0f);
        ++count;
        // The count is per call and follows the order of active, not brightness or distance. added
        // is at least 1 here, so a maxLights of 0 never matches.
        if (++added == maxLights)
            break;
    }
}
