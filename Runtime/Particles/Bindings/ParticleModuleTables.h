/*
 * Declares one table class per particle module. Each constructor fills the list held by the shared
 * base class, which then registers, reads and writes the settings, so the classes add no state of
 * their own. The base destructors are protected and not virtual: tables are held by value, as
 * ParticleSystemPropertyBinding does, and cannot be deleted through a base pointer.
 */
#pragma once

#include "Runtime/Particles/Bindings/ParticleModulePropertyBindings.h"

// The animation tables of the modules, one class each, their settings in index order.

// The three main settings by their bare names, then the initial module's.
class InitialModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    InitialModulePropertyBindings();
};

// The one table that corrects a value after it is written; the others keep the base class's
// AfterWrite.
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

class ClampVelocityModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    ClampVelocityModulePropertyBindings();
};

class ColorBySpeedModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    ColorBySpeedModulePropertyBindings();
};

class ColorModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    ColorModulePropertyBindings();
};

// Most of its paths are made in loops, so their number follows the module's stream and component
// constants.
class CustomDataModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    CustomDataModulePropertyBindings();
};

class ExternalForcesModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    ExternalForcesModulePropertyBindings();
};

class ForceModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    ForceModulePropertyBindings();
};

class InheritVelocityModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    InheritVelocityModulePropertyBindings();
};

class CollisionModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    CollisionModulePropertyBindings();
};

class LightsModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    LightsModulePropertyBindings();
};

class NoiseModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    NoiseModulePropertyBindings();
};

class RotationBySpeedModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    RotationBySpeedModulePropertyBindings();
};

// A further table needs more than a class here: it must also be a member of
// ParticleSystemPropertyBinding and stand in the constructor's tables array, or its settings are
// never registered.
class RotationModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    RotationModulePropertyBindings();
};
