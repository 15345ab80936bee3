/*
 * Switches the active kit handle and its memory budget, tracks the materials that use each handle,
 * and feeds decoded textures to the kit. When the kit asks for a texture, OnKitImageInput files a
 * request and blocks until another thread runs DecodeTextureInput, which fills the image and
 * signals. A kit handle release during generation and changes to the users map cross between
 * threads as messages.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/NormalMapUnpacking.h"
#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralObjects.h"
#include "Runtime/Textures/Procedural/SubstanceLinkedHandle.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint64_t kBudgetLevels[4] = {64ull << 20, 128ull << 20, 256ull << 20, 0};
const int32_t kProcessorUseOff = 1;
const int32_t kProcessorUseOn = 9;

} // namespace

// Fills the raw resource record, then starts the handle. Failures are only logged, and a failed
// set does not stop the start.
void SubstanceSystem::SetMemoryBudget(SubstanceLinkedHandle* handle, bool active)
{
    SubstanceResources resources = {};
    const int32_t processors = std::max(1, m_ProcessorCount > 0 ? m_ProcessorCount : GetProcessorCount());
    // At least 1, so index 0 stays on with a single processor. With 8 processors and usage 2, half
    // is 4 and indexes 4 to 31 are off.
    const int32_t half = std::max(1, processors / 2);
    for (int32_t index = 0; index < 32; ++index)
    {
        const bool off = (m_ProcessorUsage == 1 && index > 0) || (m_ProcessorUsage == 2 && index >= half);
        resources.bytes[4 + index] = static_cast<uint8_t>(off ? kProcessorUseOff : kProcessorUseOn);
    }
    uint64_t budget;
    // An active level outside 0 to 3 falls back to 64 MiB; such an idle level, like the default 4,
    // leaves a budget of 1 byte.
    if (active)
        budget = handle->activeLevel >= 0 && handle->activeLevel <= 3 ? kBudgetLevels[handle->activeLevel] : 64ull << 20;
    else
        budget = handle->idleLevel >= 0 && handle->idleLevel <= 3 ? kBudgetLevels[handle->idleLevel] : 1;
    std::memcpy(resources.bytes + 72, &budget, sizeof budget);
    if (substanceHandleSetHardResources(handle->kitHandle, 0, &resources, nullptr, 0) != 0)
        LogReport(kLogModeError, 0, "Failed to set substance memory budget");
    if (substanceHandleStart(handle->kitHandle, 0) != 0)
        LogReport(kLogModeError, 0, "Failed to update substance memory budget");
}

void SubstanceSystem::ActivateHandle(SubstanceLinkedHandle* handle)
{
    SubstanceLinkedHandle* previous = m_ActiveHandle.load();
    // A failed exchange reloads previous, so the loop ends with exactly the pointer it replaced by
    // null.
    while (!m_ActiveHandle.compare_exchange_weak(previous, nullptr))
    {
    }
    if (previous != nullptr && previous->kitHandle != handle->kitHandle)
        SetMemoryBudget(previous, false);
    SetMemoryBudget(handle, true);
    m_ActiveHandle.store(handle);
}

// The message carries just the kit handle, because ReleaseLinkedHandle deletes the record that
// held it.
void ReleaseKitHandle(SubstanceSystem& system, SubstanceHandle* kitHandle)
{
    if (Thread::CurrentThreadIsMainThread() && system.IsProcessingThreadBusy())
    {
        SubstanceMessage message;
        message.kind = kSubstanceMessageReleaseKitHandle;
        message.pointer = kitHandle;
        system.PostFront(message);
        return;
    }
    substanceHandleRelease(kitHandle);
}

void SubstanceSystem::AddHandleUser(SubstanceLinkedHandle* handle, int32_t material)
{
    m_HandleUsers[handle].insert(material);
}

// Keeps the entry even when its last user goes, so GetHandleUsers can return an empty set as well
// as null.
void SubstanceSystem::RemoveHandleUser(SubstanceLinkedHandle* handle, int32_t material)
{
    auto users = m_HandleUsers.find(handle);
    if (users != m_HandleUsers.end())
        users->second.erase(material);
}

// Must run before the record is freed: the map is keyed by address, so a stale entry would pass
// its users to a later handle at the same address.
void SubstanceSystem::ForgetHandle(SubstanceLinkedHandle* handle)
{
    SubstanceLinkedHandle* expected = handle;
    m_ActiveHandle.compare_exchange_strong(expected, nullptr);
    if (Thread::CurrentThreadIsMainThread())
    {
        m_HandleUsers.erase(handle);
        return;
    }
    // The main thread reads the users map; it changes there, in report order.
    SubstanceMessage message;
    // The kind that OnKitImageInput uses to add a user, here with ID 0. The record is deleted
    // after this call, so the receiver may use the pointer as a key but must not read through it.
    message.kind = kSubstanceMessageAddHandleUser;
    message.pointer = handle;
    message.instanceID = 0;
    Report(message);
}

const SubstanceSystem::IDSet* SubstanceSystem::GetHandleUsers(SubstanceLinkedHandle* handle) const
{
    auto users = m_HandleUsers.find(handle);
    return users != m_HandleUsers.end() ? &users->second : nullptr;
}

void SubstanceSystem::ReleaseInputImages(SubstanceLinkedHandle* handle)
{
    const IDSet* users = GetHandleUsers(handle);
    if (users == nullptr)
        return;
    for (int32_t id : *users)
        if (ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(id))
            for (SubstanceImageInput& image : material->GetData().imageInputs)
                image.DropImage();
}

// There is one set of request fields, so requests must not overlap, and a caller on the thread
// that runs DecodeTextureInput would wait forever.
void SubstanceSystem::RequestTextureInput(int32_t material, int32_t texture, Image* destination)
{
    m_InputRequestMaterial = material;
    m_InputRequestTexture = texture;
    m_InputRequestImage = destination;
    // Raising the flag comes last; otherwise the decoder could read old fields or have its
    // completion wiped out.
    m_InputRequestDone.store(0);
    m_InputRequestFlag.store(1);
    while (m_InputRequestDone.load() == 0)
        m_ReportSemaphore.WaitForSignal();
}

// Once the flag is taken, each path must set done and signal, or the requesting thread stays
// blocked. A texture that cannot be read gives opaque red.
void SubstanceSystem::DecodeTextureInput()
{
    if (!ExchangeRequestFlag())
        return;
    Image& destination = *m_InputRequestImage;
    Texture2D* texture = ResolveProceduralObject<Texture2D>(m_InputRequestTexture);
    if (texture != nullptr)
    {
        destination.ReformatImage(std::max(1, texture->GetDataWidth()), std::max(1, texture->GetDataHeight()),
                                  kTexFormatRGBA32);
        if (texture->ExtractImage(destination, kBlitModeCopy, false, 0))
        {
            if (texture->GetUsageMode() == kProceduralUsageNormalXInAlpha)
                UnpackNormalMapImage(destination);
            destination.FlipImageY();
            // Set before the signal: a waiter woken earlier could still read 0 and go back to
            // waiting.
            m_InputRequestDone.store(1);
            m_ReportSemaphore.Signal();
            return;
        }
        ProceduralMaterial* material = ResolveProceduralObject<ProceduralMaterial>(m_InputRequestMaterial);
        const char* name = material != nullptr ? material->GetName() : "";
        const SharedTextureData* data = texture->GetTextureData();
        if (data == nullptr || data->GetDataSize() == 0)
            LogReport(kLogModeError, texture->GetInstanceID(),
                      "ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a reimport", name);
        else
            LogReport(kLogModeError, texture->GetInstanceID(),
                      "ProceduralMaterial(%s): Texture input is compressed in undecompressable format, you should "
                      "switch it to RAW, then reimport the material",
                      name);
    }
    // A missing texture leaves the new image without a size, so it gets one pixel; after a failed
    // extraction it already has the texture's size.
    if (!destination.IsValidImage())
        destination.ReformatImage(1, 1, kTexFormatRGBA32);
    destination.ClearImage(ColorRGBA8(255, 0, 0, 255));
    m_InputRequestDone.store(1);
    m_ReportSemaphore.Signal();
}

// Lends the kit the pixels of an image that stays on the input and is reused by later calls, so it
// must outlive the kit's use of it.
void SubstanceSystem::OnKitImageInput(void* userData, SubstanceHandle*, SubstanceKitImageInput* input)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(userData);
    auto* image = static_cast<SubstanceImageInput*>(input->userData);
    ProceduralMaterialData* snapshot = system.m_CurrentSnapshot;
    if (image == nullptr || snapshot == nullptr)
        return;
    if (image->image == nullptr)
    {
        image->image = PLIMO_NEW(Image, kMemSubstance)();
        system.RequestTextureInput(snapshot->materialInstanceID, image->texture, image->image);
        if (snapshot->linkedHandle != nullptr)
        {
            SubstanceMessage user;
            user.kind = kSubstanceMessageAddHandleUser;
            user.pointer = snapshot->linkedHandle;
            user.instanceID = snapshot->materialInstanceID;
            system.Report(user);
        }
    }
    input->pixels = image->image->data;
    input->width = static_cast<uint32_t>(image->image->width);
    input->height = static_cast<uint32_t>(image->image->height);
}
