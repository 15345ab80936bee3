/*
 * Turns a material snapshot into texture pixels and posts them to the report queue.
 * GenerateSnapshot clears old results and calls GenerateProceduralMaterial, which tries the cache
 * first and otherwise drives the kit's handle. There, inputs and outputs are pushed twice, first
 * as real values and then as hints, before the computation starts. The toRequest set carries the
 * wanted outputs through these passes, and changed tells whether there is anything to compute. The
 * value pass has to come first, because the hint pass clears the input flags that it reads.
 */
#include "Platform/Brenic/Numbers.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Procedural/SubstanceGeneration.h"
#include "Runtime/Textures/Procedural/SubstanceLinkedHandle.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <vector>

namespace
{
bool IsSpecial(const ProceduralMaterialData& data, const SubstanceInput& input)
{
    return data.HasFlag(kProceduralConstantSpecials) && IsSubstanceSpecialInputName(input.name);
}
} // namespace

// The value pass pushes inputs and collects the outputs they alter; the hint pass pushes hints and
// clears the flags. A special input is never pushed as a value: when dirty it only requests its
// outputs, otherwise it is skipped in both passes.
void ApplySubstanceInputs(SubstanceSystem& system, ProceduralMaterialData& snapshot, bool& changed, bool hintPass,
                          StableIdentifierSet& toRequest)
{
    SubstanceHandle* handle = snapshot.GetKitHandle();
    const int32_t material = snapshot.materialInstanceID;
    size_t imageIndex = 0;
    for (SubstanceInput& input : snapshot.inputs)
    {
        const bool special = IsSpecial(snapshot, input);
        const bool dirty = (input.flags & kSubstanceInputDirty) != 0;
        if (dirty)
            changed = true;
        if (special && !dirty)
            continue;
        if (hintPass)
        {
            // The hinted flag is not cleared, so such an input is hinted again on later runs. The
            // never-hinted flag suppresses just the push; changed is still set.
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputHinted)) != 0)
            {
                if ((input.flags & kSubstanceInputNeverHinted) == 0)
                    if (const uint32_t code = substanceHandlePushInput(handle, kSubstancePushHint, input.internalIndex,
                                                                       static_cast<uint32_t>(input.internalType), nullptr))
                        system.ReportError(material, code, "Failed to apply substance input as hint");
                changed = true;
                input.flags &= ~kSubstanceInputChanged;
            }
            if ((input.flags & kSubstanceInputDirty) != 0)
            {
                changed = true;
                input.flags &= ~kSubstanceInputDirty;
            }
        }
        else if ((dirty || (input.flags & kSubstanceInputChanged) != 0 ||
                  input.internalType == kSubstanceInputTypeImage) &&
                 !special)
        {
            const uint32_t type = static_cast<uint32_t>(input.internalType);
            uint32_t code = 0;
            bool pushed = true;
            if (input.internalType >= kSubstanceInputTypeFloat && input.internalType <= kSubstanceInputTypeFloat4)
            {
                code = substanceHandlePushInput(handle, 0, input.internalIndex, type, input.value.scalar);
            }
            else if (IsSubstanceIntegerType(input.internalType))
            {
                // Values are kept as floats, so all four are converted whatever the input's width;
                // the type passed along tells the kit which integer input it is.
                int32_t values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = brenic::FloatToInt32(input.value.scalar[i]);
                code = substanceHandlePushInput(handle, 0, input.internalIndex, type, values);
            }
            else if (input.internalType == kSubstanceInputTypeImage)
            {
                if (imageIndex < snapshot.imageInputs.size())
                {
                    SubstanceImageInput& image = snapshot.imageInputs[imageIndex];
                    // Points back into snapshot.imageInputs, so that container must not move its
                    // elements while the kit still uses the record.
                    image.record.userData = &image;
                    code = substanceHandlePushInput(handle, 0, input.internalIndex, type, &image.record);
                }
                else
                {
                    system.ReportError(material, 0, "Failed to apply substance input image");
                    pushed = false;
                }
            }
            else
            {
                system.ReportError(material, 0, "Unsupported substance input type");
                pushed = false;
            }
            if (pushed && code != 0)
                system.ReportError(material, 0, "Failed to apply substance input");
            // These ids are later matched against GetStableIdentifier. They are added even if the
            // push failed.
            for (uint32_t id : input.alteredTexturesUID)
                toRequest.insert(id);
        }
        else if (special)
        {
            for (uint32_t id : input.alteredTexturesUID)
                toRequest.insert(id);
        }
        // The nth image input belongs to the nth entry of imageInputs, so the index advances in
        // the hint pass too, where no image value is pushed.
        if (input.internalType == kSubstanceInputTypeImage)
            ++imageIndex;
    }
}

void RequestSubstanceOutputs(SubstanceSystem& system, ProceduralMaterialData& snapshot, bool& changed, bool hintPass,
                             StableIdentifierSet& toRequest, const StableIdentifierSet& fromCache)
{
    if (!hintPass)
    {
        // Outputs with a texture but no content yet are wanted even if no input changed. The hint
        // pass reuses the set, so it does not look for them again.
        for (const SubstanceOutputInfo& output : snapshot.outputs)
        {
            if (output.texture != 0 && !output.present)
            {
                toRequest.insert(output.GetStableIdentifier());
                changed = true;
            }
        }
    }
    // The kit is asked by linked identifier; the table leads from that back to the output. It is
    // rebuilt on each call and holds only what is requested.
    auto& table = system.GetOutputTable();
    table.clear();
    std::vector<uint32_t, stl_allocator<uint32_t, kMemSubstance>> list;
    for (const SubstanceOutputInfo& output : snapshot.outputs)
    {
        const uint32_t stable = output.GetStableIdentifier();
        // Outputs without a texture, not wanted or already loaded from the cache are left out, so
        // callers may add ids to toRequest freely.
        if (output.texture == 0 || toRequest.count(stable) == 0 || fromCache.count(stable) != 0)
            continue;
        table[output.GetLinkedIdentifier()] = output;
        list.push_back(output.GetLinkedIdentifier());
    }
    if (list.empty())
    {
        // Nothing to compute: this cancels the changes seen so far. With the set empty, the hint
        // pass also ends here and resets changed once more, so no computation starts unless the
        // caller forces one.
        toRequest.clear();
        changed = false;
        return;
    }
    if (const uint32_t code = substanceHandlePushOutputs(snapshot.GetKitHandle(),
                                                         hintPass ? kSubstanceOutputsByIdentifierHint
                                                                  : kSubstanceOutputsByIdentifier,
                                                         list.data(), static_cast<uint32_t>(list.size()), nullptr))
        system.ReportError(snapshot.materialInstanceID, code, "Failed to apply substance texture outputs");
}

bool GenerateProceduralMaterial(SubstanceSystem& system, ProceduralMaterialData& snapshot)
{
    // Returns true with no results, which GenerateSnapshot still answers with a no-result message.
    if (snapshot.HasFlag(kProceduralBroken))
        return true;
    StableIdentifierSet fromCache;
    if (LoadOutputsFromCache(system, snapshot, fromCache))
    {
        // A full cache hit never reaches the kit. Only the dirty marks are cleared;
        // kSubstanceInputChanged stays, as the kit has not received those values.
        for (SubstanceInput& input : snapshot.inputs)
            input.flags &= ~kSubstanceInputDirty;
        snapshot.flags &= ~kProceduralAllInputsDirty;
        return true;
    }
    SubstanceHandle* handle = snapshot.GetKitHandle();
    if (handle == nullptr)
        return false;
    system.ActivateHandle(snapshot.linkedHandle);
    bool changed = false;
    // Read before the flag is cleared, because it is needed again after the input pass and after
    // the requests.
    const bool allDirty = snapshot.HasFlag(kProceduralAllInputsDirty);
    snapshot.flags &= ~kProceduralAllInputsDirty;
    const bool readable = snapshot.HasFlag(kProceduralReadable);
    StableIdentifierSet toRequest;
    ApplySubstanceInputs(system, snapshot, changed, false, toRequest);
    if (allDirty || readable)
        for (const SubstanceOutputInfo& output : snapshot.outputs)
            toRequest.insert(output.GetStableIdentifier());
    RequestSubstanceOutputs(system, snapshot, changed, false, toRequest, fromCache);
    ApplySubstanceInputs(system, snapshot, changed, true, toRequest);
    RequestSubstanceOutputs(system, snapshot, changed, true, toRequest, fromCache);
    // Set again because RequestSubstanceOutputs may have reset it when its list was empty.
    if (allDirty || readable)
        changed = true;
    if (readable || changed)
    {
        if (const uint32_t code = substanceHandleStart(handle, 0))
            system.ReportError(snapshot.materialInstanceID, code, "Failed to start substance computation");
        substanceHandleFlush(handle);
        // Must follow the start and the flush, since it writes whatever the result map holds at
        // this moment.
        WriteCacheFiles(snapshot, system.GetGenerationResults(), fromCache);
        return true;
    }
    // Flushed on this path too, so values and hints pushed above are not left behind unflushed.
    substanceHandleFlush(handle);
    return false;
}

// Takes over the snapshot: it is deleted here when the system is not ready, otherwise its pointer
// travels in the integrate message.
void SubstanceSystem::GenerateSnapshot(ProceduralMaterialData* snapshot)
{
    if (!IsReady())
    {
        SubstanceMessage none;
        none.kind = kSubstanceMessageNoResult;
        none.ids.id = snapshot->materialInstanceID;
        Report(none);
        DeleteSnapshot(snapshot);
        return;
    }
    SetCurrentSnapshot(snapshot);
    auto& results = GetGenerationResults();
    // Results can remain from a run that returned false, for example after a partial cache hit
    // without a handle, so their pixels are released first.
    for (auto& [texture, output] : results)
        OnFree(output.pixels);
    results.clear();
    const bool report = GenerateProceduralMaterial(*this, *snapshot);
    // Copied before posting, so the messages below need not read a snapshot that has already been
    // handed on.
    const int32_t material = snapshot->materialInstanceID;
    // The lock is held over the whole group, with the integrate message ahead of the results.
    // Three textures give four messages; an empty run gives two.
    LockReports();
    SubstanceMessage integrate;
    integrate.kind = kSubstanceMessageIntegrate;
    integrate.pointer = snapshot;
    // Counted before posting, so the count never falls behind the queue.
    m_PendingMessages.fetch_add(1);
    Post(m_ReportQueue, integrate);
    // A computation that gave nothing still answers the request, so the pending count comes back.
    if (report && !results.empty())
    {
        for (auto& [texture, output] : results)
        {
            SubstanceMessage result;
            result.kind = kSubstanceMessageResult;
            result.ids.id = material;
            result.ids.value = texture;
            result.output = output;
            m_PendingMessages.fetch_add(1);
            Post(m_ReportQueue, result);
        }
        // Clears without freeing: the pixel pointers now belong to the posted messages.
        results.clear();
    }
    else
    {
        SubstanceMessage none;
        none.kind = kSubstanceMessageNoResult;
        none.ids.id = material;
        m_PendingMessages.fetch_add(1);
        Post(m_ReportQueue, none);
    }
    UnlockReports();
    SetCurrentSnapshot(nullptr);
}
