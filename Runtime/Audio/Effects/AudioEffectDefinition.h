/*
 * Fixes the callback signatures and record layouts that the host shares with separately built
 * effect libraries. A definition describes one effect, its parameters and its callbacks; a state
 * belongs to one running instance and is passed to each of those callbacks. The size assertions
 * guard the layout, since a moved field would be read at the wrong offset on the other side.
 */
#pragma once

#include <cstdint>

// The native effect interface: what built-in units and plug-in libraries describe their effects with,
// and the per-instance state the host hands every callback.

struct AudioHostState;
struct AudioEffectState;

// Zero means success; the host turns any other result into the kit's unsupported error.
typedef int32_t (*AudioEffectCallback)(AudioEffectState* state);
typedef int32_t (*AudioEffectProcessCallback)(AudioEffectState* state, float* in, float* out, uint32_t length,
                                              int32_t inChannels, int32_t outChannels);
typedef int32_t (*AudioEffectSetPositionCallback)(AudioEffectState* state, uint32_t position);
typedef int32_t (*AudioEffectSetFloatParameterCallback)(AudioEffectState* state, int32_t index, float value);
typedef int32_t (*AudioEffectGetFloatParameterCallback)(AudioEffectState* state, int32_t index, float* value,
                                                        char* valueText);
typedef int32_t (*AudioEffectGetFloatBufferCallback)(AudioEffectState* state, const char* name, float* buffer,
                                                     int32_t length);

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    float displayScale;
    float displayExponent;
};
// 32 bytes of text, an 8-byte pointer and five floats make 60, padded to 64 for the pointer's
// alignment.
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "the effect interface's parameter record");

// Bits to be combined in AudioEffectDefinition::flags.
enum : uint64_t
{
    kAudioEffectSideChainTarget = 1u << 0,
    kAudioEffectSpatializer = 1u << 1,
    kAudioEffectAmbisonicDecoder = 1u << 2,
};

struct AudioEffectDefinition
{
    uint32_t structureSize;
    uint32_t parameterStructureSize;
    uint32_t apiVersion;
    uint32_t effectVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameterDefinitions;
    AudioEffectSetFloatParameterCallback setFloatParameter;
    AudioEffectGetFloatParameterCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer;
};
// Six 32-bit fields, the flags and the name take 24 + 8 + 32 = 64 bytes, and nine pointers add 72.
static_assert(sizeof(AudioEffectDefinition) == 136, "the effect interface's definition record");

// Two 4×4 matrices (identity at creation), then what the audio source fills in.
struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float rest[6];
};
// Two matrices of 64 bytes and six floats.
static_assert(sizeof(AudioSpatializerData) == 152, "the effect interface's spatializer record");

struct EffectDescription;

struct AudioEffectState
{
    // Bits 0 and 1 are overwritten with the host's own before create and process, so flags kept
    // per instance have to sit above them.
    enum : uint32_t
    {
        // The mixer group the effect sits in is muted.
        kFlagMuted = 1u << 2,
        kFlagSideChainTarget = 1u << 3,
    };
    uint32_t structureSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    // Handed to CreateEffectDSP by its caller; the host does not free it with the state.
    void* effectData;
    uint32_t flags;
    AudioHostState* host;
    AudioSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostAPIVersion;
    void* ambisonicData;
    // The host's side, after the public part.
    EffectDescription* description;
    void* dsp;
};

// The offset just past ambisonicData with 8-byte pointers. Effects get this as structureSize, so
// the host's two fields are not announced to them.
constexpr uint32_t kAudioEffectStatePublicSize = 80;
constexpr uint32_t kAudioEffectHostAPIVersion = 0x10400;
