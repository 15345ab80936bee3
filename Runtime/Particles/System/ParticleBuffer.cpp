/*
 * Keeps particles as parallel arrays with one element per particle, some of them optional and
 * present only while their flag is set. ForEachArray turns the flags into the set of plain arrays
 * in use; Reserve, Resize and CopyParticle run through it and treat the bit sets and trail history
 * separately. The SetHas methods add or free optional arrays, and when adding they set the flag
 * only after the arrays have been filled to the current count, so a failed allocation leaves the
 * feature off. CopyToRecords gathers the arrays back into one record per particle.
 */
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <algorithm>
#include <cstring>

// Brings the events of one body next to each other. std::sort is not stable, so events with equal
// ids end up in no set order.
void SortCollisionEvents(ParticleCollisionRecord* first, ParticleCollisionRecord* last)
{
    std::sort(first, last, [](const ParticleCollisionRecord& a, const ParticleCollisionRecord& b) {
        return a.bodyInstanceID < b.bodyInstanceID;
    });
}

float ParticleDeadAgePercent()
{
    float value;
    std::memcpy(&value, &kParticleDeadAgeBits, sizeof(value));
    return value;
}

namespace
{
constexpr MemLabelIdentifier kParticleArrayLabel = kMemDynamicArray;

// Adds 3 and clears the two low bits: 5 becomes 8, while 0 and 8 stay as they are.
size_t RoundUpToFour(size_t n)
{
    return (n + 3) & ~size_t(3);
}
} // namespace

ParticleBuffer::ParticleBuffer()
    : position(kParticleArrayLabel), velocity(kParticleArrayLabel), moduleVelocity(kParticleArrayLabel),
      inheritedVelocity(kParticleArrayLabel), rotationAxis(kParticleArrayLabel), rotation(kParticleArrayLabel),
      angularVelocity(kParticleArrayLabel), birthSize(kParticleArrayLabel), scaledSize(kParticleArrayLabel),
      color(kParticleArrayLabel), particleSeed(kParticleArrayLabel), agePercent(kParticleArrayLabel),
      invStartLifetime(kParticleArrayLabel), noiseSum(kParticleArrayLabel), noiseImpulse(kParticleArrayLabel),
      subEmitterAccumulator{dynamic_array<float>(kParticleArrayLabel), dynamic_array<float>(kParticleArrayLabel)},
      lightBits(kParticleArrayLabel), triggerInsideBits(kParticleArrayLabel), trailHistory(kParticleArrayLabel),
      customData{ParticleCustomDataArrays(kParticleArrayLabel), ParticleCustomDataArrays(kParticleArrayLabel)},
      collisionEvents(kParticleArrayLabel), triggerInside(kParticleArrayLabel), triggerOutside(kParticleArrayLabel),
      triggerEnter(kParticleArrayLabel), triggerExit(kParticleArrayLabel)
{
}

ParticleBuffer::~ParticleBuffer() = default;

// Decides which plain arrays hold data under the current flags: flat rotation keeps only z,
// uniform size only x. A per-particle array left out here would be neither resized nor copied and
// would drift from the particle count. The bit sets, trail history and event lists are not
// visited.
template <class F>
void ParticleBuffer::ForEachArray(F&& f)
{
    const auto vector = [&f](ParticleVectorArrays& v) {
        f(v.x);
        f(v.y);
        f(v.z);
    };
    vector(position);
    vector(velocity);
    vector(moduleVelocity);
    if (m_HasInheritedVelocity)
        vector(inheritedVelocity);
    if (m_HasRotationAxis)
        vector(rotationAxis);
    if (m_Has3DRotation)
        vector(rotation);
    else
        f(rotation.z);
    if (m_HasAngularVelocity)
    {
        if (m_Has3DRotation)
            vector(angularVelocity);
        else
            f(angularVelocity.z);
    }
    if (m_Has3DSize)
        vector(birthSize);
    else
        f(birthSize.x);
    if (m_HasScaledSize)
    {
        if (m_Has3DSize)
            vector(scaledSize);
        else
            f(scaledSize.x);
    }
    f(color);
    f(particleSeed);
    f(agePercent);
    f(invStartLifetime);
    if (m_HasNoiseSum)
        vector(noiseSum);
    if (m_HasNoiseImpulse)
        vector(noiseImpulse);
    for (int i = 0; i < m_SubEmitterAccumulatorCount; ++i)
        f(subEmitterAccumulator[i]);
    for (int s = 0; s < 2; ++s)
    {
        if (m_HasCustomData[s])
        {
            f(customData[s].x);
            f(customData[s].y);
            f(customData[s].z);
            f(customData[s].w);
        }
    }
}

// Does not shrink. The reserve calls stand to the left of ok, so each array is still tried after
// another has failed, and one failure makes the result false.
bool ParticleBuffer::Reserve(size_t capacity)
{
    const size_t rounded = RoundUpToFour(capacity);
    if (rounded <= GetCapacity())
        return true;
    bool ok = true;
    ForEachArray([&](auto& array) { ok = array.reserve(rounded) && ok; });
    if (m_HasLightBits)
        ok = lightBits.reserve(rounded) && ok;
    if (m_HasTriggerInsideBits)
        ok = triggerInsideBits.reserve(rounded) && ok;
    if (m_HasTrailHistory)
        ok = trailHistory.Resize(rounded, -1) && ok;
    return ok;
}

// Elements gained by growth hold no defined values in the plain arrays, so the caller has to write
// them. From a capacity of 8, a count of 9 reserves 16 and a count of 40 reserves 40. If that
// reserve fails, no size has changed yet.
bool ParticleBuffer::Resize(size_t count)
{
    // Growth keeps one capacity for all arrays, so a growing step reserves first.
    if (count > GetCapacity() && !Reserve(count > 2 * GetCapacity() ? count : 2 * GetCapacity()))
        return false;
    ForEachArray([&](auto& array) { array.resize_uninitialized(count); });
    bool ok = true;
    if (m_HasLightBits)
        ok = lightBits.resize(count) && ok;
    if (m_HasTriggerInsideBits)
        ok = triggerInsideBits.resize(count) && ok;
    if (m_HasTrailHistory)
        ok = trailHistory.SetParticleCount(count) && ok;
    return ok;
}

// Overwrites one particle with another and leaves the count alone. Per-particle data missed here
// would still belong to the particle that was at the target index before.
void ParticleBuffer::CopyParticle(size_t to, size_t from)
{
    if (to == from)
        return;
    ForEachArray([&](auto& array) { array[to] = array[from]; });
    if (m_HasLightBits)
        lightBits.set(to, lightBits.test(from));
    if (m_HasTriggerInsideBits)
        triggerInsideBits.set(to, triggerInsideBits.test(from));
    if (m_HasTrailHistory)
        trailHistory.CopyTrailHistory(to, from);
}

// Fills the gap with the last particle instead of shifting the rest, so order is not kept:
// removing index 1 of 5 moves particle 4 there. A loop that counts upwards has to look at the same
// index again. The buffer must not be empty, as the count less one would wrap around.
void ParticleBuffer::RemoveParticle(size_t index)
{
    const size_t last = GetParticleCount() - 1;
    CopyParticle(index, last);
    Resize(last);
}

// The trigger lists do not follow the particle count, so they need their own clear. The flags
// stay, and the same optional arrays serve the next particles.
void ParticleBuffer::Clear()
{
    Resize(0);
    triggerInside.clear();
    triggerOutside.clear();
    triggerEnter.clear();
    triggerExit.clear();
    triggerInsideBits.reset_all();
}

// Gives an array the buffer's capacity and one value per particle. Emptying it first makes the
// value reach every element, even if the array held data before.
bool ParticleBuffer::AddArray(dynamic_array<float>& array, float value)
{
    if (!array.reserve(GetCapacity()))
        return false;
    array.resize_uninitialized(0);
    return array.resize_initialized(GetParticleCount(), value);
}

bool ParticleBuffer::AddVector(ParticleVectorArrays& v, float x, float y, float z)
{
    return AddArray(v.x, x) && AddArray(v.y, y) && AddArray(v.z, z);
}

bool ParticleBuffer::CopyInto(dynamic_array<float>& to, const dynamic_array<float>& from)
{
    if (!to.reserve(GetCapacity()))
        return false;
    to.resize_uninitialized(from.size());
    // An empty array may have no storage, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!from.empty())
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
    return true;
}

namespace
{
void FreeVector(ParticleVectorArrays& v)
{
    v.x.clear_dealloc();
    v.y.clear_dealloc();
    v.z.clear_dealloc();
}
} // namespace

bool ParticleBuffer::SetHasRotationAxis(bool on)
{
    if (on == m_HasRotationAxis)
        return true;
    if (!on)
    {
        FreeVector(rotationAxis);
        m_HasRotationAxis = false;
        return true;
    }
    // Starts with the same axis that CopyToRecords reports when the arrays are missing, so
    // switching them on does not alter the records.
    if (!AddVector(rotationAxis, 0.0f, 1.0f, 0.0f))
        return false;
    m_HasRotationAxis = true;
    return true;
}

bool ParticleBuffer::SetHasAngularVelocity(bool on)
{
    if (on == m_HasAngularVelocity)
        return true;
    if (!on)
    {
        FreeVector(angularVelocity);
        m_HasAngularVelocity = false;
        return true;
    }
    const bool ok = m_Has3DRotation ? AddVector(angularVelocity, 0.0f, 0.0f, 0.0f) : AddArray(angularVelocity.z, 0.0f);
    if (!ok)
        return false;
    m_HasAngularVelocity = true;
    return true;
}

bool ParticleBuffer::SetHasScaledSize(bool on)
{
    if (on == m_HasScaledSize)
        return true;
    if (!on)
    {
        FreeVector(scaledSize);
        m_HasScaledSize = false;
        return true;
    }
    // Scaled sizes start at 0, not at the birth size, and the stream writer prefers them once they
    // exist, so they have to be filled before streams are evaluated.
    const bool ok = m_Has3DSize ? AddVector(scaledSize, 0.0f, 0.0f, 0.0f) : AddArray(scaledSize.x, 0.0f);
    if (!ok)
        return false;
    m_HasScaledSize = true;
    return true;
}

bool ParticleBuffer::SetHas3DRotation(bool on)
{
    if (on == m_Has3DRotation)
        return true;
    if (!on)
    {
        // z holds the 2-D angle and stays.
        rotation.x.clear_dealloc();
        rotation.y.clear_dealloc();
        angularVelocity.x.clear_dealloc();
        angularVelocity.y.clear_dealloc();
        m_Has3DRotation = false;
        return true;
    }
    if (!AddArray(rotation.x, 0.0f) || !AddArray(rotation.y, 0.0f))
        return false;
    // Angular velocity restarts at 0 on all three axes, z included, while the angle in rotation.z
    // is kept.
    if (m_HasAngularVelocity && !AddVector(angularVelocity, 0.0f, 0.0f, 0.0f))
        return false;
    m_Has3DRotation = true;
    return true;
}

bool ParticleBuffer::SetHas3DSize(bool on)
{
    if (on == m_Has3DSize)
        return true;
    if (!on)
    {
        birthSize.y.clear_dealloc();
        birthSize.z.clear_dealloc();
        scaledSize.y.clear_dealloc();
        scaledSize.z.clear_dealloc();
        m_Has3DSize = false;
        return true;
    }
    // Copying x into y and z turns a uniform size of 2 into (2, 2, 2), so the particle keeps its
    // size. Switching back keeps only x, and differing y and z values are lost.
    if (!CopyInto(birthSize.y, birthSize.x) || !CopyInto(birthSize.z, birthSize.x))
        return false;
    if (m_HasScaledSize && (!CopyInto(scaledSize.y, scaledSize.x) || !CopyInto(scaledSize.z, scaledSize.x)))
        return false;
    m_Has3DSize = true;
    return true;
}

// The three switches generated from this differ only in flag and arrays. Values are freed when
// switching off, so switching on again starts from zeros.
#define PARTICLE_VECTOR_SWITCH(Name, flag, arrays)                                                             \
    bool ParticleBuffer::Name(bool on)                                                                         \
    {                                                                                                          \
        if (on == flag)                                                                                        \
            return true;                                                                                       \
        if (!on)                                                                                               \
        {                                                                                                      \
            FreeVector(arrays);                                                                                \
            flag = false;                                                                                      \
            return true;                                                                                       \
        }                                                                                                      \
        if (!AddVector(arrays, 0.0f, 0.0f, 0.0f))                                                              \
            return false;                                                                                      \
        flag = true;                                                                                           \
        return true;                                                                                           \
    }

PARTICLE_VECTOR_SWITCH(SetHasInheritedVelocity, m_HasInheritedVelocity, inheritedVelocity)
PARTICLE_VECTOR_SWITCH(SetHasNoiseSum, m_HasNoiseSum, noiseSum)
PARTICLE_VECTOR_SWITCH(SetHasNoiseImpulse, m_HasNoiseImpulse, noiseImpulse)

#undef PARTICLE_VECTOR_SWITCH

bool ParticleBuffer::SetHasLightBits(bool on)
{
    if (on == m_HasLightBits)
        return true;
    // Freed in both directions: when switching on, storage left by a failed attempt goes before
    // the bits are sized for the current particles.
    lightBits.free();
    if (on && (!lightBits.reserve(GetCapacity()) || !lightBits.resize(GetParticleCount())))
        return false;
    m_HasLightBits = on;
    return true;
}

bool ParticleBuffer::SetHasTriggerInsideBits(bool on)
{
    if (on == m_HasTriggerInsideBits)
        return true;
    triggerInsideBits.free();
    if (on && (!triggerInsideBits.reserve(GetCapacity()) || !triggerInsideBits.resize(GetParticleCount())))
        return false;
    m_HasTriggerInsideBits = on;
    return true;
}

bool ParticleBuffer::SetHasTrailHistory(bool on)
{
    if (on == m_HasTrailHistory)
        return true;
    trailHistory.Release();
    // Capacity comes first, then the count. If either step fails, the history is released again,
    // so no half-sized one stays behind a flag that is still off.
    if (on && (!trailHistory.Resize(GetCapacity(), -1) || !trailHistory.SetParticleCount(GetParticleCount())))
    {
        trailHistory.Release();
        return false;
    }
    m_HasTrailHistory = on;
    return true;
}

bool ParticleBuffer::SetHasCustomData(int stream, bool on)
{
    // The range test has to come before m_HasCustomData is indexed. A stream other than 0 or 1
    // counts as success and changes nothing.
    if (stream < 0 || stream > 1 || on == m_HasCustomData[stream])
        return true;
    ParticleCustomDataArrays& d = customData[stream];
    if (!on)
    {
        d.x.clear_dealloc();
        d.y.clear_dealloc();
        d.z.clear_dealloc();
        d.w.clear_dealloc();
        m_HasCustomData[stream] = false;
        return true;
    }
    if (!AddArray(d.x, 0.0f) || !AddArray(d.y, 0.0f) || !AddArray(d.z, 0.0f) || !AddArray(d.w, 0.0f))
        return false;
    m_HasCustomData[stream] = true;
    return true;
}

void ParticleBuffer::SetRecordsCollisionEvents(bool on)
{
    if (on == m_RecordsCollisionEvents)
        return;
    // Drops what was recorded so far, so events from before the switch do not turn up when
    // recording resumes.
    if (!on)
        collisionEvents.clear();
    m_RecordsCollisionEvents = on;
}

bool ParticleBuffer::SetSubEmitterAccumulatorCount(int count)
{
    if (count < 0)
        count = 0;
    if (count > kMaxSubEmitterAccumulators)
        count = kMaxSubEmitterAccumulators;
    for (int i = count; i < m_SubEmitterAccumulatorCount; ++i)
        subEmitterAccumulator[i].clear_dealloc();
    for (int i = m_SubEmitterAccumulatorCount; i < count; ++i)
    {
        if (!AddArray(subEmitterAccumulator[i], 0.0f))
            return false;
        // Raised one array at a time, so after a failure the count covers just the arrays that
        // were filled and ForEachArray visits no others.
        m_SubEmitterAccumulatorCount = i + 1;
    }
    m_SubEmitterAccumulatorCount = count;
    return true;
}

// The range first to first + count has to lie within the particle count, and records needs room
// for count entries. Scaled size, noise, custom data, light and trigger bits and trail history are
// not carried over.
void ParticleBuffer::CopyToRecords(ParticleRecord* records, size_t first, size_t count) const
{
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = first + k;
        ParticleRecord& r = records[k];
        const auto put = [i](float* out, const ParticleVectorArrays& v) {
            out[0] = v.x[i];
            out[1] = v.y[i];
            out[2] = v.z[i];
        };
        put(r.position, position);
        put(r.velocity, velocity);
        put(r.moduleVelocity, moduleVelocity);
        if (m_HasInheritedVelocity)
            put(r.inheritedVelocity, inheritedVelocity);
        else
            r.inheritedVelocity[0] = r.inheritedVelocity[1] = r.inheritedVelocity[2] = 0.0f;
        if (m_HasRotationAxis)
            put(r.rotationAxis, rotationAxis);
        else
        {
            r.rotationAxis[0] = 0.0f;
            r.rotationAxis[1] = 1.0f;
            r.rotationAxis[2] = 0.0f;
        }
        r.rotation[0] = m_Has3DRotation ? rotation.x[i] : 0.0f;
        r.rotation[1] = m_Has3DRotation ? rotation.y[i] : 0.0f;
        r.rotation[2] = rotation.z[i];
        // Without the array the caller's angular velocity is left as it was.
        if (m_HasAngularVelocity)
        {
            r.angularVelocity[0] = m_Has3DRotation ? angularVelocity.x[i] : 0.0f;
            r.angularVelocity[1] = m_Has3DRotation ? angularVelocity.y[i] : 0.0f;
            r.angularVelocity[2] = angularVelocity.z[i];
        }
        r.birthSize[0] = birthSize.x[i];
        r.birthSize[1] = m_Has3DSize ? birthSize.y[i] : birthSize.x[i];
        r.birthSize[2] = m_Has3DSize ? birthSize.z[i] : birthSize.x[i];
        std::memcpy(&r.color, &color[i], sizeof(r.color));
        r.particleSeed = particleSeed[i];
        // Age is a percentage and the lifetime is stored inverted: with age 25 and an inverse of
        // 0.5, (1 - 0.25) / 0.5 leaves 1.5 of a start lifetime of 2. The inverse must not be 0.
        r.remainingLifetime = (1.0f - 0.01f * agePercent[i]) / invStartLifetime[i];
        r.startLifetime = 1.0f / invStartLifetime[i];
        // Goes over the record's full room, so slots past the current count become 0 and keep no
        // old data.
        for (int a = 0; a < kMaxSubEmitterAccumulators; ++a)
            r.subEmitterAccumulator[a] = a < m_SubEmitterAccumulatorCount ? subEmitterAccumulator[a][i] : 0.0f;
    }
}
