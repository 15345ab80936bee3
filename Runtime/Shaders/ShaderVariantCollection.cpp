/*
 * Stores lists of shader variants and prepares them on the device by drawing with each one's pass.
 * Transfer converts between the in-memory entries and a stored form with keyword names, rebuilding
 * the entries through AddVariant after a read. WarmUp opens a frame if needed, creates one tiny
 * triangle and hands it to ForEachVariantPass, which resolves each variant to a pass and calls
 * WarmUpVariantPass on it. That function applies the pass and submits the same triangle again, so
 * one chunk serves the whole collection.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Shaders/Serialized/StoredMap.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <algorithm>
#include <cstring>

PLIMO_REGISTER_CLASS(ShaderVariantCollection, 200);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)

namespace
{
// A variant as files hold it: keyword names, since keyword bits are numbered anew in every run.
struct StoredVariant
{
    DECLARE_SERIALIZE_TYPE("ShaderVariant")
    core::string keywords;
    int32_t passType = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(keywords, "m_Keywords");
        transfer.Transfer(passType, "m_PassType");
    }
};

// Position, normal, colour, two texture sets and tangent packed in one stream: 60 bytes a vertex.
const uint32_t kWarmUpChannels = 0x9F;
const uint32_t kWarmUpStride = 60;
const uint32_t kWarmUpVertices = 3;
const int kLastPassType = 13;

// Each row gives a channel and where it sits in the vertex, at byte offsets 0, 12, 24, 28, 36 and
// 44; the last one takes 16 bytes and ends at 60, which is kWarmUpStride. Offsets do not move when
// a channel is left out: its entry just stays zero.
VertexChannelsInfo WarmUpLayout(uint32_t channelMask)
{
    struct Entry
    {
        int channel;
        ChannelInfo info;
    };
    static const Entry kLayout[] = {{0, {0, 0, 0, 3}},  {1, {0, 12, 0, 3}}, {2, {0, 24, 2, 4}},
                                    {3, {0, 28, 0, 2}}, {4, {0, 36, 0, 2}}, {7, {0, 44, 0, 4}}};
    VertexChannelsInfo layout = {};
    for (const Entry& entry : kLayout)
        if ((channelMask & (1u << entry.channel)) != 0)
            layout.channels[entry.channel] = entry.info;
    return layout;
}
} // namespace

ShaderVariantCollection::ShaderVariantCollection(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Shaders(kMemShader)
{
}

ShaderVariantCollection::~ShaderVariantCollection() = default;

template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    StoredMap<PPtr<Shader>, dynamic_array<StoredVariant>> stored;
    // On reading, stored starts out empty and is filled by the transfer below.
    if (!transfer.IsReading())
    {
        for (const ShaderEntry& entry : m_Shaders)
        {
            stored.push_back(std::make_pair(PPtr<Shader>(entry.shaderInstanceID),
                                            dynamic_array<StoredVariant>(kMemTempAlloc)));
            for (const Variant& variant : entry.variants)
            {
                StoredVariant& out = *stored.back().second.emplace_back();
                variant.keywords.ToString(out.keywords);
                out.passType = variant.passType;
            }
        }
    }
    transfer.Transfer(stored, "m_Shaders");
    bool changed = transfer.IsReading() && transfer.DidReadLastField();
    // Transfer types that have GetWriteBack decide through it alone whether the members are
    // updated; for the others only a read that found the field does. A plain write therefore stops
    // at the return below.
    if constexpr (requires { transfer.GetWriteBack(); })
        changed = transfer.GetWriteBack();
    if (!changed)
        return;
    // The stored rows were made one per entry and in the same order, so index i means the same
    // shader in both lists.
    if (transfer.IsRemapPPtrTransfer())
    {
        // The remap visits only the references: the variants stay as they are.
        for (size_t i = 0; i < stored.size(); ++i)
            m_Shaders[i].shaderInstanceID = stored[i].first.GetInstanceID();
        return;
    }
    // Rebuilding through AddVariant merges rows that name the same shader, and a shader stored
    // without variants leaves no entry.
    m_Shaders.clear();
    for (const auto& [shader, variants] : stored)
        for (const StoredVariant& in : variants)
        {
            Variant variant;
            variant.keywords.FromString(in.keywords.c_str());
            variant.passType = in.passType;
            AddVariant(shader.GetInstanceID(), variant);
        }
}

void ShaderVariantCollection::AddVariant(int32_t shaderInstanceID, const Variant& variant)
{
    // The binary search needs entries in ascending ID order, and inserting at the place it finds
    // keeps them so. With IDs 10 and 30, ID 20 goes in at index 1. Variants are appended in call
    // order without a check for duplicates.
    auto at =
        std::lower_bound(m_Shaders.begin(), m_Shaders.end(), shaderInstanceID,
                         [](const ShaderEntry& entry, int32_t id) { return entry.shaderInstanceID < id; });
    if (at == m_Shaders.end() || at->shaderInstanceID != shaderInstanceID)
        at = m_Shaders.insert(at, ShaderEntry{shaderInstanceID, dynamic_array<Variant>(kMemShader)});
    at->variants.push_back(variant);
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the checks below, so a call with no shaders or no device also uses up the single
    // run, and variants added later are not drawn by another call.
    m_WarmedUp = true;
    GfxDevice* current = GetUncheckedGfxDevice();
    if (m_Shaders.empty() || current == nullptr)
        return;
    GfxDevice& device = *current;
    // Remembers who opened the frame, so that a caller's own frame is never ended here.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            // The frame was begun even though the state is not valid, so it still has to be ended.
            device.EndFrame();
            return;
        }
    }
    DynamicVBOChunkHandle chunk;
    if (DynamicVBO* vbo = CreateWarmUpTriangle(device, chunk))
    {
        // The block closes before EndFrame, so keep goes out of scope while the frame is still
        // open.
        DeviceMatricesState keep(device);
        SetUnitOrthoProjection(device, -1.0f, 100.0f);
        ForEachVariantPass(&WarmUpVariantPass, vbo, &chunk);
    }
    if (openedFrame)
        device.EndFrame();
}

void ShaderVariantCollection::ForEachVariantPass(VariantPassFunction function, DynamicVBO* vbo,
                                                 const DynamicVBOChunkHandle* chunk) const
{
    // One context serves all calls, so whatever a callback changes in it is seen by the next one.
    ShaderPassContext context;
    if (const ShaderPassContext* global = GetDefaultPassContext())
        context.CopyFrom(*global);
    for (const ShaderEntry& entry : m_Shaders)
    {
        Shader* shader = ObjectCast<Shader>(Object::IDToPointer(entry.shaderInstanceID));
        ShaderLab::RuntimeShader* shaderLab = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        // An ID that no longer leads to a loaded shader is skipped with all its variants.
        if (shaderLab == nullptr)
            continue;
        for (const Variant& variant : entry.variants)
        {
            if (variant.passType > kLastPassType)
                continue;
            // The first pass of that light mode in the first sub-shader within the LOD that has one.
            for (int s = 0; s < shaderLab->GetSubShaderCount(); ++s)
            {
                ShaderLab::SubShader& subShader = shaderLab->GetSubShader(s);
                if (subShader.lod > Shader::GetGlobalMaximumLOD())
                    continue;
                ShaderLab::Pass* found = nullptr;
                for (int p = 0; p < subShader.GetPassCount() && found == nullptr; ++p)
                    if (subShader.GetPass(p)->GetLightMode() == variant.passType)
                        found = subShader.GetPass(p);
                if (found == nullptr)
                    continue;
                // The search ends at the first sub-shader with a matching pass even if that pass
                // is not a normal one; the variant is then left out and later sub-shaders are not
                // tried.
                if (found->GetType() == ShaderLab::kPassNormal)
                    function(*shader, s, *found, variant, vbo, chunk, context);
                break;
            }
        }
    }
    context.properties.Clear(false);
}

DynamicVBO* CreateWarmUpTriangle(GfxDevice& device, DynamicVBOChunkHandle& chunk)
{
    if (device.GetRenderer() == kGfxRendererNull)
        return nullptr;
    DynamicVBO& vbo = device.GetDynamicVBO();
    if (!vbo.BeginChunk(kWarmUpStride, kWarmUpVertices, 0, kPrimitiveTriangles, &chunk))
        return nullptr;
    // All three vertices are the same zero point, so the triangle covers no area. The 180 bytes
    // have to be written before EndChunk closes the chunk.
    std::memset(chunk.vertexData, 0, kWarmUpStride * kWarmUpVertices);
    vbo.EndChunk(chunk, kWarmUpVertices, 0);
    return &vbo;
}

void WarmUpVariantPass(Shader& shader, int, ShaderLab::Pass& pass,
                       const ShaderVariantCollection::Variant& variant, DynamicVBO* vbo,
                       const DynamicVBOChunkHandle* chunk, ShaderPassContext& context)
{
    // Replaces the keywords of the preceding variant; this has to happen before ApplyPass, which
    // receives the context.
    context.keywords = variant.keywords;
    ShaderLab::RuntimeShader* shaderLab = shader.GetShaderLabShader();
    const int channels = pass.ApplyPass(0, shaderLab != nullptr ? shaderLab->GetDefaultProperties() : nullptr,
                                        context, &shader, 0, nullptr, nullptr);
    GfxDevice* device = GetUncheckedGfxDevice();
    // A result of -1 means there is nothing to draw with, so it must be caught before the value is
    // used as a channel mask.
    if (channels == -1 || vbo == nullptr || chunk == nullptr || device == nullptr)
        return;
    // Only channels that the triangle holds are declared: a mask of 0x23 gives 0x03, position and
    // normal. SubmitChunk still gets the pass's full mask next to the available one.
    VertexDeclaration* declaration =
        device->GetVertexDeclaration(WarmUpLayout(uint32_t(channels) & kWarmUpChannels));
    vbo->SubmitChunk(*chunk, uint32_t(channels), kWarmUpChannels, declaration, nullptr, 0);
}
