#pragma once

#include <cstddef>
#include <cstdint>

// Stands in for the procedural-material kit: a linker that joins graph assemblies into linked data and a
// computing engine that turns linked data and input values into texture pixels, through a C interface.
//
// Every call answers 0 on success and a non-zero code otherwise. The graphs are our own small assembly
// format (SubstanceAssembly.h); their outputs are deterministic functions of the input values, so tests
// can predict every pixel. Every call is recorded and any call can be made to fail (SubstanceKitRecorder.h).

extern "C"
{

    enum : uint32_t
    {
        kSubstanceKitVersion = 0x10001,
        kSubstanceLinkerMode = 27,
        kSubstanceLinkerCallbackCollision = 4,
        // (2, 0) deselects every output; (1, id) selects one.
        kSubstanceSelectNone = 2,
        kSubstanceSelectOne = 1,
        kSubstanceShuffleMode = 2,
        kSubstancePushHint = 0x800,
        kSubstanceOutputsByIdentifier = 2,
        kSubstanceOutputsByIdentifierHint = 0x802,
    };

    // Codes the stand-in answers itself; injected failures answer whatever code the test chose.
    enum : uint32_t
    {
        kSubstanceOk = 0,
        kSubstanceErrorArgument = 1,
        kSubstanceErrorData = 2,
        kSubstanceErrorState = 3,
        kSubstanceErrorUnknownIdentifier = 4,
        kSubstanceErrorMemory = 5,
        kSubstanceErrorIndex = 6,
    };

    // Kit pixel formats: 0 raw RGBA, 1 and 17 BC1/BC3-style blocks, 7 4-bit PVR-style blocks, 11 ETC-style
    // blocks.
    enum : uint8_t
    {
        kSubstancePixelRGBA = 0,
        kSubstancePixelDXT1 = 1,
        kSubstancePixelPVRTC4 = 7,
        kSubstancePixelETC = 11,
        kSubstancePixelDXT5 = 17,
    };

    // Input types: 0..3 float with 1..4 components, 4 integer, 5 image, 6 string (refused), 7 font,
    // 8..10 integer with 2..4 components.
    enum : uint32_t
    {
        kSubstanceInputFloat = 0,
        kSubstanceInputFloat4 = 3,
        kSubstanceInputInteger = 4,
        kSubstanceInputImage = 5,
        kSubstanceInputString = 6,
        kSubstanceInputFont = 7,
        kSubstanceInputInteger2 = 8,
        kSubstanceInputInteger4 = 10,
    };

    // What the kit tells of one computed output (8 bytes, stored as it stands in cache files).
    struct SubstanceOutputDesc
    {
        uint16_t width;
        uint16_t height;
        uint8_t pixelFormat;
        uint8_t channelOrder; // always 0 here; the engine does not read it
        uint8_t mipmapCount;  // 0 = the full chain for the size
        uint8_t reserved;
    };
    static_assert(sizeof(SubstanceOutputDesc) == 8, "the cache files store the description as it stands");

    // One destination channel of a shuffled output.
    struct SubstanceShuffleChannel
    {
        uint32_t sourceOutput;
        uint32_t sourceChannel; // 0..3
        float levelStart;
        float levelEnd;
    };

    // The 68-byte channel record of a shuffled output: red, green, blue, alpha, then whether levels apply.
    struct SubstanceShuffleRecord
    {
        SubstanceShuffleChannel channels[4];
        uint32_t levelsUsed;
    };
    static_assert(sizeof(SubstanceShuffleRecord) == 68, "the channel record is 68 bytes");

    // The value pushed for an image input; the engine fills it from the image-input callback.
    struct SubstanceKitImageInput
    {
        void* userData;     // the engine's own record, passed back through the callback
        const void* pixels; // raw RGBA, bottom row first
        uint32_t width;
        uint32_t height;
    };

    struct SubstanceInputDesc
    {
        uint32_t identifier;
        uint32_t type;
        const void* defaultValue; // four floats or four integers by type; lives as long as the handle
    };

    // The resources record of the hard-resources call: a use value per processor (1 = keep off, 9 = usable)
    // at bytes 4..35 and the memory budget at bytes 72..79.
    struct SubstanceResources
    {
        uint8_t bytes[112];
    };

    typedef struct SubstanceLinkerContext SubstanceLinkerContext;
    typedef struct SubstanceLinkerHandle SubstanceLinkerHandle;
    typedef struct SubstanceContext SubstanceContext;
    typedef struct SubstanceHandle SubstanceHandle;

    // Kind 0 output, 1 input: the linker replaced a clashing identifier.
    typedef void* (*SubstanceCollisionCallback)(void* userData, uint32_t kind, uint32_t oldIdentifier,
                                                uint32_t newIdentifier);
    // Hands one computed output to the engine, which owns the pixels from then on (freed with its free).
    typedef void (*SubstanceOutputCallback)(void* userData, SubstanceHandle* handle,
                                            uint32_t outputIdentifier, void* pixels,
                                            const SubstanceOutputDesc* desc);
    // Asks the engine to fill an image input's record before it is read.
    typedef void (*SubstanceImageInputCallback)(void* userData, SubstanceHandle* handle,
                                                SubstanceKitImageInput* input);
    typedef void* (*SubstanceMallocCallback)(size_t size, size_t alignment);
    typedef void (*SubstanceFreeCallback)(void* memory);

    // --- Linker, in calling order ---
    uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t mode);
    uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* callback,
                                               void* userData);
    uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
    uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data,
                                                     size_t size);
    uint32_t substanceLinkerHandleCreateShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* newIdentifier,
                                                       uint32_t pixelFormat, uint32_t mipmapCount,
                                                       uint32_t mode, const SubstanceShuffleRecord* record);
    uint32_t substanceLinkerHandleFixConstant(SubstanceLinkerHandle* handle, uint32_t inputIdentifier,
                                              const int32_t values[4]);
    uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode,
                                                uint32_t identifier);
    // The data lives until the handle is released.
    uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size);
    uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
    uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context);

    // --- Computing engine ---
    struct SubstanceContextCallbacks
    {
        SubstanceOutputCallback output;
        SubstanceImageInputCallback imageInput;
        SubstanceMallocCallback malloc;
        SubstanceFreeCallback free;
        void* userData;
    };
    uint32_t substanceContextInit(SubstanceContext** context, const SubstanceContextCallbacks* callbacks);
    uint32_t substanceContextRelease(SubstanceContext* context);

    uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* linkedData,
                                 size_t size, const void* renderOptions);
    uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc);
    uint32_t substanceHandlePushInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                      const void* value);
    uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* identifiers,
                                        uint32_t count, const void* reserved);
    // Synchronous: every pushed output has reached the output callback when it returns.
    uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t flags);
    uint32_t substanceHandleFlush(SubstanceHandle* handle);
    uint32_t substanceHandleSetHardResources(SubstanceHandle* handle, uint32_t flags,
                                             const SubstanceResources* resources, const void* reserved,
                                             uint32_t reservedCount);
    uint32_t substanceHandleRelease(SubstanceHandle* handle);

} // extern "C"
