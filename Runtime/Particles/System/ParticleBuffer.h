#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/DynamicBitset.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/System/ParticleTrailPointBuffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Three float arrays of one vector quantity, so modules can load four particles of one component at once.
struct ParticleVectorArrays
{
    explicit ParticleVectorArrays(MemLabelIdentifier label) : x(label), y(label), z(label) {}
    dynamic_array<float> x, y, z;
};

struct ParticleCustomDataArrays
{
    explicit ParticleCustomDataArrays(MemLabelIdentifier label) : x(label), y(label), z(label), w(label) {}
    dynamic_array<float> x, y, z, w;
};

// A collision of the update, in world space; scripts receive the runs of one body together.
struct ParticleCollisionRecord
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    // The collider's rigid body, else the collider itself.
    int32_t bodyInstanceID;
};
// Orders records by body, so each body's run is delivered once.
void SortCollisionEvents(ParticleCollisionRecord* first, ParticleCollisionRecord* last);

// What modules and the trail geometry read of one particle: 30 four-byte words.
struct ParticleRecord
{
    float position[3];
    float velocity[3];
    float moduleVelocity[3];
    float inheritedVelocity[3];
    float rotationAxis[3];
    float rotation[3];
    float angularVelocity[3];
    float birthSize[3];
    uint32_t color;
    uint32_t particleSeed;
    float remainingLifetime;
    float startLifetime;
    float subEmitterAccumulator[2];
};
static_assert(sizeof(ParticleRecord) == 30 * 4);

// The next float above 100: ageing stops there, and anything above 100 is dead.
constexpr uint32_t kParticleDeadAgeBits = 0x42C80001u;
float ParticleDeadAgePercent();
inline bool IsParticleAlive(float agePercent)
{
    return agePercent <= 100.0f;
}

// The live particles of one system as a structure of arrays. Every present per-particle array has the
// particle count as size and the capacity of the others, kept a multiple of four so vector loops need no
// tail. Optional arrays exist only while a flag asks for them. Shared with render jobs by a count.
class ParticleBuffer
{
public:
    static constexpr int kMaxSubEmitterAccumulators = 2;

    ParticleBuffer();
    ~ParticleBuffer();
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    size_t GetParticleCount() const { return position.x.size(); }
    size_t GetCapacity() const { return position.x.capacity(); }

    // Grows every present array to at least capacity (rounded up to four); never shrinks.
    bool Reserve(size_t capacity);
    // Every present array gets count entries; new entries are not initialised.
    bool Resize(size_t count);
    // Every present attribute of particle from onto to.
    void CopyParticle(size_t to, size_t from);
    // The last particle takes index's place.
    void RemoveParticle(size_t index);
    // No particles, trigger lists empty and the inside bits clear.
    void Clear();
    void CopyToRecords(ParticleRecord* records, size_t first, size_t count) const;

    // Switching an optional attribute on fills it for the particles already there; off releases it.
    bool SetHasRotationAxis(bool on);
    bool SetHasAngularVelocity(bool on);
    bool SetHasScaledSize(bool on);
    bool SetHas3DRotation(bool on);
    bool SetHas3DSize(bool on);
    bool SetHasInheritedVelocity(bool on);
    bool SetHasNoiseSum(bool on);
    bool SetHasNoiseImpulse(bool on);
    bool SetHasLightBits(bool on);
    bool SetHasTrailHistory(bool on);
    bool SetHasCustomData(int stream, bool on);
    void SetRecordsCollisionEvents(bool on);
    bool SetHasTriggerInsideBits(bool on);
    bool SetSubEmitterAccumulatorCount(int count);

    bool HasRotationAxis() const { return m_HasRotationAxis; }
    bool HasAngularVelocity() const { return m_HasAngularVelocity; }
    bool HasScaledSize() const { return m_HasScaledSize; }
    bool Has3DRotation() const { return m_Has3DRotation; }
    bool Has3DSize() const { return m_Has3DSize; }
    bool HasInheritedVelocity() const { return m_HasInheritedVelocity; }
    bool HasNoiseSum() const { return m_HasNoiseSum; }
    bool HasNoiseImpulse() const { return m_HasNoiseImpulse; }
    bool HasLightBits() const { return m_HasLightBits; }
    bool HasTrailHistory() const { return m_HasTrailHistory; }
    bool HasCustomData(int stream) const { return m_HasCustomData[stream]; }
    bool RecordsCollisionEvents() const { return m_RecordsCollisionEvents; }
    bool HasTriggerInsideBits() const { return m_HasTriggerInsideBits; }
    int GetSubEmitterAccumulatorCount() const { return m_SubEmitterAccumulatorCount; }

    // A holder (the system, a render job) takes one count; the release that gives 0 returns true and
    // the caller then destroys what the count guards.
    void AddShare() { m_ShareCount.fetch_add(1, std::memory_order_seq_cst); }
    bool ReleaseShare() { return m_ShareCount.fetch_sub(1, std::memory_order_seq_cst) == 1; }
    int32_t GetShareCount() const { return m_ShareCount.load(std::memory_order_seq_cst); }
    MemLabelIdentifier GetMemoryLabel() const { return position.x.get_memory_label(); }

    ParticleVectorArrays position;
    ParticleVectorArrays velocity;
    ParticleVectorArrays moduleVelocity;
    ParticleVectorArrays inheritedVelocity;
    ParticleVectorArrays rotationAxis;
    ParticleVectorArrays rotation;
    ParticleVectorArrays angularVelocity;
    ParticleVectorArrays birthSize;
    ParticleVectorArrays scaledSize;
    dynamic_array<ColorRGBA8> color;
    dynamic_array<uint32_t> particleSeed;
    dynamic_array<float> agePercent;
    dynamic_array<float> invStartLifetime;
    ParticleVectorArrays noiseSum;
    ParticleVectorArrays noiseImpulse;
    dynamic_array<float> subEmitterAccumulator[kMaxSubEmitterAccumulators];
    dynamic_bitset lightBits;
    dynamic_bitset triggerInsideBits;
    ParticleTrailPointBuffer trailHistory;
    ParticleCustomDataArrays customData[2];
    dynamic_array<ParticleCollisionRecord> collisionEvents;
    dynamic_array<uint32_t> triggerInside, triggerOutside, triggerEnter, triggerExit;

private:
    // Calls f on every present per-particle array of 32-bit elements.
    template <class F>
    void ForEachArray(F&& f);
    // The array joins with the current capacity and count, every entry value.
    bool AddArray(dynamic_array<float>& array, float value);
    bool AddVector(ParticleVectorArrays& v, float x, float y, float z);
    bool CopyInto(dynamic_array<float>& to, const dynamic_array<float>& from);

    bool m_HasRotationAxis = false;
    bool m_HasAngularVelocity = false;
    bool m_HasScaledSize = false;
    bool m_Has3DRotation = false;
    bool m_Has3DSize = false;
    bool m_HasInheritedVelocity = false;
    bool m_HasNoiseSum = false;
    bool m_HasNoiseImpulse = false;
    bool m_HasLightBits = false;
    bool m_HasTrailHistory = false;
    bool m_HasCustomData[2] = {false, false};
    bool m_RecordsCollisionEvents = false;
    bool m_HasTriggerInsideBits = false;
    int32_t m_SubEmitterAccumulatorCount = 0;
    std::atomic<int32_t> m_ShareCount{1};
};
