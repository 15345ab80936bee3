/*
 * Moves an audio source's fields between the object and its stored form, using one template for
 * whichever transfer is passed in. Both Transfer and the StoredAudioSource wrapper end in
 * TransferOwnFields, each after its own leading fields. Version 1 records branch off to
 * TransferLegacy, while version 2 records are read like current ones and then have curves
 * rescaled. The order of the transfer and align calls is the stored layout, so moving one changes
 * the format.
 */
#pragma once

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The source's stored form (version 4), for the tools that write sources as well as for its own back
// ends. Older versions are read through their stored type tree and upgraded.
template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferOwnFields(transfer);
}

// Kept apart from the base class's fields so that StoredAudioSource can put its own head in front
// of the same body.
template <class TransferFunction>
void AudioSource::TransferOwnFields(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    const bool currentVersion = transfer.IsCurrentVersion();
    // Only ever set here, so reading a current record does not clear a mark left by an older one.
    if (transfer.IsTypeTreeReading() && !currentVersion)
        m_LegacyUpgrade = true;
    if (transfer.IsTypeTreeReading() && transfer.IsVersionEqual(1))
    {
        // Version 1 has its own, shorter set of fields, so none of the layout below may be read
        // for it.
        TransferLegacy(transfer);
        return;
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(Priority, "Priority");
    transfer.Transfer(DopplerLevel, "DopplerLevel");
    transfer.Transfer(MinDistance, "MinDistance");
    // Has to be read before the version 2 conversion below, which divides by it.
    transfer.Transfer(MaxDistance, "MaxDistance");
    transfer.Transfer(Pan2D, "Pan2D");
    transfer.Transfer(rolloffMode, "rolloffMode");
    transfer.Transfer(BypassEffects, "BypassEffects");
    transfer.Transfer(BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(spreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(reverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");

    // Version 2 kept its curves over absolute distance.
    if (transfer.IsTypeTreeReading() && transfer.IsVersionEqual(2) && MaxDistance > 0.0f)
    {
        // Times shrink and slopes grow by the same factor, which keeps the curve's shape. With a
        // maximum of 50, a key at 25 with slope -0.02 moves to 0.5 with slope -1; its value is
        // unchanged. The test for a positive maximum rules out a division by zero.
        const float scale = 1.0f / MaxDistance;
        for (AnimationCurveFloat* curve : {&rolloffCustomCurve, &panLevelCustomCurve, &spreadCustomCurve})
        {
            for (Keyframe<float>& key : curve->GetKeys())
            {
                key.time *= scale;
                key.inSlope /= scale;
                key.outSlope /= scale;
            }
            // The keys were edited in place, so anything cached from them is out of date.
            curve->InvalidateCache();
        }
    }
}

template <class TransferFunction>
void AudioSource::TransferLegacy(TransferFunction& transfer)
{
    // The values a record without them would have held.
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 1.0f;
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    // Comes after the reads because it uses the volume just loaded as well as the three local
    // values.
    BuildLegacyRolloffCurve(rolloffFactor, minVolume, maxVolume);
    // Makes Rolloff evaluate the curve built above; in another mode it would be ignored.
    rolloffMode = kRolloffCustom;
}

// A source's stored record for the tools: the owner and enabled flag as the file holds them, then the
// source's own fields, so that a source made off the registry can be written.
struct StoredAudioSource
{
    DECLARE_SERIALIZE_TYPE("AudioSource")

    struct OwnerReference
    {
        // Lets a bare instance ID be transferred as an object reference, under the type name of a
        // game object pointer, with no game object needed.
        static constexpr bool kIsObjectReference = true;
        static const char* GetTypeString() { return "PPtr<GameObject>"; }
        int GetInstanceID() const { return m_InstanceID; }
        void SetInstanceID(int id) { m_InstanceID = id; }
        int32_t m_InstanceID = 0;
    };

    explicit StoredAudioSource(AudioSource& s) : source(s) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor | kMetaShowAsCheckBox);
        // Pads after the one-byte enabled flag, so the source's fields start aligned.
        transfer.Align();
        source.TransferOwnFields(transfer);
    }

    OwnerReference m_GameObject;
    uint8_t m_Enabled = 1;
    // Held by reference: the source must outlive this wrapper, and reading through the wrapper
    // changes the source itself.
    AudioSource& source;
};
