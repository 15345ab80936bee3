/*
 * Builds the lists through which animation reaches particle settings by path. Each constructor
 * appends its module's settings in order, with a kind and an accessor, and the inherited code
 * registers, reads and writes them. An accessor takes the system at the time of the call and
 * returns an untyped address, so the kind alone says what lies there and must match the field. A
 * setting's index is its place in the list, a curve taking two places and a gradient eight. Bound
 * curves find a setting by the CRC-32 of its path, so changing a path string cuts off curves bound
 * under the old one.
 */
#include "Runtime/Particles/Bindings/ParticleModuleTables.h"

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <algorithm>
#include <cstdio>

// Where a setting lives in a system; arg is the entry's own argument (a burst number).
#define PARTICLE_FIELD(expression) [](ParticleSystem& s, int arg) -> void* { (void)arg; return &(expression); }

// The main settings hold indices 0 to 2, and the eight start curves run from 3 to 18. The start
// colour takes 19 to 26, which leaves 27 for randomizeRotationDirection and 28 and 29 for
// gravityModifier.
InitialModulePropertyBindings::InitialModulePropertyBindings()
{
    Add("looping", kFlag, PARTICLE_FIELD(s.GetSettings().looping));
    Add("simulationSpeed", kFloat, PARTICLE_FIELD(s.GetSettings().simulationSpeed));
    // Only the scalar of this curve is bound, so there is no startDelay.minScalar path. The
    // accessor returns the whole curve, not the float in it, because writing the scalar has to
    // rebuild the curve's fast form.
    Add("startDelay", kCurveScalar, PARTICLE_FIELD(s.GetSettings().startDelay));
    AddCurve("InitialModule.startLifetime", PARTICLE_FIELD(s.GetModules().initial.startLifetime));
    AddCurve("InitialModule.startSpeed", PARTICLE_FIELD(s.GetModules().initial.startSpeed));
    AddCurve("InitialModule.startSize", PARTICLE_FIELD(s.GetModules().initial.startSize));
    AddCurve("InitialModule.startSizeY", PARTICLE_FIELD(s.GetModules().initial.startSizeY));
    AddCurve("InitialModule.startSizeZ", PARTICLE_FIELD(s.GetModules().initial.startSizeZ));
    AddCurve("InitialModule.startRotationX", PARTICLE_FIELD(s.GetModules().initial.startRotationX));
    AddCurve("InitialModule.startRotationY", PARTICLE_FIELD(s.GetModules().initial.startRotationY));
    // This path has no axis letter, unlike the two above. Paths are hashed as written, so evening
    // out the names would change the key.
    AddCurve("InitialModule.startRotation", PARTICLE_FIELD(s.GetModules().initial.startRotation));
    AddGradient("InitialModule.startColor", PARTICLE_FIELD(s.GetModules().initial.startColor));
    // A plain float, not a flag: a value such as 0.3 is kept as it is instead of becoming on or
    // off.
    Add("InitialModule.randomizeRotationDirection", kFloat,
        PARTICLE_FIELD(s.GetModules().initial.randomizeRotationDirection));
    AddCurve("InitialModule.gravityModifier", PARTICLE_FIELD(s.GetModules().initial.gravityModifier));
}

// Takes 46 of the 48 places a table has: enabled at 0, the two rates at 1 to 4, five fields of
// eight bursts at 5 to 44 and the burst count at 45. One more field per burst would need 54.
EmissionModulePropertyBindings::EmissionModulePropertyBindings()
{
    Add("EmissionModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().emission.enabled));
    AddCurve("EmissionModule.rateOverTime", PARTICLE_FIELD(s.GetModules().emission.rateOverTime));
    AddCurve("EmissionModule.rateOverDistance", PARTICLE_FIELD(s.GetModules().emission.rateOverDistance));
    // One accessor per field serves all the bursts. A lambda converts to the plain function
    // pointer Field only if it captures nothing, so the burst number travels as the entry's arg.
    const struct
    {
        const char* field;
        Kind kind;
        Field access;
    } burstFields[] = {
        {"minCount", kUnsigned, PARTICLE_FIELD(s.GetModules().emission.m_Bursts[arg].minCount)},
        {"maxCount", kUnsigned, PARTICLE_FIELD(s.GetModules().emission.m_Bursts[arg].maxCount)},
        {"time", kFloat, PARTICLE_FIELD(s.GetModules().emission.m_Bursts[arg].time)},
        {"cycleCount", kUnsigned, PARTICLE_FIELD(s.GetModules().emission.m_Bursts[arg].cycleCount)},
        {"repeatInterval", kFloat, PARTICLE_FIELD(s.GetModules().emission.m_Bursts[arg].repeatInterval)},
    };
    // Can be reused for each path because an entry has its own 72 characters. The longest path,
    // the one ending in repeatInterval, is 52 characters, so none is cut short.
    char path[72];
    // Fields are the outer loop and bursts the inner one: minCount takes 5 to 12, maxCount 13 to
    // 20, and time starts at 21, so the time of burst 3 is index 24.
    for (const auto& field : burstFields)
        for (int burst = 0; burst < EmissionModule::kMaxBursts; ++burst)
        {
            std::snprintf(path, sizeof path, "EmissionModule.m_Bursts.Array.data[%d].%s", burst, field.field);
            Add(path, field.kind, field.access, burst);
        }
    // Must stay at the index AfterWrite tests for: 1 + 2 + 2 + 5 * 8 = 45. A setting added above
    // it, or another kMaxBursts, moves it, and the clamp would then miss the count.
    Add("EmissionModule.m_BurstCount", kSigned, PARTICLE_FIELD(s.GetModules().emission.m_BurstCount));
}

// Called with the new value already in the field, so the correction is made in place. Writes to
// other indices pass through unchanged.
void EmissionModulePropertyBindings::AfterWrite(ParticleSystem& system, int32_t index)
{
    if (index == 45)
    {
        int32_t& count = system.GetModules().emission.m_BurstCount;
        // Keeps a loop up to the count inside m_Bursts: an animated 9.7 is truncated to 9 and held
        // at 8, and -3 becomes 0.
        count = std::clamp(count, 0, int32_t(EmissionModule::kMaxBursts));
    }
}

// The path named curve comes ahead of y and z: enabled is 0, curve 1 and 2, y 3 and 4, z 5 and 6.
SizeModulePropertyBindings::SizeModulePropertyBindings()
{
    Add("SizeModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().size.enabled));
    AddCurve("SizeModule.curve", PARTICLE_FIELD(s.GetModules().size.curve));
    AddCurve("SizeModule.y", PARTICLE_FIELD(s.GetModules().size.y));
    AddCurve("SizeModule.z", PARTICLE_FIELD(s.GetModules().size.z));
}

SizeBySpeedModulePropertyBindings::SizeBySpeedModulePropertyBindings()
{
    Add("SizeBySpeedModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().sizeBySpeed.enabled));
    AddCurve("SizeBySpeedModule.curve", PARTICLE_FIELD(s.GetModules().sizeBySpeed.curve));
    AddCurve("SizeBySpeedModule.y", PARTICLE_FIELD(s.GetModules().sizeBySpeed.y));
    AddCurve("SizeBySpeedModule.z", PARTICLE_FIELD(s.GetModules().sizeBySpeed.z));
    // The x and y of range are separate floats, at 7 and 8, so either can be animated without the
    // other.
    Add("SizeBySpeedModule.range.x", kFloat, PARTICLE_FIELD(s.GetModules().sizeBySpeed.range.x));
    Add("SizeBySpeedModule.range.y", kFloat, PARTICLE_FIELD(s.GetModules().sizeBySpeed.range.y));
}

VelocityModulePropertyBindings::VelocityModulePropertyBindings()
{
    Add("VelocityModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().velocity.enabled));
    AddCurve("VelocityModule.x", PARTICLE_FIELD(s.GetModules().velocity.x));
    AddCurve("VelocityModule.y", PARTICLE_FIELD(s.GetModules().velocity.y));
    AddCurve("VelocityModule.z", PARTICLE_FIELD(s.GetModules().velocity.z));
}

ClampVelocityModulePropertyBindings::ClampVelocityModulePropertyBindings()
{
    Add("ClampVelocityModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().clampVelocity.enabled));
    AddCurve("ClampVelocityModule.x", PARTICLE_FIELD(s.GetModules().clampVelocity.x));
    AddCurve("ClampVelocityModule.y", PARTICLE_FIELD(s.GetModules().clampVelocity.y));
    AddCurve("ClampVelocityModule.z", PARTICLE_FIELD(s.GetModules().clampVelocity.z));
    AddCurve("ClampVelocityModule.magnitude", PARTICLE_FIELD(s.GetModules().clampVelocity.magnitude));
    // A single float behind four curves, so its index is 1 + 4 * 2 = 9.
    Add("ClampVelocityModule.dampen", kFloat, PARTICLE_FIELD(s.GetModules().clampVelocity.dampen));
}

ColorBySpeedModulePropertyBindings::ColorBySpeedModulePropertyBindings()
{
    Add("ColorBySpeedModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().colorBySpeed.enabled));
    // Eight floats, from gradient.minColor.r at 1 to gradient.maxColor.a at 8, so range starts at
    // 9.
    AddGradient("ColorBySpeedModule.gradient", PARTICLE_FIELD(s.GetModules().colorBySpeed.gradient));
    Add("ColorBySpeedModule.range.x", kFloat, PARTICLE_FIELD(s.GetModules().colorBySpeed.range.x));
    Add("ColorBySpeedModule.range.y", kFloat, PARTICLE_FIELD(s.GetModules().colorBySpeed.range.y));
}

// The gradient is reached through its two colours only, four channels each, which makes 9 settings
// with enabled.
ColorModulePropertyBindings::ColorModulePropertyBindings()
{
    Add("ColorModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().color.enabled));
    AddGradient("ColorModule.gradient", PARTICLE_FIELD(s.GetModules().color.gradient));
}

CustomDataModulePropertyBindings::CustomDataModulePropertyBindings()
{
    Add("CustomDataModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().customData.enabled));
    // Undoes the packing done in the loop below: an arg of kComponents gives vector[1][0]. This
    // lets one accessor without captures serve the whole two-dimensional array.
    const Field vector = PARTICLE_FIELD(
        s.GetModules().customData.vector[arg / CustomDataModule::kComponents][arg % CustomDataModule::kComponents]);
    char path[72];
    for (int stream = 0; stream < CustomDataModule::kStreams; ++stream)
        for (int component = 0; component < CustomDataModule::kComponents; ++component)
        {
            const int arg = stream * CustomDataModule::kComponents + component;
            std::snprintf(path, sizeof path, "CustomDataModule.vector%d_%d.scalar", stream, component);
            // AddCurve takes no arg, so the two halves of each curve are added by hand. Both use
            // the same accessor and arg; the kind picks which scalar is read or written.
            Add(path, kCurveScalar, vector, arg);
            std::snprintf(path, sizeof path, "CustomDataModule.vector%d_%d.minScalar", stream, component);
            Add(path, kCurveMinScalar, vector, arg);
        }
    // AddGradient takes no arg either, so each colour has an accessor with its number written in.
    AddGradient("CustomDataModule.color0", PARTICLE_FIELD(s.GetModules().customData.color[0]));
    AddGradient("CustomDataModule.color1", PARTICLE_FIELD(s.GetModules().customData.color[1]));
}

ExternalForcesModulePropertyBindings::ExternalForcesModulePropertyBindings()
{
    Add("ExternalForcesModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().externalForces.enabled));
    // Unlike a curve's scalar, this float has no fast form to rebuild after a write.
    Add("ExternalForcesModule.multiplier", kFloat, PARTICLE_FIELD(s.GetModules().externalForces.multiplier));
}

ForceModulePropertyBindings::ForceModulePropertyBindings()
{
    Add("ForceModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().force.enabled));
    AddCurve("ForceModule.x", PARTICLE_FIELD(s.GetModules().force.x));
    AddCurve("ForceModule.y", PARTICLE_FIELD(s.GetModules().force.y));
    AddCurve("ForceModule.z", PARTICLE_FIELD(s.GetModules().force.z));
    // Sits behind the three curves, at index 7, not next to the other flag.
    Add("ForceModule.randomizePerFrame", kFlag, PARTICLE_FIELD(s.GetModules().force.randomizePerFrame));
}

InheritVelocityModulePropertyBindings::InheritVelocityModulePropertyBindings()
{
    Add("InheritVelocityModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().inheritVelocity.enabled));
    // The m_ prefix is part of the path and so of the key.
    AddCurve("InheritVelocityModule.m_Curve", PARTICLE_FIELD(s.GetModules().inheritVelocity.m_Curve));
}

CollisionModulePropertyBindings::CollisionModulePropertyBindings()
{
    Add("CollisionModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().collision.enabled));
    AddCurve("CollisionModule.m_Dampen", PARTICLE_FIELD(s.GetModules().collision.m_Dampen));
    AddCurve("CollisionModule.m_Bounce", PARTICLE_FIELD(s.GetModules().collision.m_Bounce));
    AddCurve("CollisionModule.m_EnergyLossOnCollision",
             PARTICLE_FIELD(s.GetModules().collision.m_EnergyLossOnCollision));
    // The three curves above take 1 to 6, so the single values run from 7 to 11, with the flag
    // collidesWithDynamic at 9.
    Add("CollisionModule.minKillSpeed", kFloat, PARTICLE_FIELD(s.GetModules().collision.minKillSpeed));
    Add("CollisionModule.maxKillSpeed", kFloat, PARTICLE_FIELD(s.GetModules().collision.maxKillSpeed));
    Add("CollisionModule.collidesWithDynamic", kFlag, PARTICLE_FIELD(s.GetModules().collision.collidesWithDynamic));
    Add("CollisionModule.radiusScale", kFloat, PARTICLE_FIELD(s.GetModules().collision.radiusScale));
    Add("CollisionModule.colliderForce", kFloat, PARTICLE_FIELD(s.GetModules().collision.colliderForce));
}

LightsModulePropertyBindings::LightsModulePropertyBindings()
{
    Add("LightsModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().lights.enabled));
    Add("LightsModule.ratio", kFloat, PARTICLE_FIELD(s.GetModules().lights.ratio));
    Add("LightsModule.randomDistribution", kFlag, PARTICLE_FIELD(s.GetModules().lights.randomDistribution));
    Add("LightsModule.useParticleColor", kFlag, PARTICLE_FIELD(s.GetModules().lights.useParticleColor));
    Add("LightsModule.sizeAffectsRange", kFlag, PARTICLE_FIELD(s.GetModules().lights.sizeAffectsRange));
    Add("LightsModule.alphaAffectsIntensity", kFlag, PARTICLE_FIELD(s.GetModules().lights.alphaAffectsIntensity));
    // The six single settings come first, so this curve has 6 and 7 and intensityCurve 8 and 9.
    AddCurve("LightsModule.rangeCurve", PARTICLE_FIELD(s.GetModules().lights.rangeCurve));
    AddCurve("LightsModule.intensityCurve", PARTICLE_FIELD(s.GetModules().lights.intensityCurve));
}

// Holds 25 settings: enabled at 0, the strength curves at 1 to 6, four single values at 7 to 10
// and seven curves at 11 to 24.
NoiseModulePropertyBindings::NoiseModulePropertyBindings()
{
    Add("NoiseModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().noise.enabled));
    AddCurve("NoiseModule.strength", PARTICLE_FIELD(s.GetModules().noise.strength));
    AddCurve("NoiseModule.strengthY", PARTICLE_FIELD(s.GetModules().noise.strengthY));
    AddCurve("NoiseModule.strengthZ", PARTICLE_FIELD(s.GetModules().noise.strengthZ));
    Add("NoiseModule.frequency", kFloat, PARTICLE_FIELD(s.GetModules().noise.frequency));
    // On for any value but 0, while a kFlag has to leave ±0.001: 0.0005 turns damping on but would
    // leave enabled off.
    Add("NoiseModule.damping", kFlagNonZero, PARTICLE_FIELD(s.GetModules().noise.damping));
    Add("NoiseModule.octaveMultiplier", kFloat, PARTICLE_FIELD(s.GetModules().noise.octaveMultiplier));
    Add("NoiseModule.octaveScale", kFloat, PARTICLE_FIELD(s.GetModules().noise.octaveScale));
    AddCurve("NoiseModule.scrollSpeed", PARTICLE_FIELD(s.GetModules().noise.scrollSpeed));
    AddCurve("NoiseModule.remap", PARTICLE_FIELD(s.GetModules().noise.remap));
    AddCurve("NoiseModule.remapY", PARTICLE_FIELD(s.GetModules().noise.remapY));
    AddCurve("NoiseModule.remapZ", PARTICLE_FIELD(s.GetModules().noise.remapZ));
    AddCurve("NoiseModule.positionAmount", PARTICLE_FIELD(s.GetModules().noise.positionAmount));
    AddCurve("NoiseModule.rotationAmount", PARTICLE_FIELD(s.GetModules().noise.rotationAmount));
    AddCurve("NoiseModule.sizeAmount", PARTICLE_FIELD(s.GetModules().noise.sizeAmount));
}

RotationBySpeedModulePropertyBindings::RotationBySpeedModulePropertyBindings()
{
    Add("RotationBySpeedModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().rotationBySpeed.enabled));
    AddCurve("RotationBySpeedModule.x", PARTICLE_FIELD(s.GetModules().rotationBySpeed.x));
    AddCurve("RotationBySpeedModule.y", PARTICLE_FIELD(s.GetModules().rotationBySpeed.y));
    // The third curve is named curve, not z, and comes last here, whereas the size tables put
    // theirs first.
    AddCurve("RotationBySpeedModule.curve", PARTICLE_FIELD(s.GetModules().rotationBySpeed.curve));
    Add("RotationBySpeedModule.range.x", kFloat, PARTICLE_FIELD(s.GetModules().rotationBySpeed.range.x));
    Add("RotationBySpeedModule.range.y", kFloat, PARTICLE_FIELD(s.GetModules().rotationBySpeed.range.y));
}

// Same order as the by-speed table but without a range, so it ends at index 6.
RotationModulePropertyBindings::RotationModulePropertyBindings()
{
    Add("RotationModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().rotation.enabled));
    AddCurve("RotationModule.x", PARTICLE_FIELD(s.GetModules().rotation.x));
    AddCurve("RotationModule.y", PARTICLE_FIELD(s.GetModules().rotation.y));
    AddCurve("RotationModule.curve", PARTICLE_FIELD(s.GetModules().rotation.curve));
}
