#pragma once

#include "Runtime/Particles/Bindings/ParticleModulePropertyBindings.h"

// The animation tables of the modules, one class each, their settings in index order.

// The three main settings by their bare names, then the initial module's.
class InitialModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    InitialModulePropertyBindings();
};

class EmissionModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    EmissionModulePropertyBindings();

private:
    // The burst count indexes the module's eight entries.
    void AfterWrite(ParticleSystem& system, int32_t index) override;
};

class SizeModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    SizeModulePropertyBindings();
};

class SizeBySpeedModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    SizeBySpeedModulePropertyBindings();
};

class VelocityModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    VelocityModulePropertyBindings();
};
