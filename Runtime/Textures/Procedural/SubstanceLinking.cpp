/*
 * Links the graphs of several materials into one kit handle that they share. PackSubstances pushes
 * each snapshot's assembly into a linker, lets ShuffleOutputs create outputs with the channel
 * layout the textures need, selects the outputs, and has BuildLinkedHandle produce the linked
 * data. It then opens the kit handle on that data and looks up the index of each input. Stable
 * identifiers stay as they are, while the linked ones start as copies and follow the linker's
 * renames, so later steps must use the linked ones. Some failures drop a single snapshot, others
 * mark the whole group broken.
 */
#include "Platform/Brenic/Numbers.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Procedural/ProceduralObjects.h"
#include "Runtime/Textures/Procedural/SubstanceLinkedHandle.h"
#include "Runtime/Textures/Procedural/SubstanceLinking.h"
#include "Runtime/Textures/Procedural/SubstancePackage.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
// Such an input is fixed to a constant during the link, so PackSubstances accepts that the
// finished handle no longer lists it.
bool IsConstantSpecial(const ProceduralMaterialData& data, const SubstanceInput& input)
{
    return data.HasFlag(kProceduralConstantSpecials) && IsSubstanceSpecialInputName(input.name);
}

// The result is 32-byte aligned and the caller frees it. A size of 0 still allocates one byte, so
// null means that the allocation failed and nothing else.
uint8_t* CopyAligned(const void* data, size_t size)
{
    auto* copy = static_cast<uint8_t*>(AllocateWithLabel(size == 0 ? 1 : size, 32, kMemSubstance, kAllocateOptionMayFail));
    if (copy != nullptr && size != 0)
        std::memcpy(copy, data, size);
    return copy;
}

// Learns the stable identifiers of data stored without them: the package's graph linked alone tells
// the identifier of each input index.
bool LearnInputIdentifiers(SubstanceSystem& system, ProceduralMaterialData& snapshot)
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    SubstanceHandle* handle = nullptr;
    const void* linked = nullptr;
    size_t linkedSize = 0;
    const dynamic_array<uint8_t>& assembly = snapshot.packageData->assembly;
    // The chain stops at the first failure, which leaves the later pointers null; the cleanup
    // below tests each pointer for that reason.
    bool ok = substanceLinkerContextInit(&context, kSubstanceKitVersion, kSubstanceLinkerMode) == 0 &&
              substanceLinkerHandleInit(&linker, context) == 0 &&
              substanceLinkerHandlePushAssemblyMemory(linker, assembly.data(), assembly.size()) == 0 &&
              substanceLinkerHandleLink(linker, &linked, &linkedSize) == 0;
    if (ok)
    {
        // The kit reads linked data 8-byte aligned.
        uint8_t* aligned = CopyAligned(linked, linkedSize);
        if (aligned != nullptr && substanceHandleInit(&handle, system.GetKitContext(), aligned, linkedSize, nullptr) == 0)
        {
            // The stored index is valid here because the package is linked alone; in a shared link
            // the indexes differ and are looked up again. An input the kit cannot describe keeps
            // its identifier.
            for (SubstanceInput& input : snapshot.inputs)
            {
                SubstanceInputDesc desc = {};
                if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                    input.internalIdentifier = desc.identifier;
            }
            substanceHandleRelease(handle);
        }
        if (aligned != nullptr)
            FreeWithLabel(aligned, kMemSubstance);
    }
    else
    {
        LogReport(kLogModeError, snapshot.materialInstanceID, "Failed to initialize substance linker");
    }
    if (linker != nullptr)
        substanceLinkerHandleRelease(linker);
    if (context != nullptr)
        substanceLinkerContextRelease(context);
    return ok;
}
} // namespace

// Linker callback for an identifier that had to be renamed because it was already taken. The user
// data is the address of the collisionTarget variable in PackSubstances, hence the double pointer,
// and a null target means that no snapshot is to be changed.
void* OnLinkerIdentifierCollision(void* userData, uint32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier)
{
    ProceduralMaterialData* snapshot = userData != nullptr ? *static_cast<ProceduralMaterialData**>(userData) : nullptr;
    if (snapshot == nullptr)
        return userData;
    if (kind == 0)
    {
        // No break here: one output can be an output of its own and also the alpha source of
        // others. If 7 becomes 9, the output with stable identifier 7 gets linked identifier 9,
        // and each output that takes alpha from 7 gets 9 as its alpha link.
        for (SubstanceOutputInfo& output : snapshot->outputs)
        {
            if (output.GetStableIdentifier() == oldIdentifier)
                output.SetLinkedIdentifier(newIdentifier);
            if (output.GetAlphaStableIdentifier() == oldIdentifier)
                output.SetAlphaLinkedIdentifier(newIdentifier);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : snapshot->inputs)
        {
            if (input.internalIdentifier == oldIdentifier)
            {
                input.linkedIdentifier = newIdentifier;
                break;
            }
        }
    }
    return userData;
}

// Describes where each channel of the final texture comes from: the source output, its channel,
// and the levels it is mapped to. Levels 0 to 1 keep a value and 1 to 0 invert it, so 0.25 becomes
// 0.75.
SubstanceShuffleRecord MakeShuffleRecord(const SubstanceOutputInfo& output)
{
    SubstanceShuffleRecord record = {};
    const uint32_t self = output.GetLinkedIdentifier();
    SubstanceShuffleChannel channels[4] = {};
    bool levels = false;
    if (output.usageMode == kProceduralUsageNormalXInAlpha)
    {
        // Red, green and blue all take the inverted second channel, and alpha takes the first,
        // which puts X in alpha.
        for (int c = 0; c < 3; ++c)
            channels[c] = {self, 1, 1.0f, 0.0f};
        channels[3] = {self, 0, 0.0f, 1.0f};
        levels = true;
    }
    else if (output.usageMode == kProceduralUsageNormalPlain)
    {
        // The channels keep their places; just the second one is inverted.
        channels[0] = {self, 0, 0.0f, 1.0f};
        channels[1] = {self, 1, 1.0f, 0.0f};
        channels[2] = {self, 2, 0.0f, 1.0f};
        channels[3] = {self, 3, 0.0f, 1.0f};
        levels = true;
    }
    else
    {
        for (uint32_t c = 0; c < 3; ++c)
            channels[c] = {self, c, 0.0f, 1.0f};
        // Alpha comes from another output only if a source is set and its linked identifier is
        // known; otherwise the output supplies its own. A grayscale source is read from channel 0
        // because its value is there, others from channel 3.
        const bool fromSource = output.alphaSource != 0 && output.GetAlphaLinkedIdentifier() != 0;
        channels[3] = {fromSource ? output.GetAlphaLinkedIdentifier() : self,
                       output.alphaSourceIsGrayscale ? 0u : 3u, 0.0f, 1.0f};
        if (output.alphaSourceIsInverted)
        {
            channels[3].levelStart = 1.0f;
            channels[3].levelEnd = 0.0f;
            levels = true;
        }
    }
    // An ARGB texture takes alpha first.
    if (output.textureFormat == kTexFormatARGB32)
    {
        record.channels[0] = channels[3];
        for (int c = 0; c < 3; ++c)
            record.channels[c + 1] = channels[c];
    }
    else
    {
        for (int c = 0; c < 4; ++c)
            record.channels[c] = channels[c];
    }
    record.levelsUsed = levels ? 1 : 0;
    return record;
}

// Replaces each output's linked identifier with that of a newly created shuffled output. It stops
// at the first error and returns the linker's code; outputs handled before that keep their new
// identifiers, and the caller marks the snapshot broken.
uint32_t ShuffleOutputs(SubstanceLinkerHandle* linker, dynamic_array<SubstanceOutputInfo>& outputs,
                        dynamic_array<SubstanceInput>& inputs)
{
    for (SubstanceOutputInfo& output : outputs)
    {
        // Saved before it is overwritten, because PackSubstances selects outputs by the identifier
        // they had before the shuffle. Alpha links are not updated here, so a later output still
        // reads its alpha from the unshuffled source.
        output.preShuffleIdentifier = output.GetLinkedIdentifier();
        const SubstanceShuffleRecord record = MakeShuffleRecord(output);
        uint32_t created = 0;
        const uint32_t code =
            substanceLinkerHandleCreateShuffledOutput(linker, &created, GetKitFormatOfTextureFormat(output.textureFormat),
                                                      static_cast<uint32_t>(output.mipmaps), kSubstanceShuffleMode, &record);
        if (code != 0)
            return code;
        output.SetLinkedIdentifier(created);
        // An input that alters the alpha source now alters this output too. If output 10 takes
        // alpha from 12, each input that lists 12 also gets 10; the set ignores repeats.
        if (output.alphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(output.GetAlphaStableIdentifier()) != 0)
                    input.alteredTexturesUID.insert(output.GetStableIdentifier());
    }
    return 0;
}

// Stores a copy that the package then owns. An existing block under the name is left alone and
// gives false, since handles may still point to its data.
bool SaveLinkedDataToPackage(SubstancePackageData& package, const core::string& name, const void* data, size_t size)
{
    if (package.linkedData.count(name) != 0)
    {
        LogReport(kLogModeWarning, 0, "Trying to save linked substance data to a package that already has it");
        return false;
    }
    uint8_t* copy = CopyAligned(data, size);
    if (copy == nullptr)
    {
        LogReport(kLogModeWarning, 0, "Could not allocate memory for a Substance package linked data");
        return false;
    }
    package.linkedData[name] = SubstanceLinkedBlock{copy, size};
    return true;
}

namespace
{
void MarkBroken(SubstanceSystem::SnapshotList& list)
{
    for (ProceduralMaterialData* snapshot : list)
        snapshot->flags |= kProceduralBroken;
}

// Packs the linked handle for the packed snapshots; false when they are all broken.
bool BuildLinkedHandle(SubstanceLinkerHandle* linker, SubstanceSystem::SnapshotList& packed,
                       SubstanceLinkedHandle*& result)
{
    SubstanceLinkedHandle* handle = CreateLinkedHandle();
    if (handle == nullptr)
    {
        LogReport(kLogModeError, 0, "Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(packed);
        return false;
    }
    ProceduralMaterialData& first = *packed.front();
    const core::string& name = first.prototypeName;
    SubstancePackageData* package = first.packageData;
    // Only a lone snapshot can use the package's block, because data linked from several materials
    // does not belong to one graph name. When the block exists, the link step is skipped and
    // linked stays null.
    const bool reuse = packed.size() == 1 && first.HasFlag(kProceduralLinkedDataInPackage) && package != nullptr &&
                       package->linkedData.count(name) != 0;
    const void* linked = nullptr;
    size_t linkedSize = 0;
    if (!reuse && substanceLinkerHandleLink(linker, &linked, &linkedSize) != 0)
    {
        LogReport(kLogModeError, first.materialInstanceID, "Failed to pack substances (substanceLinkerHandleLink)");
        MarkBroken(packed);
        ReleaseLinkedHandle(handle);
        return false;
    }
    if (packed.size() == 1 && first.HasFlag(kProceduralLinkedDataInPackage) && package != nullptr)
    {
        if (!reuse && !SaveLinkedDataToPackage(*package, name, linked, linkedSize))
        {
            LogReport(kLogModeWarning, first.materialInstanceID, "Failed to save SBSBIN data for material %s",
                      name.c_str());
        }
        // Finds the block whether it was reused or saved just now. If saving failed there is none,
        // and the handle gets its own copy below.
        auto stored = package->linkedData.find(name);
        if (stored != package->linkedData.end())
        {
            handle->linkedData = stored->second.data;
            // Tells ReleaseLinkedHandle not to free the data, which the package may lend to
            // further handles.
            handle->ownedByPackage = true;
            linkedSize = stored->second.size;
        }
    }
    // Reached with a null pointer only after a real link, since reuse implies that the block was
    // found; linked is therefore valid here.
    if (handle->linkedData == nullptr)
    {
        handle->linkedData = CopyAligned(linked, linkedSize);
        handle->ownedByPackage = false;
        if (handle->linkedData == nullptr)
        {
            LogReport(kLogModeError, 0, "Could not allocate memory for Substance linked data");
            MarkBroken(packed);
            ReleaseLinkedHandle(handle);
            return false;
        }
    }
    handle->kitHandleSize = linkedSize;
    result = handle;
    return true;
}
} // namespace

// Runs in a fixed order: push and shuffle each snapshot, select outputs, link, reset the packages,
// then open the kit handle. Snapshots that pass every step end up with the shared handle.
void PackSubstances(SubstanceSystem& system, SubstanceSystem::SnapshotList& snapshots)
{
    if (snapshots.empty())
        return;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    // The snapshot being pushed: the collision callback changes only it.
    ProceduralMaterialData* collisionTarget = nullptr;
    if (substanceLinkerContextInit(&context, kSubstanceKitVersion, kSubstanceLinkerMode) != 0 ||
        substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackCollision,
                                          reinterpret_cast<void*>(&OnLinkerIdentifierCollision), &collisionTarget) != 0 ||
        substanceLinkerHandleInit(&linker, context) != 0)
    {
        LogReport(kLogModeError, 0, "Failed to initialize substance linker");
        MarkBroken(snapshots);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        return;
    }

    SubstanceSystem::SnapshotList packed;
    for (ProceduralMaterialData* snapshot : snapshots)
    {
        // These snapshots are passed over without being marked broken here.
        if (snapshot->HasFlag(kProceduralBroken) || snapshot->loadingBehavior == kProceduralBakeAndDiscard ||
            snapshot->packageData == nullptr)
            continue;
        collisionTarget = snapshot;
        // The linked identifiers are set before the push because the collision callback corrects
        // them while it runs; setting them afterwards would undo the renames.
        for (SubstanceOutputInfo& output : snapshot->outputs)
            output.SetLinkedIdentifier(output.GetStableIdentifier());
        // A first input with identifier 0 stands for data stored without identifiers, so they are
        // learned before being copied to the linked ones.
        if (!snapshot->inputs.empty() && snapshot->inputs[0].internalIdentifier == 0 &&
            !LearnInputIdentifiers(system, *snapshot))
            continue;
        for (SubstanceInput& input : snapshot->inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (SubstanceOutputInfo& output : snapshot->outputs)
            output.SetAlphaLinkedIdentifier(output.GetAlphaStableIdentifier());
        SubstancePackageData& package = *snapshot->packageData;
        // One push brings in all graphs of a package, so a different graph needs no second push,
        // but a repeated graph needs its own copy. For materials A, B, A from one package, the
        // first A pushes, B does not, and the second A pushes again, with its identifiers renamed
        // by the callback.
        if (!package.pushed || package.pushedNames.count(snapshot->prototypeName) != 0)
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker, package.assembly.data(), package.assembly.size()) != 0)
            {
                LogReport(kLogModeError, snapshot->materialInstanceID,
                          "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
                continue;
            }
        }
        package.pushed = true;
        package.pushedNames.insert(snapshot->prototypeName);
        if (const uint32_t code = ShuffleOutputs(linker, snapshot->outputs, snapshot->inputs))
        {
            LogReport(kLogModeError, snapshot->materialInstanceID, "Failed to pack substance (ShuffleOutputs, %d)",
                      static_cast<int>(code));
            snapshot->flags |= kProceduralBroken;
            continue;
        }
        // The values are kept as floats, but the linker takes four integers, so they are converted
        // first. The linked identifier is used because the push may have renamed the input.
        if (snapshot->HasFlag(kProceduralConstantSpecials))
        {
            for (SubstanceInput& input : snapshot->inputs)
            {
                if (!IsSubstanceSpecialInputName(input.name))
                    continue;
                int32_t values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = brenic::FloatToInt32(input.value.scalar[i]);
                if (substanceLinkerHandleFixConstant(linker, input.linkedIdentifier, values) != 0)
                    break;
            }
        }
        packed.push_back(snapshot);
    }
    // Later linker calls then find no target, so a callback during them changes no snapshot.
    collisionTarget = nullptr;

    SubstanceLinkedHandle* handle = nullptr;
    bool linked = false;
    if (!packed.empty())
    {
        // Starts from an empty selection, so that only the outputs picked in the loop below are
        // selected.
        if (substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectNone, 0) != 0)
        {
            LogReport(kLogModeError, 0, "Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkBroken(packed);
            packed.clear();
        }
        // Runs backwards because erasing shifts the entries after it: if entry 1 of 3 goes, old
        // entry 2, already handled, moves to 1 and the loop goes on with 0. The break keeps a
        // second failing output from erasing another snapshot.
        for (size_t i = packed.size(); i-- > 0;)
        {
            ProceduralMaterialData& snapshot = *packed[i];
            for (const SubstanceOutputInfo& output : snapshot.outputs)
            {
                if (const uint32_t code =
                        substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectOne, output.preShuffleIdentifier))
                {
                    LogReport(kLogModeError, snapshot.materialInstanceID,
                              "Failed to pack substance (Substance_Linker_Select_Select, %d)", static_cast<int>(code));
                    snapshot.flags |= kProceduralBroken;
                    packed.erase(packed.begin() + static_cast<ptrdiff_t>(i));
                    break;
                }
            }
        }
        linked = !packed.empty() && BuildLinkedHandle(linker, packed, handle);
    }

    // Always: every package leaves this link, and the linker goes, whatever failed above.
    for (ProceduralMaterialData* snapshot : snapshots)
    {
        // The push state holds for one linker only. If it were kept, the next link would take the
        // assembly as already pushed and leave it out. Snapshots sharing a package reset it more
        // than once, which changes nothing.
        if (snapshot->packageData != nullptr)
        {
            snapshot->packageData->pushed = false;
            snapshot->packageData->pushedNames.clear();
        }
    }
    // Comes after BuildLinkedHandle, which has copied the linked data by now.
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
    if (!linked)
        return;

    ProceduralMaterialData& first = *packed.front();
    if (substanceHandleInit(&handle->kitHandle, system.GetKitContext(), handle->linkedData, handle->kitHandleSize,
                            nullptr) != 0)
    {
        // Cleared so that ReleaseLinkedHandle does not release a kit handle that failed to open.
        handle->kitHandle = nullptr;
        LogReport(kLogModeError, first.materialInstanceID, "Failed to pack substances (substanceHandleInit)");
        MarkBroken(packed);
        ReleaseLinkedHandle(handle);
        return;
    }
    for (ProceduralMaterialData* snapshot : packed)
    {
        bool complete = true;
        for (SubstanceInput& input : snapshot->inputs)
        {
            // An index from an earlier link means nothing in this handle, so it is reset to a
            // not-found mark and searched for by linked identifier until the kit reports no more
            // inputs.
            input.internalIndex = 0xFFFFFFFFu;
            SubstanceInputDesc desc = {};
            for (uint32_t index = 0; substanceHandleGetInputDesc(handle->kitHandle, index, &desc) == 0; ++index)
            {
                if (desc.identifier == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            }
            if (input.internalIndex == 0xFFFFFFFFu && !IsConstantSpecial(*snapshot, input))
                complete = false;
        }
        if (!complete)
        {
            LogReport(kLogModeError, snapshot->materialInstanceID, "Failed to pack substances (SubstanceInputDesc)");
            // Only this snapshot is broken; the others still take the handle.
            snapshot->flags |= kProceduralBroken;
            continue;
        }
        handle->usersPending.fetch_add(1);
        snapshot->flags |= kProceduralFirstResultsPending;
        snapshot->SetLinkedHandle(handle);
    }
    // Drops the reference from CreateLinkedHandle. If no snapshot was complete it is the last one,
    // and the kit handle and record go with it.
    ReleaseLinkedHandle(handle);
}
