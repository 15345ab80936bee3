#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Textures/Procedural/SubstanceOutputInfo.h"

#include <cstddef>
#include <cstdint>

// Kinds of the messages between the main thread and the processing thread.
enum SubstanceMessageKind : int32_t
{
    kSubstanceMessageAddHandleUser = 0,
    kSubstanceMessageReleaseSnapshot = 1,
    kSubstanceMessageError = 2,
    kSubstanceMessageLinkWaiting = 3,
    kSubstanceMessageReady = 5,
    kSubstanceMessageGenerate = 6,
    kSubstanceMessageRelease = 7,
    kSubstanceMessageLink = 8,
    kSubstanceMessageIntegrateAndQueue = 9,
    kSubstanceMessageReleaseKitHandle = 10,
    kSubstanceMessageIntegrate = 11,
    kSubstanceMessageResult = 12,
    kSubstanceMessageWaitFence = 13,
    kSubstanceMessageNoResult = 14,
};

// 32 bytes: the kind, at 8 a pointer or an instance ID, at 12 a code or texture ID, at 16 a text, an
// output or an instance ID.
struct SubstanceMessage
{
    int32_t kind = 0;
    int32_t reserved = 0;
    union
    {
        void* pointer;
        struct
        {
            int32_t id;
            int32_t value;
        } ids;
        uint64_t fence;
    };
    union
    {
        const char* text;
        GeneratedOutput output;
        int32_t instanceID;
    };

    SubstanceMessage() : pointer(nullptr), output() {}
};
static_assert(sizeof(SubstanceMessage) == 32, "messages are 32 bytes");

// A growable array of messages with the label its storage comes from. The front and back queues trade
// all four fields.
struct SubstanceMessageQueue
{
    SubstanceMessage* data = nullptr;
    MemLabelIdentifier label = kMemSubstance;
    size_t size = 0;
    size_t capacity = 0;

    bool empty() const { return size == 0; }
    void Swap(SubstanceMessageQueue& other);
    void Free();
};
