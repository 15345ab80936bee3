/*
 * Merges pushed assemblies into one graph, edits it and writes it out as linked data. The handle
 * owns that graph: pushing adds to it, and the calls for shuffled outputs, constants and selection
 * change it in place. Linking writes the graph as it stands at that moment, so edits made
 * afterwards need another link. Inputs and outputs are found by identifier, which is why a push
 * replaces clashing ones and tells the context's collision callback. The context must outlive any
 * push to its handles.
 */
#include "Platform/Substance/SubstanceAssembly.h"
#include "Platform/Substance/SubstanceKit.h"
#include "Platform/Substance/SubstanceKitRecorder.h"
#include "Platform/Substance/SubstanceWords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>

struct SubstanceLinkerContext
{
    // Null means that clashing identifiers are replaced without a report.
    SubstanceCollisionCallback collision = nullptr;
    void* collisionUserData = nullptr;
};

struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceGraph graph;
    // Every linked block stays until the handle goes, as callers may still read an earlier one.
    std::deque<std::vector<uint8_t>> linked;
};

namespace
{

bool IdentifierInUse(const SubstanceGraph& graph, uint32_t identifier)
{
    for (const SubstanceGraphInput& input : graph.inputs)
        if (input.identifier == identifier)
            return true;
    for (const SubstanceGraphOutput& output : graph.outputs)
        if (output.identifier == identifier)
            return true;
    return false;
}

// Identifiers share one space; a fresh one is one above the highest in use, or the lowest free one once
// the highest is the largest word.
uint32_t FreshIdentifier(const SubstanceGraph& graph)
{
    // Starting from 0 makes 1 the first identifier for an empty graph; with 7 as the highest in
    // use the answer is 8.
    uint32_t highest = 0;
    for (const SubstanceGraphInput& input : graph.inputs)
        highest = std::max(highest, input.identifier);
    for (const SubstanceGraphOutput& output : graph.outputs)
        highest = std::max(highest, output.identifier);
    // Adding one to the largest word would wrap round to 0, which is never given out.
    if (highest != UINT32_MAX)
        return highest + 1;
    uint32_t fresh = 1;
    while (IdentifierInUse(graph, fresh))
        ++fresh;
    return fresh;
}

std::vector<uint32_t> RecordWords(const SubstanceShuffleRecord& record)
{
    // The record is 68 bytes without padding, so this is 17 words: four for each channel and one
    // for the levels flag.
    std::vector<uint32_t> words(sizeof record / 4);
    std::memcpy(words.data(), &record, sizeof record);
    return words;
}
} // namespace

extern "C"
{

    uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t mode)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceLinkerContextInit", {version, mode}))
            return code;
        if (context == nullptr || version != kSubstanceKitVersion || mode != kSubstanceLinkerMode)
            return kSubstanceErrorArgument;
        *context = new (std::nothrow) SubstanceLinkerContext();
        return *context != nullptr ? kSubstanceOk : kSubstanceErrorMemory;
    }

    uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* callback,
                                               void* userData)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceLinkerContextSetCallback",
                                                   {kind, SubstancePresenceWord(callback)}))
            return code;
        if (context == nullptr || kind != kSubstanceLinkerCallbackCollision)
            return kSubstanceErrorArgument;
        // The callback arrives as a plain pointer and must really have the collision signature.
        // Passing null turns the reports off again.
        context->collision = reinterpret_cast<SubstanceCollisionCallback>(callback);
        context->collisionUserData = userData;
        return kSubstanceOk;
    }

    uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceLinkerHandleInit", {}))
            return code;
        if (handle == nullptr || context == nullptr)
            return kSubstanceErrorArgument;
        *handle = new (std::nothrow) SubstanceLinkerHandle();
        if (*handle == nullptr)
            return kSubstanceErrorMemory;
        (*handle)->context = context;
        return kSubstanceOk;
    }

    uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data,
                                                     size_t size)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceLinkerHandlePushAssemblyMemory",
                                                   {static_cast<uint32_t>(size)}))
            return code;
        if (handle == nullptr)
            return kSubstanceErrorArgument;
        // Parsed into a graph of its own, so that bad data leaves the handle's graph untouched.
        SubstanceGraph pushed;
        if (!ParseSubstanceGraph(data, size, SubstanceGraphKind::Assembly, pushed))
            return kSubstanceErrorData;

        SubstanceGraph& graph = handle->graph;
        SubstanceLinkerContext& context = *handle->context;
        // Taken before any pushed input is added, as the outputs' input indices are relative to
        // their own assembly. With 3 inputs already there, a pushed output that reads input 1 now
        // reads input 4.
        uint32_t inputBase = static_cast<uint32_t>(graph.inputs.size());
        // Clashing identifiers get fresh ones, reported one by one as they are replaced.
        for (SubstanceGraphOutput& output : pushed.outputs)
        {
            // Every pushed output starts out selected, so a caller who wants just a few has to
            // deselect them all first.
            output.flags = kSubstanceOutputSelected;
            output.inputIndex += inputBase;
            // The graph grows with each step, so this also finds duplicates within one assembly. A
            // fresh identifier is not compared with items still waiting: if 10 becomes 21 and a
            // later item is already 21, that item clashes in turn and becomes 22.
            if (IdentifierInUse(graph, output.identifier))
            {
                uint32_t fresh = FreshIdentifier(graph);
                if (context.collision != nullptr)
                    context.collision(context.collisionUserData, 0, output.identifier, fresh);
                output.identifier = fresh;
            }
            graph.outputs.push_back(output);
        }
        // Inputs come after the outputs, so where an output and an input of one assembly share an
        // identifier, the output keeps it and the input is renamed.
        for (SubstanceGraphInput& input : pushed.inputs)
        {
            // No input is constant until it is fixed.
            input.flags = 0;
            if (IdentifierInUse(graph, input.identifier))
            {
                uint32_t fresh = FreshIdentifier(graph);
                if (context.collision != nullptr)
                    context.collision(context.collisionUserData, 1, input.identifier, fresh);
                input.identifier = fresh;
            }
            graph.inputs.push_back(input);
        }
        return kSubstanceOk;
    }

    uint32_t substanceLinkerHandleCreateShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* newIdentifier,
                                                       uint32_t pixelFormat, uint32_t mipmapCount,
                                                       uint32_t mode, const SubstanceShuffleRecord* record)
    {
        std::vector<uint32_t> values = {pixelFormat, mipmapCount, mode};
        if (record != nullptr)
        {
            std::vector<uint32_t> words = RecordWords(*record);
            values.insert(values.end(), words.begin(), words.end());
        }
        if (uint32_t code =
                RecordSubstanceKitCall("substanceLinkerHandleCreateShuffledOutput", std::move(values)))
            return code;
        if (handle == nullptr || newIdentifier == nullptr || record == nullptr ||
            mode != kSubstanceShuffleMode || !IsKnownSubstancePixelFormat(pixelFormat) || mipmapCount > 16)
            return kSubstanceErrorArgument;
        // All four channels are checked before the graph changes, including channels that read the
        // same source.
        for (const SubstanceShuffleChannel& channel : record->channels)
        {
            // A source need not be selected, but it may not be shuffled itself: the engine takes
            // the source's base colour and would not follow a second shuffle.
            const SubstanceGraphOutput* source = FindSubstanceOutput(handle->graph, channel.sourceOutput);
            if (source == nullptr || (source->flags & kSubstanceOutputShuffled) != 0)
                return kSubstanceErrorUnknownIdentifier;
            if (channel.sourceChannel > 3)
                return kSubstanceErrorArgument;
        }
        SubstanceGraphOutput output;
        output.identifier = FreshIdentifier(handle->graph);
        // Selected from the start, even after every other output has been deselected.
        output.flags = kSubstanceOutputShuffled | kSubstanceOutputSelected;
        output.pixelFormat = pixelFormat;
        output.mipmapCount = mipmapCount;
        output.shuffle = *record;
        handle->graph.outputs.push_back(output);
        *newIdentifier = output.identifier;
        return kSubstanceOk;
    }

    uint32_t substanceLinkerHandleFixConstant(SubstanceLinkerHandle* handle, uint32_t inputIdentifier,
                                              const int32_t values[4])
    {
        // The values are recorded when present, so the record holds five words, or one when they
        // are null.
        std::vector<uint32_t> recorded = {inputIdentifier};
        if (values != nullptr)
            for (int i = 0; i < 4; ++i)
                recorded.push_back(static_cast<uint32_t>(values[i]));
        if (uint32_t code = RecordSubstanceKitCall("substanceLinkerHandleFixConstant", std::move(recorded)))
            return code;
        if (handle == nullptr || values == nullptr)
            return kSubstanceErrorArgument;
        for (SubstanceGraphInput& input : handle->graph.inputs)
        {
            if (input.identifier != inputIdentifier)
                continue;
            // The words are stored as they are, without regard to the input's type. A float input
            // needs the bit pattern, as the engine reads it that way: 1.0 is passed as 1065353216.
            for (int i = 0; i < 4; ++i)
                input.value[i] = static_cast<uint32_t>(values[i]);
            // A constant input is no longer among those the engine lets callers describe or push,
            // yet its value still counts in the computed pixels.
            input.flags |= kSubstanceInputConstant;
            return kSubstanceOk;
        }
        return kSubstanceErrorUnknownIdentifier;
    }

    uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode,
                                                uint32_t identifier)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceLinkerHandleSelectOutputs", {mode, identifier}))
            return code;
        if (handle == nullptr)
            return kSubstanceErrorArgument;
        if (mode == kSubstanceSelectNone)
        {
            // Clears shuffled outputs as well. The identifier is ignored in this mode.
            for (SubstanceGraphOutput& output : handle->graph.outputs)
                output.flags &= ~kSubstanceOutputSelected;
            return kSubstanceOk;
        }
        if (mode != kSubstanceSelectOne)
            return kSubstanceErrorArgument;
        SubstanceGraphOutput* output = FindSubstanceOutput(handle->graph, identifier);
        if (output == nullptr)
            return kSubstanceErrorUnknownIdentifier;
        // Selections add up over calls. If output 30 is shuffled from 10 and 11, selecting 10
        // selects 10 and 30 but not 11; the engine can still read 11, as it does not ask for
        // sources to be selected.
        output->flags |= kSubstanceOutputSelected;
        // The shuffled outputs made from an output come with it: they are what gets computed.
        for (SubstanceGraphOutput& shuffled : handle->graph.outputs)
            if ((shuffled.flags & kSubstanceOutputShuffled) != 0)
                for (const SubstanceShuffleChannel& channel : shuffled.shuffle.channels)
                    if (channel.sourceOutput == identifier)
                        shuffled.flags |= kSubstanceOutputSelected;
        return kSubstanceOk;
    }

    uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size)
    {
        if (uint32_t code = RecordSubstanceKitCall("substanceLinkerHandleLink", {}))
            return code;
        if (handle == nullptr || data == nullptr || size == nullptr)
            return kSubstanceErrorArgument;
        // Adding at the end of a deque does not move the blocks already in it, so pointers from
        // earlier links stay valid.
        handle->linked.push_back(WriteSubstanceGraph(handle->graph, SubstanceGraphKind::Linked));
        *data = handle->linked.back().data();
        *size = handle->linked.back().size();
        return kSubstanceOk;
    }

    uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
    {
        // Released even when told to fail, so that a failing release leaks nothing.
        uint32_t code = RecordSubstanceKitCall("substanceLinkerHandleRelease", {});
        // The linked blocks go with the handle, so data from its links must not be read after
        // this.
        delete handle;
        return code;
    }

    uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context)
    {
        // Released even when told to fail, so that a failing release leaks nothing.
        uint32_t code = RecordSubstanceKitCall("substanceLinkerContextRelease", {});
        // Handles are not released along with the context, and pushing to one afterwards would
        // read freed memory.
        delete context;
        return code;
    }

} // extern "C"
