#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Effects/AudioEffectDefinition.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <atomic>

// Turns effect definitions into kit units whose callbacks call the effect's with its own state, and keeps
// the registry of the definitions that plug-in libraries offer.

// The kit's description of the bridge, then a copy of the definition whose parameter definitions are the
// host's own. Lives while an entry or a unit refers to it.
struct EffectDescription
{
    std::atomic<int> references;
    audiokit::DSPDescription kit;
    AudioEffectDefinition definition;
};

struct EffectDefinitionEntry
{
    EffectDescription* description;
    bool kept;
    // A built-in kit unit type; 0 for a described effect.
    int builtInType;
};

// A new description with one reference, held by a new entry (kept).
EffectDefinitionEntry* BuildEffectDescription(const AudioEffectDefinition& definition);
// Drops the entry's reference to its description, then frees the entry.
void ReleaseEffectDefinitionEntry(EffectDefinitionEntry* entry);
void ReleaseEffectDescription(EffectDescription* description);

// A kit unit for the entry, or null (nothing left behind).
audiokit::DSP* CreateEffectDSP(const EffectDefinitionEntry& entry, audiokit::System& system, void* effectData,
                               float* sideChainBuffer, void* ambisonicData,
                               AudioSpatializerData** spatializerData = nullptr);

// The registry of the definitions offered by plug-in libraries (plus built-in kit entries).
class EffectDefinitionRegistry
{
public:
    EffectDefinitionRegistry();
    ~EffectDefinitionRegistry();
    EffectDefinitionRegistry(const EffectDefinitionRegistry&) = delete;
    EffectDefinitionRegistry& operator=(const EffectDefinitionRegistry&) = delete;

    // Re-reads every plug-in library's list; with audio disabled answers 0 and null.
    int Refresh(bool audioDisabled, EffectDefinitionEntry* const*& entries);
    // The entries whose definition flags meet the mask, in registry order.
    void GetWithFlags(uint64_t mask, dynamic_array<EffectDefinitionEntry*>& found) const;
    void Clear();
    size_t Size() const { return m_Entries.size(); }
    EffectDefinitionEntry* const* Entries() const { return m_Entries.data(); }

private:
    dynamic_array<EffectDefinitionEntry*> m_Entries;
};
