#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Modules/ParticleCollisionRecords.h"
#include "Runtime/Core/Utilities/BitField.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ModuleObjectReference.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class IRaycast;
class ParticleBuffer;
class ParticleCollisionCache;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;
struct ParticleUpdateContext;

enum CollisionType : int32_t
{
    kPlaneCollision = 0,
    kWorldCollision = 1,
};

enum CollisionMode : int32_t
{
    kCollision3D = 0,
    kCollision2D = 1,
};

enum CollisionQuality : int32_t
{
    kCollisionQualityHigh = 0,
    kCollisionQualityMedium = 1,
    kCollisionQualityLow = 2,
};

// A plane n . p + d = 0 and the transform that gave it.
struct CollisionPlane
{
    Vector3f normal;
    float distance;
    int32_t instanceID;
};

class CollisionModule;

// The settings of one collision step, read by the plane test, the world search and the response.
struct WorldCollisionQuery
{
    const MinMaxCurve* bounce;
    const MinMaxCurve* energyLoss;
    const MinMaxCurve* dampen;
    float minKillSpeedSquared;
    float maxKillSpeedSquared;
    float halfRadiusScale;
    // Medium and Low quality of the world collision only.
    ParticleCollisionCache* cache;
    IRaycast* raycast;
    // No 2D physics is built; the slot stays null.
    void* physics2D;
    int64_t budget;
    size_t windowStart;
    float voxelSize;
    bool world;
    CollisionQueryFilter filter;
};

// Makes particles bounce off up to six planes or off the world's colliders, lose speed and life, die by
// speed limits, fire the collision sub-emitters and record the events scripts receive.
class CollisionModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("CollisionModule")
    typedef ModuleObjectReference<kTransformReferenceType> PlaneReference;
    static constexpr int kPlaneCount = 6;

    CollisionModule();
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;

    // Every setting back to its default; the planes and the generator stay.
    void Reset();
    void Validate();
    void ResetSeed(uint32_t randomSeed) { collisionRandom.Seed(randomSeed); }

    // Main thread, before the step: the cache when the settings first need one, and the live planes in
    // world space.
    void PreparePlanes(ParticleUpdateContext& context);
    // In the step, before integration: the planes into the simulation space.
    void PlanesToSimulationSpace(ParticleUpdateContext& context) const;
    static void ReleasePlanes(ParticleUpdateContext& context);
    // In the step, after particles moved: collides particles [first, count).
    void Update(ParticleUpdateContext& context, ParticleBuffer& buffer, size_t first, float dt);

    // The steps of Update, open to tests.
    WorldCollisionQuery MakeQuery(const ParticleUpdateContext& context, size_t first, size_t count) const;
    static void FindPlaneCandidates(const ParticleUpdateContext& context, const WorldCollisionQuery& query,
                                    const ParticleBuffer& buffer, size_t first,
                                    dynamic_array<CollisionCandidate>& candidates);
    void ApplyResponse(ParticleUpdateContext& context, const WorldCollisionQuery& query, ParticleBuffer& buffer,
                       const dynamic_array<CollisionCandidate>& candidates, float dt);
    static void QueryWorld(dynamic_array<CollisionCandidate>& candidates, ParticleUpdateContext& context,
                           const WorldCollisionQuery& query, ParticleBuffer& buffer, size_t first, float dt);
    static void LookupCache(dynamic_array<CollisionCandidate>& candidates, const ParticleUpdateContext& context,
                            const ParticleBuffer& buffer, const WorldCollisionQuery& query, size_t from, size_t to,
                            float dt);

    const ParticleCollisionCache* GetCache() const { return cache; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t type;
    int32_t collisionMode;
    float colliderForce;
    bool multiplyColliderForceByCollisionAngle;
    bool multiplyColliderForceByParticleSpeed;
    bool multiplyColliderForceByParticleSize;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed;
    float maxKillSpeed;
    float radiusScale;
    bool collidesWithDynamic;
    bool interiorCollisions;
    int32_t maxCollisionShapes;
    BitField collidesWith;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;
    PlaneReference planes[kPlaneCount];
    XorShiftRandom4 collisionRandom;

private:
    template <class TransferFunction>
    void ConvertOlderVersions(TransferFunction& transfer);

    ParticleCollisionCache* cache = nullptr;
};

template <class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TransferBase(transfer);
    TRANSFER(type);
    TRANSFER(collisionMode);
    TRANSFER(colliderForce);
    TRANSFER(multiplyColliderForceByParticleSize);
    TRANSFER(multiplyColliderForceByParticleSpeed);
    TRANSFER(multiplyColliderForceByCollisionAngle);
    transfer.Align();
    const char* const planeNames[kPlaneCount] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    for (int i = 0; i < kPlaneCount; ++i)
        transfer.Transfer(planes[i], planeNames[i]);
    TRANSFER(m_Dampen);
    TRANSFER(m_Bounce);
    TRANSFER(m_EnergyLossOnCollision);
    TRANSFER(minKillSpeed);
    TRANSFER(maxKillSpeed);
    TRANSFER(radiusScale);
    TRANSFER(collidesWith);
    TRANSFER(maxCollisionShapes);
    TRANSFER(quality);
    TRANSFER(voxelSize);
    TRANSFER(collisionMessages);
    TRANSFER(collidesWithDynamic);
    TRANSFER(interiorCollisions);
    transfer.Align();
    if (transfer.IsTypeTreeReading())
        ConvertOlderVersions(transfer);
}

// Version 1 kept the three factors as plain numbers; version 2 and older measured the world radius in
// other units.
template <class TransferFunction>
void CollisionModule::ConvertOlderVersions(TransferFunction& transfer)
{
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        MinMaxCurve* curves[3] = {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision};
        const char* names[3] = {"dampen", "bounce", "energyLossOnCollision"};
        for (int i = 0; i < 3; ++i)
        {
            float value = 0.0f;
            transfer.Transfer(value, names[i]);
            if (transfer.DidReadLastField())
                curves[i]->SetScalar(value);
        }
    }
    if (transfer.IsVersionSmallerOrEqual(2) && type == kWorldCollision && collisionMode == kCollision3D)
        radiusScale = 0.01f;
}
