#include "Runtime/Particles/Bindings/ParticleModuleTables.h"

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <algorithm>
#include <cstdio>

// Where a setting lives in a system; arg is the entry's own argument (a burst number).
#define PARTICLE_FIELD(expression) [](ParticleSystem& s, int arg) -> void* { (void)arg; return &(expression); }

InitialModulePropertyBindings::InitialModulePropertyBindings()
{
    Add("looping", kFlag, PARTICLE_FIELD(s.GetSettings().looping));
    Add("simulationSpeed", kFloat, PARTICLE_FIELD(s.GetSettings().simulationSpeed));
    Add("startDelay", kCurveScalar, PARTICLE_FIELD(s.GetSettings().startDelay));
    AddCurve("InitialModule.startLifetime", PARTICLE_FIELD(s.GetModules().initial.startLifetime));
    AddCurve("InitialModule.startSpeed", PARTICLE_FIELD(s.GetModules().initial.startSpeed));
    AddCurve("InitialModule.startSize", PARTICLE_FIELD(s.GetModules().initial.startSize));
    AddCurve("InitialModule.startSizeY", PARTICLE_FIELD(s.GetModules().initial.startSizeY));
    AddCurve("InitialModule.startSizeZ", PARTICLE_FIELD(s.GetModules().initial.startSizeZ));
    AddCurve("InitialModule.startRotationX", PARTICLE_FIELD(s.GetModules().initial.startRotationX));
    AddCurve("InitialModule.startRotationY", PARTICLE_FIELD(s.GetModules().initial.startRotationY));
    AddCurve("InitialModule.startRotation", PARTICLE_FIELD(s.GetModules().initial.startRotation));
    AddGradient("InitialModule.startColor", PARTICLE_FIELD(s.GetModules().initial.startColor));
    Add("InitialModule.randomizeRotationDirection", kFloat,
        PARTICLE_FIELD(s.GetModules().initial.randomizeRotationDirection));
    AddCurve("InitialModule.gravityModifier", PARTICLE_FIELD(s.GetModules().initial.gravityModifier));
}

EmissionModulePropertyBindings::EmissionModulePropertyBindings()
{
    Add("EmissionModule.enabled", kFlag, PARTICLE_FIELD(s.GetModules().emission.enabled));
    AddCurve("EmissionModule.rateOverTime", PARTICLE_FIELD(s.GetModules().emission.rateOverTime));
    AddCurve("EmissionModule.rateOverDistance", PARTICLE_FIELD(s.GetModules().emission.rateOverDistance));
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
    char path[72];
    for (const auto& field : burstFields)
        for (int burst = 0; burst < EmissionModule::kMaxBursts; ++burst)
        {
            std::snprintf(path, sizeof path, "EmissionModule.m_Bursts.Array.data[%d].%s", burst, field.field);
            Add(path, field.kind, field.access, burst);
        }
    Add("EmissionModule.m_BurstCount", kSigned, PARTICLE_FIELD(s.GetModules().emission.m_BurstCount));
}

void EmissionModulePropertyBindings::AfterWrite(ParticleSystem& system, int32_t index)
{
    if (index == 45)
    {
        int32_t& count = system.GetModules().emission.m_BurstCount;
        count = std::clamp(count, 0, int32_t(EmissionModule::kMaxBursts));
    }
}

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
