/*
 * Holds the friction, restitution and combine modes of one surface as plain values: each setter
 * stores its argument as given and each getter reads it straight back. Both combine modes start as
 * average until a setter changes them.
 */
#pragma once

#include "Platform/PhysicsKit/PxKitTypes.h"

// Stands in for the physics kit's surface material.
namespace physx
{
struct PxCombineMode
{
    enum Enum : PxI32
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
    };
};

class PxMaterial
{
public:
    void setDynamicFriction(PxReal value) { m_DynamicFriction = value; }
    PxReal getDynamicFriction() const { return m_DynamicFriction; }
    void setStaticFriction(PxReal value) { m_StaticFriction = value; }
    PxReal getStaticFriction() const { return m_StaticFriction; }
    void setRestitution(PxReal value) { m_Restitution = value; }
    PxReal getRestitution() const { return m_Restitution; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) { m_FrictionCombine = mode; }
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) { m_RestitutionCombine = mode; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }
    // Frees the material's number for a later one.
    void release();

    // Null until the material's user sets it; none of the inline methods touch it.
    void* userData = nullptr;

    // Takes static friction before dynamic, the reverse of the order in which the members are
    // declared and initialised, so swapped arguments compile unnoticed.
    PxMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
        : m_DynamicFriction(dynamicFriction), m_StaticFriction(staticFriction), m_Restitution(restitution)
    {
    }

private:
    PxReal m_DynamicFriction;
    PxReal m_StaticFriction;
    PxReal m_Restitution;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
};
} // namespace physx
