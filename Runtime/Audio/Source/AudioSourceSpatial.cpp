/*
 * Turns the source's settings, transform and first listener into one cache of position, blend,
 * spread, pan, reverb, doppler and gain, then sends that cache to the source's channels.
 * UpdateChannels fills the cache before it touches a channel, so the channels of one update share
 * the same values. Each send reports whether its channel is virtual, and the combined answer
 * drives the virtualization of the effects. Rolloff serves both the cache and outside queries, and
 * the legacy curve builder prepares the custom curve that Rolloff later evaluates.
 */
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/AudioTimeSource.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Source/AudioSourceSupport.h"
#include "Runtime/Audio/Video/VideoAudioChannel.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>

// Distance attenuation, panning, reverb send and doppler are the source's own arithmetic: the kit only
// reads the result through the channel's rolloff.

namespace
{
const float kSpeedOfSound = 340.0f;

// The curve at u, or its only key's value; a curve without keys reads 0.
float CurveValue(const AnimationCurveFloat& curve, float u, float maxDistance)
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // Evaluation needs a positive maximum distance and at least two keys. With a maximum of 0 the
    // first key's value is taken, however many keys there are.
    if (maxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(u);
    return curve.GetKey(0).value;
}

int OutputChannelCount(const AudioManager* manager)
{
    // Indexed by speaker mode minus one: mode 4 reads entry 3 and gives 5 channels, mode 6 gives
    // 8. Modes outside 1 to 6 fall back to stereo, as does a manager without a running system.
    static const int kChannels[] = {1, 2, 4, 5, 6, 8};
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return 2;
    const int mode = manager->GetActiveConfiguration().speakerMode;
    return mode >= 1 && mode <= 6 ? kChannels[mode - 1] : 2;
}

audiokit::Vector KitVector(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

bool SameVector(const audiokit::Vector& a, const audiokit::Vector& b)
{
    // Exact comparison on purpose of resending: the smallest movement counts as a change.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

void AudioSource::UpdateChannels()
{
    if (!IsActiveAndEnabled())
        return;
    UpdateParameterCache();
    // The playables' channels were listed earlier in the frame; the source's own channels follow them
    // straight from their handles, without a copy through the list.
    bool allVirtual = true;
    // The call stands left of the && so that it runs for each live channel; the other way round,
    // the first audible channel would stop the rest from being updated. With no live channel at
    // all the result stays true.
    for (const SoundChannel& channel : m_UpdateList)
        if (SoundChannelInstance* instance = channel.GetInstance())
            allVirtual = ApplyCacheToChannel(*instance, true) && allVirtual;
    // The list serves one update only; a channel that should follow the source next frame has to
    // be added again.
    m_UpdateList.clear();
    if (SoundChannelInstance* main = m_Channel.GetInstance())
        allVirtual = ApplyCacheToChannel(*main, true) && allVirtual;
    else
    {
        // The main channel has ended or never existed, so a start that was scheduled for it no
        // longer applies.
        m_HasScheduledStart = false;
        m_ScheduledNode.Unlink();
    }
    for (VideoAudioChannel* video : m_VideoChannels)
        if (SoundChannelInstance* instance = video->GetChannel().GetInstance())
            allVirtual = ApplyCacheToChannel(*instance, true) && allVirtual;
    UpdateEffectsVirtualization(allVirtual);
}

void AudioSource::AddChannelToUpdate(const SoundChannel& channel)
{
    // A handle can still go stale between here and the update, which is why UpdateChannels asks
    // for the instance again.
    if (channel.IsValid())
        m_UpdateList.push_back(channel);
}

void AudioSource::UpdateParameterCache()
{
    AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    const Transform* transform = audiosource::TransformOf(*this);

    // Position and velocity, also relative to the listener. The world matrices are for the spatializer
    // and ambisonic effects alone: building one per source and frame cost more than the rest of the
    // update.
    const bool wantsMatrices = m_SpatializerData != nullptr || m_AmbisonicData != nullptr;
    if (wantsMatrices)
    {
        if (transform != nullptr)
            m_Cache.sourceMatrix = transform->GetLocalToWorldMatrix();
        else
            m_Cache.sourceMatrix.SetIdentity();
    }
    // Without a transform the last position is kept, which makes the velocity below zero.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_Cache.position;
    // Must run before the cached position is overwritten, since that still holds the previous
    // update's place. Moving 0.5 units with an inverse delta of 50 gives a velocity of 25.
    m_Cache.velocity = (position - m_Cache.position) * AudioInverseDeltaTime();
    m_Cache.position = position;
    if (listener != nullptr)
    {
        m_Cache.relativePosition = position - listener->GetPosition();
        m_Cache.relativeVelocity = m_Cache.velocity - listener->GetVelocity();
        m_Cache.distance = Magnitude(m_Cache.relativePosition);
    }
    else
    {
        // With no listener the source counts as being at distance 0, so the curves are read at
        // their start. The direction is still a unit vector, and the doppler term below drops out
        // because it tests the distance.
        m_Cache.relativePosition = Vector3f(0.0f, 0.0f, 1.0f);
        m_Cache.relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        m_Cache.distance = 0.0f;
    }

    // Spatial blend, spread and pan over the normalised distance.
    const float u = MaxDistance > 0.0f ? m_Cache.distance / MaxDistance : 0.0f;
    m_Cache.spatialBlendLevel =
        audiosource::Clamped(CurveValue(panLevelCustomCurve, u, MaxDistance), 0.0f, 1.0f);
    // The curve holds a fraction of the full circle: 0.25 becomes a spread of 90.
    m_Cache.spread = audiosource::Clamped(CurveValue(spreadCustomCurve, u, MaxDistance), 0.0f, 1.0f) * 360.0f;
    m_Cache.stereoPan = audiosource::Clamped(Pan2D, -1.0f, 1.0f);
    m_Cache.minDistance = MinDistance;
    m_Cache.maxDistance = MaxDistance;

    if (!BypassReverbZones)
    {
        // The mix is a linear gain up to 1 and a steep boost above it: 0.1 gives about -2000, 1
        // gives 0, 1.05 about 500, and from 1.1 on the level stays at 1000. The two formulas meet
        // at 0, so the level does not jump there.
        const float mix = CurveValue(reverbZoneMixCustomCurve, u, MaxDistance);
        if (mix > 1.1f)
            m_Cache.reverbRoomLevel = 1000;
        else if (mix > 1.0f)
            m_Cache.reverbRoomLevel = static_cast<int32_t>((mix - 1.0f) * 10000.0f);
        else if (mix > 0.0f)
            m_Cache.reverbRoomLevel = static_cast<int32_t>(2000.0f * std::log10(mix));
    }

    m_Cache.dopplerPitch = 1.0f;
    if (DopplerLevel > 0.0f && m_Cache.spatialBlendLevel > 0.0f)
    {
        const float factor = manager != nullptr ? manager->GetDopplerFactor() : 1.0f;
        // The part of the relative velocity that lies on the line from listener to source,
        // positive when the two move apart. The distance test avoids a division by zero when they
        // coincide.
        const float along = m_Cache.distance > 0.0f
                                ? Dot(m_Cache.relativeVelocity, m_Cache.relativePosition) / m_Cache.distance
                                : 0.0f;
        // With both factors at 1, moving apart at 34 gives 0.9 and closing in at 34 gives 1.1.
        const float b = (kSpeedOfSound - factor * DopplerLevel * along) / kSpeedOfSound;
        const float blend = m_Cache.spatialBlendLevel;
        // Mixes between no shift and the full shift by the spatial blend: b = 0.9 at blend 0.5
        // gives 0.95. The floor keeps the shifted part above zero when the source recedes at the
        // speed of sound or faster.
        m_Cache.dopplerPitch = 1.0f - blend + blend * std::max(b, 1e-6f);
    }
    m_Cache.dopplerLevel = DopplerLevel;

    // The fallback relies on the source matrix having been refreshed earlier in this same call.
    if (wantsMatrices)
        m_Cache.listenerMatrix = listener != nullptr ? listener->GetLocalToWorldMatrix() : m_Cache.sourceMatrix;
    m_Cache.outputChannelCount = OutputChannelCount(manager);

    m_Cache.attenuation = Rolloff(m_Cache.distance, manager != nullptr ? manager->GetRolloffScale() : 1.0f);
    m_Cache.volume = m_Volume;
    if (m_dryGroup != nullptr)
        m_dryGroup->setAudibilityFactor(1.0f);
    m_Cache.mute = Mute;
    m_Cache.priority = Priority;
}

float AudioSource::CalculateRolloff(float distance) const
{
    // Answers for a distance of the caller's choice with the same arithmetic as the cached
    // attenuation, without changing the cache.
    const AudioManager* manager = GetAudioManagerPtr();
    return Rolloff(distance, manager != nullptr ? manager->GetRolloffScale() : 1.0f);
}

float AudioSource::Rolloff(float distance, float rolloffScale) const
{
    const float n = MinDistance;
    const float x = MaxDistance;
    float gain = 1.0f;
    // Each mode may leave the range 0 to 1 here; the clamp at the end brings it back. An unknown
    // mode keeps full gain.
    switch (rolloffMode)
    {
    case kRolloffLogarithmic:
    {
        float d = distance;
        // The scale stretches only the part beyond the minimum distance. With minimum 1, distance
        // 5 and scale 2, d becomes 9 and the gain 1/9 instead of 1/5.
        if (rolloffScale != 1.0f && n < d)
            d = n + rolloffScale * (d - n);
        // Inside the minimum distance the quotient exceeds 1 and is clamped to full gain; the
        // floor avoids dividing by zero at distance 0.
        gain = n / std::max(d, 1e-6f);
        break;
    }
    case kRolloffLinear:
        // Falls from 1 at the minimum to 0 at the maximum: with 1 and 11, distance 6 gives 0.5. An
        // empty or reversed range gives full gain.
        gain = x - n > 0.0f ? (x - distance) / (x - n) : 1.0f;
        break;
    case kRolloffCustom:
        // The curve runs over distance divided by the maximum, so its keys belong between 0 and 1.
        gain = x > 0.0f ? rolloffCustomCurve.Evaluate(distance / x) : 1.0f;
        break;
    default:
        break;
    }
    return audiosource::Clamped(gain, 0.0f, 1.0f);
}

bool AudioSource::ApplyCacheToChannel(SoundChannelInstance& channel, bool changesOnly)
{
    // Most sources stand still with unchanged settings: each frame a value the channel already holds is
    // not sent again, so a frame costs the comparisons.
    typedef SoundChannelInstance::ParameterBuffer Buffer;
    // Without changesOnly the comparisons run against this blank buffer instead of the channel's
    // own record.
    static const Buffer kNothingHeld;
    const Buffer& held = changesOnly ? channel.m_Buffer : kNothingHeld;
    // Relaxed order makes the store itself atomic but orders no other memory around it, so a
    // reader may not infer from it that other values have arrived.
    channel.m_RolloffAttenuation.store(m_Cache.attenuation, std::memory_order_relaxed);
    const audiokit::Vector position = KitVector(m_Cache.position), velocity = KitVector(m_Cache.velocity);
    if (!held.Holds(Buffer::k3DAttributes) || !SameVector(held.position3D, position) ||
        !SameVector(held.velocity3D, velocity))
        channel.set3DAttributes(position, velocity);
    if (!held.Holds(Buffer::kPanLevel) || held.panLevel != m_Cache.spatialBlendLevel)
        channel.set3DPanLevel(m_Cache.spatialBlendLevel);
    if (!held.Holds(Buffer::kSpread) || held.spread != m_Cache.spread)
        channel.set3DSpread(m_Cache.spread);
    if (!held.Holds(Buffer::kPan) || held.pan != m_Cache.stereoPan)
        channel.setPan(m_Cache.stereoPan);
    if (!held.Holds(Buffer::kMinMaxDistance) || held.minDistance != m_Cache.minDistance ||
        held.maxDistance != m_Cache.maxDistance)
        channel.set3DMinMaxDistance(m_Cache.minDistance, m_Cache.maxDistance);
    // The kit's reverb properties are the ones last set through the channel.
    if (!held.Holds(Buffer::kReverb) || held.reverb.room != m_Cache.reverbRoomLevel)
    {
        audiokit::ReverbChannelProperties reverb = {0, 0, 0, nullptr};
        // Read first, so that the properties other than the room level go back as they were.
        channel.getReverbProperties(&reverb);
        reverb.room = m_Cache.reverbRoomLevel;
        channel.setReverbProperties(reverb);
    }
    // The pitch update works from the stored doppler factor, so the field is set first; the volume
    // below follows the same pattern.
    channel.m_DopplerPitch = m_Cache.dopplerPitch;
    channel.UpdatePitch();
    if (!held.Holds(Buffer::kDopplerLevel) || held.dopplerLevel != m_Cache.dopplerLevel)
        channel.set3DDopplerLevel(m_Cache.dopplerLevel);
    channel.SetSpatializationRevision(m_SpatializationRevision);
    channel.m_Volume = m_Cache.volume;
    channel.UpdateVolume();
    if (!held.Holds(Buffer::kMute) || held.mute != m_Cache.mute)
        channel.setMute(m_Cache.mute);
    if (!held.Holds(Buffer::kPriority) || held.priority != m_Cache.priority)
        channel.setPriority(m_Cache.priority);
    return channel.isVirtual();
}

// Samples the old rolloff formula into the custom curve, replacing its keys. Volume and maximum
// distance are taken from the source, so they must hold their final values before the call.
void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    const float distanceLimit = MaxDistance;
    auto gain = [rolloffFactor](float d)
    {
        // Gain is 1 at distance 1 whatever the factor; with factor 1, distance 4 gives 0.25. Close
        // to the source the denominator can reach 0 or below, as at distance 0 with factor 1, and
        // the gain is then 1.
        const float denominator = (d - 1.0f) * rolloffFactor + 1.0f;
        return denominator > 0.0f ? 1.0f / denominator : 1.0f;
    };
    auto clamp = [minVolume, maxVolume](float value)
    { return std::max(std::min(value, maxVolume), minVolume); };
    rolloffCustomCurve.RemoveKeyRange(0, rolloffCustomCurve.GetKeyCount());
    rolloffCustomCurve.AddKey(Keyframe<float>(0.0f, clamp(volume * gain(0.0f))));
    // Doubling puts the keys densely where the curve bends most. A maximum distance of 500 gives
    // 13 keys from 0.1 to 409.6, besides the two at the ends.
    for (float d = 0.1f; d < distanceLimit; d *= 2.0f)
    {
        const float step = d / 10.0f;
        const float y = clamp(volume * gain(d));
        Keyframe<float> key(d, y);
        // Slopes are one-sided differences over a tenth of the distance. With factor 1, volume 1
        // and limits 0 and 1, the key at 1.6 has value 0.625, slope about -0.43 before it and
        // -0.36 after it. Clamping the neighbours too makes the slopes flat where the curve sits
        // on a limit.
        key.inSlope = (y - clamp(volume * gain(d - step))) / step;
        key.outSlope = (clamp(volume * gain(d + step)) - y) / step;
        rolloffCustomCurve.AddKey(key);
    }
    rolloffCustomCurve.AddKey(Keyframe<float>(distanceLimit, clamp(volume * gain(distanceLimit))));
    rolloffCustomCurve.InvalidateCache();
}
