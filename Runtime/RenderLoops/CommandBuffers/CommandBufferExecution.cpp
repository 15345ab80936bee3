/*
 * Replays a recorded command stream against the graphics device. ExecuteCommandBuffer builds an
 * executor for one run, which saves device state, reserves the render nodes its draws will take,
 * then reads record after record and hands each to the handler for its id. A handler reads its
 * fields in stream order and returns false to end the replay; a missing mesh, renderer or draw
 * material only skips that draw. Temporary textures and material data collect on the buffer and
 * outlive the run. The saved state is put back at the end unless the flags ask to keep the new
 * one.
 */
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandStreamReader.h"
#include "Runtime/RenderLoops/CommandBuffers/RenderingCommand.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Instancing/InstancedNodes.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <cmath>

namespace
{
// Sizes the saved state and also the multi-target record, so changing it changes how many words
// SetRenderTargetMulti reads from the stream.
constexpr uint32_t kMaxRenderTargets = 8;
// Keyword indices in the stream must lie in 0 to 255; a keyword record with any other index ends
// the replay.
constexpr int kKeywordCount = 256;
// What the batcher's pass set-up asks for: the instanced or the procedurally instanced variant.
constexpr uint32_t kRequestInstancing = 2;
constexpr uint32_t kRequestProceduralInstancing = 4;

// A texture reference as the stream stores it.
struct TextureRef
{
    // Instance ID of a texture object, 0 for none.
    int32_t instance;
    // 1 stands for the current colour target, 2 up to kBuiltinTextureCount - 1 for an entry of the
    // buffer's built-in textures. With any other value the name decides.
    int32_t type;
    // Property name under which a temporary was acquired, -1 for none.
    int32_t name;
};

// The three reads must keep this order, as it is the order in the stream. A stream that ends too
// early is not noticed here; callers check Ok() after their last read.
TextureRef ReadTextureRef(CommandStreamReader& reader)
{
    TextureRef ref;
    ref.instance = reader.Int32();
    ref.type = reader.Int32();
    ref.name = reader.Int32();
    return ref;
}

// The ID is looked up at replay time, not when the command was recorded. An ID that finds no
// object, or one of another type, gives null, so callers have to test the result.
template <class T>
T* ResolveObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// What the device looked like before the buffer ran, put back at the end.
struct SavedCommandBufferDeviceState
{
    float depthBias = 0, slopeDepthBias = 0;
    Matrix4x4f view, world, projection;
    // Between 1 and kMaxRenderTargets once SaveDeviceState has run.
    int colorCount = 0;
    RenderSurfaceBase* colors[kMaxRenderTargets] = {};
    RenderTexture* textures[kMaxRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int cubeFace = 0;
    bool applyStencilState = true;
};

// One executor serves one run: nothing rewinds the reader, and the node range is set up once. It
// holds references to the buffer, the pass context and the queue, and the reader points straight
// into the stream's memory, so these must outlive it and the stream must not change while it runs.
class CommandBufferExecutor
{
public:
    CommandBufferExecutor(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue)
        : m_Buffer(buffer), m_Pass(passContext), m_Queue(queue), m_Device(CurrentGfxDevice()),
          m_Reader(buffer.stream.data(), uint32_t(buffer.stream.size())), m_Fill(queue)
    {
    }

    void Run(int32_t flags, dynamic_array<TempRTPair>* externalTemporaries);

private:
    bool Execute(uint32_t id);
    bool ResolveTexture(const TextureRef& ref, Texture*& result, const char* label);
    bool ResolveRenderTexture(const TextureRef& ref, RenderTexture*& result, const char* label);
    Material* PrepareMaterial(int32_t instanceID, SharedMaterialData** shared = nullptr);
    // -1 for every pass; false (with the command's error) for one outside the shader's.
    bool SelectPasses(Material& material, int pass, const char* command, int& first, int& last);
    int ApplyPass(Material& material, int pass);
    const ShaderPropertySheet* PropertyBlock(int32_t index, bool& valid) const;
    bool TakeNode(uint32_t& index);
    void SetWorld(const Matrix4x4f& matrix, uint32_t type);
    // The node draws the mesh through a per-draw record in the queue's pages; false leaves it empty.
    bool PrepareMeshNode(uint32_t index, Mesh& mesh);

    bool DrawMesh();
    bool DrawProcedural(bool indirect);
    bool DrawInstanced(bool indirect);
    bool DrawRenderer();
    bool SetRenderTarget();
    bool SetRenderTargetMulti();
    bool CopyTexture();
    bool Blit();
    bool AcquireTemporary();
    bool ReleaseTemporary();
    bool SetGlobalArray(uint32_t id);
    bool SetCameraMatrices();
    bool SetShadowCompareMode();
    bool PluginCustomBlit();

    void SaveDeviceState();
    void RestoreDeviceState();

    RenderingCommandBuffer& m_Buffer;
    ShaderPassContext& m_Pass;
    RenderNodeQueue& m_Queue;
    GfxDevice& m_Device;
    CommandStreamReader m_Reader;
    // The payload memory of the nodes this buffer fills.
    RenderNodeFillContext m_Fill;
    SavedCommandBufferDeviceState m_Saved;
    // Next node to hand out. Run sets it to the start of the reserved range and TakeNode moves it
    // up to m_NodeEnd at most.
    uint32_t m_NextNode = 0;
    uint32_t m_NodeEnd = 0;
    // Set by commands that move the render target, or may do so, to tell RestoreDeviceState that
    // the old one has to be bound again.
    bool m_TargetChanged = false;
    // Null until a command changes a shadow map's compare mode; the filter below means something
    // only once this is set.
    RenderTexture* m_ShadowCompareTexture = nullptr;
    int32_t m_ShadowCompareFilter = 0;
};

// Classifies a matrix by the lengths of its three axes and by whether it mirrors. Lengths 2, 2, 2
// give uniform scale, 1, 1, 3 non-uniform scale and 1, 1, 1 no scale. Rotation does not matter,
// since it leaves the lengths alone.
uint32_t ComputeMatrixTransformType(const Matrix4x4f& m)
{
    const float tolerance = 1e-5f;
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
    const Vector3f scale(Magnitude(x), Magnitude(y), Magnitude(z));
    // The triple product of the axes is the determinant of the 3x3 part and is negative for a
    // mirroring matrix. Axes (-1,0,0), (0,1,0), (0,0,1) give -1 although each length is 1, so the
    // lengths alone would report no scale. That is why this test comes before the others.
    const float determinant = Dot(Cross(x, y), z);
    if (determinant < 0)
        return kOddNegativeScaleTransform | kNonUniformScaleTransform;
    if (std::fabs(scale.x - scale.y) > tolerance || std::fabs(scale.y - scale.z) > tolerance)
        return kNonUniformScaleTransform;
    // The three lengths are equal within the tolerance by now, so testing one of them is enough.
    if (std::fabs(scale.x - 1.0f) > tolerance)
        return kUniformScaleTransform;
    return kNoScaleTransform;
}

void CommandBufferExecutor::Run(int32_t flags, dynamic_array<TempRTPair>* externalTemporaries)
{
    // Acquiring, releasing and finding temporaries all go through this pointer, so it must be set
    // before the first record runs. ReleaseCommandBufferTemporaries gives back only the buffer's
    // own list; textures that end up in a list from the caller are the caller's to release.
    m_Buffer.activeTempRTs = externalTemporaries != nullptr ? externalTemporaries : &m_Buffer.ownTemporaries;
    // The built-in textures depend on the camera being rendered, so they are looked up again for
    // each run. Without a current camera every entry is null, and references to types above 2 then
    // fail in ResolveTexture with a warning.
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    for (int t = 0; t < RenderingCommandBuffer::kBuiltinTextureCount; ++t)
        m_Buffer.builtinTextures[t] = camera != nullptr ? GetBuiltinRenderTexture(*camera, t) : nullptr;
    SaveDeviceState();
    // Comes after the save, so that the restore brings back the caller's value and not this one.
    m_Pass.applyStencilState = true;

    // The new nodes go behind those already in the queue. With 10 nodes present and a count of 3,
    // the draws get nodes 10, 11 and 12, and m_NodeEnd is 13.
    m_NextNode = uint32_t(m_Queue.nodes.size());
    // A queue that cannot grow leaves no node to take: the node draws then end the replay.
    m_Queue.nodes.resize_initialized(m_NextNode + m_Buffer.nodeDrawCount);
    m_NodeEnd = uint32_t(m_Queue.nodes.size());

    // Kept for the error message only. When an id makes no sense, the command before it is often
    // the one that read too much or too little.
    uint32_t previous = kRenderCommandNone;
    while (m_Reader.BeginRecord())
    {
        const uint32_t id = m_Reader.UInt32();
        // Ok() is asked on both sides of Execute: before, so that an id cut off by the end of the
        // stream is not dispatched, and after, so that a handler that read past the end stops the
        // loop as well.
        if (!m_Reader.Ok() || !Execute(id) || !m_Reader.Ok())
        {
            // Reached not only for an unknown id but also for a known command with bad data, or
            // when the reserved nodes run out. The rest of the stream is dropped, since the
            // position in it can no longer be relied on, but the restore below still takes place.
            LogMessageOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", int(id),
                                  int(previous), m_Buffer.GetName()),
                           kLogModeError, 0);
            break;
        }
        previous = id;
    }
    // With the keep flag nothing at all is put back, neither targets and matrices nor a shadow
    // map's filter mode, so the buffer's effects carry over to whatever runs next.
    if ((flags & kCommandBufferKeepDeviceState) == 0)
        RestoreDeviceState();
}

void CommandBufferExecutor::SaveDeviceState()
{
    m_Device.GetGlobalDepthBias(m_Saved.depthBias, m_Saved.slopeDepthBias);
    m_Saved.view = m_Device.GetViewMatrix();
    m_Saved.world = m_Device.GetWorldMatrix();
    m_Saved.projection = m_Device.GetProjectionMatrix();
    // Sized by the device layer's constant, not by kMaxRenderTargets; the copy below is cut to the
    // length of the saved arrays.
    RenderSurfaceHandle colors[kMaxColorRenderTargets];
    RenderSurfaceHandle depth;
    const int count = m_Device.GetActiveRenderTargets(colors, &depth);
    // Keeps the count between 1 and 8. A device count of 0 becomes 1, and the loop then stores a
    // null surface in slot 0 because 0 < 0 fails, so the restore has at least one colour slot to
    // pass on.
    m_Saved.colorCount = count < 1 ? 1 : (count > int(kMaxRenderTargets) ? int(kMaxRenderTargets) : count);
    for (int i = 0; i < m_Saved.colorCount; ++i)
    {
        m_Saved.colors[i] = i < count ? colors[i].object : nullptr;
        // The surfaces alone are not enough for the restore: SetActiveMRT wants the matching
        // render textures too.
        m_Saved.textures[i] = RenderTexture::GetActive(i);
    }
    m_Saved.depth = depth.object;
    m_Saved.cubeFace = m_Device.GetActiveRenderTargetFace();
    m_Saved.applyStencilState = m_Pass.applyStencilState;
}

void CommandBufferExecutor::RestoreDeviceState()
{
    if (m_ShadowCompareTexture != nullptr)
    {
        m_ShadowCompareTexture->SetShadowSamplingMode(0);
        m_ShadowCompareTexture->SetFilterMode(m_ShadowCompareFilter);
    }
    // Skipped when no command flagged a target change, so a buffer that merely draws or sets
    // properties causes no extra target switch here.
    if (m_TargetChanged)
        RenderTexture::SetActiveMRT(m_Saved.colorCount, m_Saved.colors, m_Saved.depth, m_Saved.textures, 0,
                                    m_Saved.cubeFace, 0, 0);
    m_Pass.applyStencilState = m_Saved.applyStencilState;
    m_Device.SetGlobalDepthBias(m_Saved.depthBias, m_Saved.slopeDepthBias);
    m_Device.SetProjectionMatrix(m_Saved.projection);
    m_Device.SetViewMatrix(m_Saved.view);
    m_Device.SetWorldMatrix(m_Saved.world);
    // Comes after the matrices are back in place, just as SetCameraMatrices calls it after
    // changing them, because the device is all it is given to work from.
    Camera::SetCameraClipPlanesOnDevice(m_Device);
}

// Each case reads its record and checks the reader before it touches the device or the pass, so a
// truncated record has no half-finished effect. True means go on, even when the command found
// nothing to do; false ends the whole replay.
bool CommandBufferExecutor::Execute(uint32_t id)
{
    CommandStreamReader& r = m_Reader;
    switch (id)
    {
    case kRenderCommandDrawRenderer:
        return DrawRenderer();
    case kRenderCommandDrawMesh:
        return DrawMesh();
    case kRenderCommandDrawProcedural:
        return DrawProcedural(false);
    case kRenderCommandDrawProceduralIndirect:
        return DrawProcedural(true);
    case kRenderCommandDrawMeshInstanced:
        return DrawInstanced(false);
    case kRenderCommandDrawMeshInstancedIndirect:
        return DrawInstanced(true);
    case kRenderCommandSetComputeParamBytes:
    {
        r.Int32();
        r.Int32();
        const int32_t count = r.Int32();
        // The sign is tested before the cast, because -1 would turn into a length of 4294967295
        // bytes.
        return r.Ok() && count >= 0 && r.Bytes(uint32_t(count)) != nullptr;
    }
    case kRenderCommandSetComputeTextureParam:
        for (int i = 0; i < 6; ++i)
            r.Int32();
        return r.Ok();
    case kRenderCommandBindComputeBuffer:
        for (int i = 0; i < 4; ++i)
            r.Int32();
        return r.Ok();
    case kRenderCommandRunComputeKernel:
        for (int i = 0; i < 7; ++i)
            r.Int32();
        return r.Ok();
    case kRenderCommandCopyBufferCount:
        r.Pointer();
        r.Pointer();
        r.UInt32();
        return r.Ok();
    case kRenderCommandSetRenderTarget:
        return SetRenderTarget();
    case kRenderCommandSetRenderTargetMulti:
        return SetRenderTargetMulti();
    case kRenderCommandSetViewportRect:
    {
        RectInt rect;
        rect.x = r.Int32();
        rect.y = r.Int32();
        rect.width = r.Int32();
        rect.height = r.Int32();
        if (r.Ok())
            m_Device.SetViewport(rect);
        return r.Ok();
    }
    case kRenderCommandCopyTexture:
        return CopyTexture();
    case kRenderCommandBlit:
        return Blit();
    case kRenderCommandClearTargets:
    {
        float color[4];
        r.Words(color, 4);
        const uint32_t clearFlags = r.UInt32();
        const float depth = r.Float();
        const uint32_t stencil = r.UInt32();
        if (r.Ok())
            m_Device.Clear(clearFlags, ColorRGBA(color[0], color[1], color[2], color[3]), depth, int(stencil));
        return r.Ok();
    }
    case kRenderCommandAcquireTemporaryTexture:
        return AcquireTemporary();
    case kRenderCommandReleaseTemporaryTexture:
        return ReleaseTemporary();
    case kRenderCommandSetGlobalFloat:
    {
        const int32_t name = r.Int32();
        const float value = r.Float();
        if (r.Ok())
            m_Pass.properties.SetFloat(name, value);
        return r.Ok();
    }
    case kRenderCommandSetGlobalVector:
    {
        const int32_t name = r.Int32();
        float value[4];
        if (!r.Words(value, 4))
            return false;
        // Names that carry the built-in tag address the device's own vector table instead of the
        // property sheet, with the index bits choosing the entry; an index past the table is
        // dropped without ending the replay. A name of -1 has every bit set and would compare as
        // the full mask, so it is kept out of the tag test.
        if (name != -1 && (uint32_t(name) & kBuiltinTagMask) == kBuiltinVectorTag)
        {
            const uint32_t index = uint32_t(name) & kBuiltinIndexMask;
            if (index < kBuiltinVectorCount)
                m_Device.SetBuiltinVector(int(index), BuiltinVector{value[0], value[1], value[2], value[3]});
        }
        else
            m_Pass.properties.SetVector(name, value);
        return true;
    }
    case kRenderCommandSetGlobalMatrix:
    {
        const int32_t name = r.Int32();
        Matrix4x4f value;
        if (!r.Words(value.m_Data, 16))
            return false;
        // Matrices are split the same way: tagged names go to the device's table, the rest to the
        // pass properties.
        if ((uint32_t(name) & kBuiltinTagMask) == kBuiltinMatrixTag)
        {
            const uint32_t index = uint32_t(name) & kBuiltinIndexMask;
            if (index < kBuiltinMatrixCount)
                m_Device.SetBuiltinMatrix(int(index), value);
        }
        else
            m_Pass.properties.SetMatrix(name, value);
        return true;
    }
    case kRenderCommandSetGlobalTexture:
    {
        const int32_t name = r.Int32();
        const TextureRef ref = ReadTextureRef(r);
        if (!r.Ok())
            return false;
        Texture* texture = ResolveObject<Texture>(ref.instance);
        // The object found by instance ID is the starting value, which ResolveTexture may replace;
        // type -1 keeps it without asking. If the lookup fails, the property keeps the value it
        // had and the replay goes on.
        if (ref.type != -1 && !ResolveTexture(ref, texture, "SetGlobalTexture"))
            return true;
        // Having no texture is still written, as ID 0, so that a texture set earlier under this
        // name does not stay bound.
        if (texture != nullptr)
            m_Pass.properties.SetTextureByID(name, int32_t(texture->GetTextureID()), int32_t(texture->GetDimension()), 0);
        else
            m_Pass.properties.SetTextureByID(name, 0, 2, 0);
        return true;
    }
    case kRenderCommandSetGlobalBuffer:
    {
        const int32_t name = r.Int32();
        const uint32_t handle = r.UInt32();
        if (r.Ok())
            m_Pass.properties.SetBuffer(name, handle);
        return r.Ok();
    }
    case kRenderCommandSetGlobalFloatArray:
    case kRenderCommandSetGlobalVectorArray:
    case kRenderCommandSetGlobalMatrixArray:
        return SetGlobalArray(id);
    case kRenderCommandSetShaderKeyword:
    {
        const int32_t keyword = r.Int32();
        const uint8_t enable = r.Byte();
        // Checked here because the index goes straight into the pass's keyword set.
        if (!r.Ok() || keyword < 0 || keyword >= kKeywordCount)
            return false;
        if (enable != 0)
            m_Pass.keywords.Enable(keyword);
        else
            m_Pass.keywords.Disable(keyword);
        return true;
    }
    case kRenderCommandSetCameraMatrices:
        return SetCameraMatrices();
    case kRenderCommandSetGlobalDepthBias:
    {
        const float bias = r.Float();
        const float slope = r.Float();
        if (r.Ok())
            m_Device.SetGlobalDepthBias(bias, slope);
        return r.Ok();
    }
    case kRenderCommandSetShadowCompareMode:
        return SetShadowCompareMode();
    case kRenderCommandPluginEvent:
    {
        // The stream holds the bare address of the function, so the plugin must still be loaded
        // when the buffer is replayed.
        void* callback = r.Pointer();
        const int32_t eventId = r.Int32();
        if (r.Ok())
            m_Device.IssueNativePluginEvent(reinterpret_cast<NativePluginEventFunc>(callback), eventId);
        return r.Ok();
    }
    case kRenderCommandNoOp32:
    case kRenderCommandNoOp33:
        r.Pointer();
        return r.Ok();
    case kRenderCommandPluginEventWithData:
    {
        void* callback = r.Pointer();
        const int32_t eventId = r.Int32();
        // Also a bare address: the memory behind it has to exist still when the plugin reads it,
        // which can be long after recording.
        void* data = r.Pointer();
        if (r.Ok())
            m_Device.IssueNativePluginEventAndData(reinterpret_cast<NativePluginEventAndDataFunc>(callback), eventId,
                                                   data, 0);
        return r.Ok();
    }
    case kRenderCommandPluginCustomBlit:
        return PluginCustomBlit();
    default:
        return false;
    }
}

// Decides by the type first and by the name after that. A reference that gives neither leaves the
// result untouched, so callers fill in the object behind the instance ID beforehand and get it
// back. False means that a built-in or temporary texture was asked for and not found; a warning
// has then been logged and the caller drops its command.
bool CommandBufferExecutor::ResolveTexture(const TextureRef& ref, Texture*& result, const char* label)
{
    if (ref.type == 1)
    {
        result = RenderTexture::GetActive(0);
        return true;
    }
    // Type 2 may be null and still counts as found; SetRenderTargetMulti, for one, then uses the
    // back buffer. From type 3 on, a null entry is a failure. Negative types and types past the
    // table fall through to the name.
    if (ref.type >= 2 && ref.type < RenderingCommandBuffer::kBuiltinTextureCount)
    {
        result = m_Buffer.builtinTextures[ref.type];
        if (result != nullptr || ref.type == 2)
            return true;
        LogMessageOnce(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                              ref.type, m_Buffer.GetName(), label),
                       kLogModeWarning, 0);
        return false;
    }
    if (ref.name == -1)
        return true;
    // Searches the list that Run made active, so a temporary acquired by another buffer is found
    // only if both runs were given the same list.
    TempRTPair* pair = FindTempRTPair(m_Buffer, ref.name);
    if (pair != nullptr && pair->texture != nullptr)
    {
        result = pair->texture;
        return true;
    }
    result = nullptr;
    LogMessageOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                          FastPropertyName::GetName(ref.name), m_Buffer.GetName(), label),
                   kLogModeWarning, 0);
    return false;
}

// True with a null result is a normal outcome: the reference may stand for no texture, or for one
// that is not a render texture. Callers have to deal with null, while false tells them to drop the
// command.
bool CommandBufferExecutor::ResolveRenderTexture(const TextureRef& ref, RenderTexture*& result, const char* label)
{
    Texture* texture = ResolveObject<Texture>(ref.instance);
    if (!ResolveTexture(ref, texture, label))
        return false;
    result = texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
    return true;
}

// Returns null only if the material itself is gone. The shared data can be null even with a valid
// material, and the output is not written when the material is missing, so callers set it to null
// first.
Material* CommandBufferExecutor::PrepareMaterial(int32_t instanceID, SharedMaterialData** shared)
{
    Material* material = ResolveObject<Material>(instanceID);
    if (material == nullptr)
        return nullptr;
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    // The acquired reference is not released in this run but by ReleaseCommandBufferTemporaries. A
    // material used by five commands is listed five times and released as often, so the counts
    // stay balanced.
    if (data != nullptr)
        m_Buffer.acquiredMaterials.push_back(data);
    if (shared != nullptr)
        *shared = data;
    return material;
}

bool CommandBufferExecutor::SelectPasses(Material& material, int pass, const char* command, int& first, int& last)
{
    Shader* shader = material.GetShader();
    ShaderLab::RuntimeShader* parsed = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // No shader, no parsed shader or no sub-shader all count as 0 passes, so any explicit index is
    // then refused.
    const int count = parsed != nullptr && parsed->GetSubShaderCount() > 0 ? parsed->GetActiveSubShader().GetPassCount() : 0;
    // A shader with 3 passes gives the range 0 to 2. One with none gives 0 to -1, and the callers'
    // loops from first to last then run zero times.
    if (pass == -1)
    {
        first = 0;
        last = count - 1;
        return true;
    }
    if (pass < 0 || pass >= count)
    {
        LogMessageOnce(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, command), kLogModeError, 0);
        return false;
    }
    first = last = pass;
    return true;
}

// Does no null checks of its own. Its callers only get here inside a loop over the range from
// SelectPasses, which is empty for a material without a usable shader. They treat a negative
// result as a pass that cannot be drawn and hand any other on to the draw as its channels.
int CommandBufferExecutor::ApplyPass(Material& material, int pass)
{
    Shader* shader = material.GetShader();
    ShaderLab::RuntimeShader* parsed = shader->GetShaderLabShader();
    return material.ApplyPass(*parsed->GetActiveSubShader().GetPass(pass), m_Pass, shader, pass);
}

// Index -1 stands for no block and is valid; the null returned with it means nothing to apply.
// With two blocks, -1, 0 and 1 are valid, while -2 and 2 are not, and the draws end the replay on
// those.
const ShaderPropertySheet* CommandBufferExecutor::PropertyBlock(int32_t index, bool& valid) const
{
    // The draws call this before they check the reader, so the index may come from a cut-off
    // record. It is therefore tested in full before it is used.
    valid = index >= -1 && (index == -1 || uint32_t(index) < m_Buffer.propertyBlocks.size());
    return valid && index >= 0 ? m_Buffer.propertyBlocks[size_t(index)] : nullptr;
}

// A node-drawing command takes its node even when it draws nothing; one past the reserved range means
// the buffer's count does not match its stream.
bool CommandBufferExecutor::TakeNode(uint32_t& index)
{
    if (m_NextNode >= m_NodeEnd)
        return false;
    index = m_NextNode++;
    return true;
}

void CommandBufferExecutor::SetWorld(const Matrix4x4f& matrix, uint32_t type)
{
    m_Device.SetWorldMatrixAndType(matrix, type);
}

bool CommandBufferExecutor::PrepareMeshNode(uint32_t index, Mesh& mesh)
{
    // Pending changes go out first, since Init reads the mesh right afterwards and the draw relies
    // on what it records.
    mesh.UploadIfDirty();
    void* memory = m_Fill.payload.Allocate(sizeof(MeshRenderingData));
    if (memory == nullptr)
        return false;
    RenderNode& node = m_Queue.nodes[index];
    // Placement new only constructs the record in memory that belongs to the fill context's pages,
    // so it must not be deleted like a heap object. The node gets MeshRenderNodeCleanup as its
    // cleanup callback instead.
    MeshRenderingData* data = new (memory) MeshRenderingData();
    data->Init(mesh, nullptr, 0, nullptr, nullptr);
    node.customProperties = nullptr;
    // The node carries no materials, because DrawInstanced hands the material's shared data to the
    // batcher itself.
    node.materialCount = 0;
    node.meshId = mesh.GetInstanceID();
    node.meshData = data;
    node.cleanupCallback = &MeshRenderNodeCleanup;
    return true;
}

bool CommandBufferExecutor::DrawRenderer()
{
    CommandStreamReader& r = m_Reader;
    const int32_t rendererID = r.Int32();
    const int32_t materialID = r.Int32();
    const int subMesh = r.Int16();
    const int pass = r.Int16();
    uint32_t index = 0;
    if (!r.Ok() || !TakeNode(index))
        return false;
    Renderer* renderer = ResolveObject<Renderer>(rendererID);
    Material* material = renderer != nullptr ? PrepareMaterial(materialID) : nullptr;
    if (renderer == nullptr || material == nullptr)
        return true;
    // Nothing in the replay has prepared this renderer yet, so its bounds and its data for the
    // camera are brought up to date before the node is filled from them.
    renderer->GetUpdatedWorldAABB();
    renderer->PrepareForCamera();
    if (!FillRenderNodeAt(m_Fill, m_Queue, *renderer, index))
        return true;
    int first = 0, last = -1;
    if (!SelectPasses(*material, pass, "DrawRenderer", first, last))
        return true;
    // Read only after the fill, which supplies the matrix, the batch range and the draw callback
    // used below.
    const RenderNode& node = m_Queue.nodes[index];
    SetWorld(node.worldMatrix, node.transformType);
    const int batchCount = node.staticBatchSubMeshCount;
    // In a static batch the sub-mesh counts from the start of the renderer's range and is held to
    // its last entry. Start 4, count 3 and sub-mesh 5 give 4 + 2 = 6. With a count of 0 the
    // sub-mesh is added to the start without a limit.
    const int drawnSubMesh =
        node.staticBatchSubMeshStart + (batchCount != 0 && subMesh > batchCount - 1 ? batchCount - 1 : subMesh);
    for (int p = first; p <= last; ++p)
    {
        const int channels = ApplyPass(*material, p);
        // The callback comes from the fill and knows how to draw this kind of renderer, so this
        // method needs no case for each type.
        if (channels >= 0 && node.drawCallback != nullptr)
            node.drawCallback(m_Queue, int(index), uint32_t(channels), drawnSubMesh);
    }
    return true;
}

bool CommandBufferExecutor::DrawMesh()
{
    CommandStreamReader& r = m_Reader;
    Matrix4x4f matrix;
    r.Words(matrix.m_Data, 16);
    const int32_t meshID = r.Int32();
    const int32_t materialID = r.Int32();
    const int subMesh = r.Int16();
    const int pass = r.Int16();
    const int32_t blockIndex = r.Int32();
    bool validBlock = false;
    const ShaderPropertySheet* block = PropertyBlock(blockIndex, validBlock);
    uint32_t node = 0;
    // The mesh is drawn straight away and this node is never filled. It is taken all the same, to
    // keep the reserved range in step with the number of draws recorded.
    if (!r.Ok() || !validBlock || !TakeNode(node))
        return false;
    Mesh* mesh = ResolveObject<Mesh>(meshID);
    Material* material = mesh != nullptr ? PrepareMaterial(materialID) : nullptr;
    if (mesh == nullptr || material == nullptr)
        return true;
    int first = 0, last = -1;
    if (!SelectPasses(*material, pass, "DrawMesh", first, last))
        return true;
    SetWorld(matrix, ComputeMatrixTransformType(matrix));
    for (int p = first; p <= last; ++p)
    {
        const int channels = ApplyPass(*material, p);
        if (channels < 0)
            continue;
        // Has to follow ApplyPass, so that the block's values come on top of those the material
        // has just set, and has to be repeated for each pass, because the next ApplyPass sets the
        // material's values again.
        if (block != nullptr)
            m_Device.SetShaderPropertiesCopied(*block);
        DrawMeshSubMeshNow(uint32_t(channels), *mesh, subMesh);
    }
    return true;
}

bool CommandBufferExecutor::DrawProcedural(bool indirect)
{
    CommandStreamReader& r = m_Reader;
    Matrix4x4f matrix;
    r.Words(matrix.m_Data, 16);
    const int32_t materialID = r.Int32();
    const int32_t pass = r.Int32();
    const int32_t topology = r.Int32();
    // This field and the next have two meanings: a count and an instance count for a direct draw,
    // a compute buffer ID and an offset for an indirect one. Both kinds of record have the same
    // length, so one set of reads serves them.
    const int32_t countOrBuffer = r.Int32();
    const int32_t instancesOrOffset = r.Int32();
    const int32_t blockIndex = r.Int32();
    bool validBlock = false;
    const ShaderPropertySheet* block = PropertyBlock(blockIndex, validBlock);
    // Unlike the mesh draws, a procedural draw takes no node from the reserved range.
    if (!r.Ok() || !validBlock)
        return false;
    Material* material = PrepareMaterial(materialID);
    if (material == nullptr)
        return true;
    int first = 0, last = -1;
    if (!SelectPasses(*material, pass, indirect ? "DrawProceduralIndirect" : "DrawProcedural", first, last))
        return true;
    SetWorld(matrix, 1);
    for (int p = first; p <= last; ++p)
    {
        const int channels = ApplyPass(*material, p);
        if (channels < 0)
            continue;
        if (block != nullptr)
            m_Device.SetShaderPropertiesCopied(*block);
        // The leading :: matters: inside this class a plain DrawProcedural would name the method
        // with its single bool and not the global function, and the call would not compile.
        if (indirect)
            ::DrawProceduralIndirect(GfxPrimitiveType(topology), ComputeBufferID(uint32_t(countOrBuffer)),
                                     uint32_t(instancesOrOffset));
        else
            ::DrawProcedural(GfxPrimitiveType(topology), countOrBuffer, instancesOrOffset);
    }
    return true;
}

bool CommandBufferExecutor::DrawInstanced(bool indirect)
{
    CommandStreamReader& r = m_Reader;
    const int32_t meshID = r.Int32();
    const int32_t materialID = r.Int32();
    const int subMesh = r.Int16();
    const int pass = r.Int16();
    uint32_t argumentBuffer = 0;
    int32_t argumentOffset = 0;
    // Only the indirect record holds these two fields. Reading them for a direct draw would take
    // the block index for a buffer ID and shift everything after it.
    if (indirect)
    {
        argumentBuffer = r.UInt32();
        argumentOffset = r.Int32();
    }
    const int32_t blockIndex = r.Int32();
    bool validBlock = false;
    const ShaderPropertySheet* block = PropertyBlock(blockIndex, validBlock);
    uint32_t index = 0;
    // A direct draw must have a property block, because DrawInstancedFromSheet below is given the
    // block by reference. An indirect draw can do without one.
    if (!r.Ok() || !validBlock || (!indirect && blockIndex < 0) || !TakeNode(index))
        return false;
    Mesh* mesh = ResolveObject<Mesh>(meshID);
    SharedMaterialData* shared = nullptr;
    Material* material = mesh != nullptr ? PrepareMaterial(materialID, &shared) : nullptr;
    if (mesh == nullptr || material == nullptr)
        return true;
    // Direct draws depend on the shader's instancing variant, which the material has to allow.
    // Indirect draws ask for the procedural variant and are not held to this setting.
    if (!indirect && !material->GetEnableInstancingVariants())
    {
        LogMessageOnce(Format("CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it doesn't "
                              "enable instancing.",
                              material->GetName()),
                       kLogModeError, material->GetInstanceID());
        return true;
    }
    int first = 0, last = -1;
    // The pass check comes first, so that a wrong pass index does not use up memory for a mesh
    // record.
    if (!SelectPasses(*material, pass, indirect ? "DrawMeshInstancedIndirect" : "DrawMeshInstanced", first, last) ||
        shared == nullptr || !PrepareMeshNode(index, *mesh))
        return true;
    Shader* shader = material->GetShader();
    ShaderLab::SubShader& subShader = shader->GetShaderLabShader()->GetActiveSubShader();
    const RenderNode& node = m_Queue.nodes[index];
    RenderNodeBatcher batcher(m_Queue, false, true);
    for (int p = first; p <= last; ++p)
    {
        // The batcher applies the pass here in place of the executor's own ApplyPass, as it takes
        // the request for an instanced variant and can tell afterwards whether instancing is
        // active.
        batcher.ApplyPass(m_Pass, *shared, shader, *subShader.GetPass(p), p,
                          indirect ? kRequestProceduralInstancing : kRequestInstancing, false, nullptr);
        const int channels = batcher.GetChannels();
        if (channels < 0)
            continue;
        // The block of a direct draw is not set on the device here; it goes to
        // DrawInstancedFromSheet together with the batcher's instancing data.
        if (indirect && block != nullptr)
            m_Device.SetShaderPropertiesCopied(*block);
        MeshDrawBuffers record;
        DrawBuffersRange range;
        if (!PrepareMeshInstanceDraw(m_Device, node, uint32_t(channels), subMesh, record, range))
            continue;
        // An indirect draw takes its counts from the argument buffer at the given offset. A direct
        // draw goes ahead only if instancing is active for this pass; otherwise the pass draws
        // nothing, and the loop moves on.
        if (indirect)
            m_Device.DrawBuffersIndirect(record.indexBuffer, record.streams, record.streamCount, record.declaration,
                                         range.topology, ComputeBufferID(argumentBuffer),
                                         uint32_t(argumentOffset));
        else if (batcher.IsInstancingActive())
            DrawInstancedFromSheet(m_Device, batcher.GetInstancing(), *block, record, range, uint32_t(channels));
    }
    // The variants stay the draws' own: later draws of the buffer and the loops start without them.
    m_Pass.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
    m_Pass.keywords.Disable(BuiltinKeywordIndices::kProceduralInstancingOn);
    return true;
}

bool CommandBufferExecutor::SetRenderTarget()
{
    CommandStreamReader& r = m_Reader;
    const TextureRef ref = ReadTextureRef(r);
    const int32_t mip = r.Int32();
    const int32_t face = r.Int32();
    const int32_t slice = r.Int32();
    if (!r.Ok())
        return false;
    RenderTexture* texture = nullptr;
    // A reference that cannot be found leaves the current target in place, and the draws that
    // follow land there. A null texture that did resolve is still made active.
    if (!ResolveRenderTexture(ref, texture, "SetRenderTarget"))
        return true;
    RenderTexture::SetActive(texture, mip, face, slice, 0);
    m_TargetChanged = true;
    return true;
}

bool CommandBufferExecutor::SetRenderTargetMulti()
{
    CommandStreamReader& r = m_Reader;
    const int32_t count = r.Int32();
    int32_t instances[kMaxRenderTargets], types[kMaxRenderTargets], names[kMaxRenderTargets];
    // The record stores all eight slots as three separate columns, however many are in use. With a
    // count of 2, 24 words are still read, and only entries 0 and 1 of each column matter.
    r.Words(instances, kMaxRenderTargets);
    r.Words(types, kMaxRenderTargets);
    r.Words(names, kMaxRenderTargets);
    const TextureRef depthRef = ReadTextureRef(r);
    const int32_t mip = r.Int32();
    const int32_t face = r.Int32();
    const int32_t slice = r.Int32();
    // The count limits the loop over the fixed arrays below, so values outside 1 to 8 must not get
    // past this line.
    if (!r.Ok() || count < 1 || uint32_t(count) > kMaxRenderTargets)
        return false;
    RenderSurfaceBase* colors[kMaxRenderTargets] = {};
    RenderTexture* textures[kMaxRenderTargets] = {};
    bool resolved = true;
    for (int i = 0; i < count; ++i)
    {
        RenderTexture* texture = nullptr;
        // Failures are collected with &= instead of returning at once, so that each missing
        // texture gets its own warning.
        resolved &= ResolveRenderTexture(TextureRef{instances[i], types[i], names[i]}, texture,
                                         "SetRenderTarget color buffer");
        // Surfaces are asked for only after the texture has been created. One that cannot be
        // created is treated like no texture, and its slot falls back to the back buffer.
        if (texture != nullptr && (!texture->EnsureCreated() || !texture->IsCreated()))
            texture = nullptr;
        textures[i] = texture;
        colors[i] = texture != nullptr ? texture->GetColorSurface() : m_Device.GetBackBufferColorSurface().object;
    }
    RenderTexture* depthTexture = nullptr;
    resolved &= ResolveRenderTexture(depthRef, depthTexture, "SetRenderTarget depth buffer");
    if (depthTexture != nullptr && !depthTexture->EnsureCreated())
        depthTexture = nullptr;
    RenderSurfaceBase* depth =
        depthTexture != nullptr ? depthTexture->GetDepthSurface() : m_Device.GetBackBufferDepthSurface().object;
    // Nothing has been bound up to here, so a single missing texture leaves the whole previous set
    // of targets as it was.
    if (!resolved)
        return true;
    RenderTexture::SetActiveMRT(count, colors, depth, textures, mip, face, slice, 0);
    m_TargetChanged = true;
    return true;
}

bool CommandBufferExecutor::CopyTexture()
{
    CommandStreamReader& r = m_Reader;
    const TextureRef sourceRef = ReadTextureRef(r);
    int32_t sourceValues[6];
    r.Words(sourceValues, 6);
    const TextureRef destinationRef = ReadTextureRef(r);
    int32_t destinationValues[4];
    r.Words(destinationValues, 4);
    const int32_t mode = r.Int32();
    if (!r.Ok())
        return false;
    // The instance comes first here: type and name are asked only if it finds no object.
    // ResolveRenderTexture works the other way round and lets them replace the object.
    Texture* source = ResolveObject<Texture>(sourceRef.instance);
    if (source == nullptr && !ResolveTexture(sourceRef, source, "Copy source"))
        return true;
    Texture* destination = ResolveObject<Texture>(destinationRef.instance);
    if (destination == nullptr && !ResolveTexture(destinationRef, destination, "Copy destination"))
        return true;
    // Whole-texture copies between render textures go through the blitter; element and region copies
    // need the device's texture copy, which this device layer does not offer.
    if (mode == 1 && destination != nullptr && destination->Is<RenderTexture>())
        BlitOrCopy(source, static_cast<RenderTexture*>(destination));
    return true;
}

bool CommandBufferExecutor::Blit()
{
    // A function-local static, so the name is turned into its ID on the first blit only.
    static const int32_t mainTex = FastPropertyName::IDFromString("_MainTex");
    CommandStreamReader& r = m_Reader;
    const TextureRef sourceRef = ReadTextureRef(r);
    const TextureRef destinationRef = ReadTextureRef(r);
    const int32_t materialID = r.Int32();
    const int pass = r.Int16();
    float values[4];
    r.Words(values, 4);
    if (!r.Ok())
        return false;
    Texture* source = ResolveObject<Texture>(sourceRef.instance);
    bool sourceOk = true;
    if (source == nullptr && sourceRef.type != 1)
        sourceOk = ResolveTexture(sourceRef, source, "Blit source");
    // The source is settled before the blit moves the target, so type 1 means the texture being
    // rendered into at this moment.
    if (source == nullptr && sourceRef.type == 1)
        source = RenderTexture::GetActive(0);
    // A missing material is no error for a blit; it selects the plain copy further down.
    Material* material = PrepareMaterial(materialID);
    RenderTexture* destination = nullptr;
    // Resolved even if the source has already failed, so that both problems show up in the log.
    const bool destinationOk = ResolveRenderTexture(destinationRef, destination, "Blit destination");
    if (!sourceOk || !destinationOk)
        return true;
    // A blit into the current target stays on the slice that is active now; any other destination
    // gets slice 0.
    const int slice = destinationRef.type == 1 ? m_Device.GetActiveRenderTargetSlice() : 0;
    if (material != nullptr)
    {
        // The larger value is used only if there is a source and the material has a _MainTex
        // property to receive it.
        const uint64_t blitFlags =
            (source != nullptr && material->HasProperty(mainTex)) ? uint64_t(3) : uint64_t(1);
        BlitWithMaterial(m_Pass, source, destination, slice, *material, pass, blitFlags, Vector2f(1, 1),
                         Vector2f(0, 0));
    }
    else
        // The copy blit covers the whole target; it takes no scale or offset.
        BlitOrCopy(source, destination);
    // Set for both kinds of blit, since either may leave the destination bound as the active
    // target.
    m_TargetChanged = true;
    return true;
}

bool CommandBufferExecutor::AcquireTemporary()
{
    CommandStreamReader& r = m_Reader;
    const int32_t name = r.Int32();
    RenderTextureDesc desc;
    // The fields are filled in stream order, so a field added or moved here has to change in the
    // same way where the command is written.
    desc.width = r.Int32();
    desc.height = r.Int32();
    desc.antiAliasing = r.Int32();
    desc.volumeDepth = r.Int32();
    desc.colorFormat = r.Int32();
    desc.depthFormat = r.Int32();
    desc.dimension = r.Int32();
    desc.shadowSamplingMode = r.Int32();
    desc.stereoUsage = r.Int32();
    desc.flags = r.UInt32();
    desc.memorylessMode = r.Int32();
    const int32_t filterMode = r.Int32();
    const uint8_t useDeviceUsage = r.Byte();
    if (!r.Ok())
        return false;
    if (useDeviceUsage != 0)
        desc.stereoUsage = 0;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    RenderTexture* texture = pool != nullptr ? pool->GetTemporary(desc) : nullptr;
    // The replay goes on without the texture. Later commands that refer to this name and find no
    // entry are dropped with ResolveTexture's warning.
    if (texture == nullptr)
        return true;
    texture->SetFilterMode(filterMode);
    // This entry is how later commands find the texture by name, and also how it gets back to the
    // pool: through ReleaseTemporary or, in the buffer's own list, through
    // ReleaseCommandBufferTemporaries.
    m_Buffer.activeTempRTs->push_back(TempRTPair{name, texture});
    FastPropertyName property;
    property.index = name;
    // Also sets the texture as a pass property under its name, so shaders can sample it without a
    // separate command for a global texture.
    texture->BindAsTextureProperty(property, m_Pass.properties);
    return true;
}

bool CommandBufferExecutor::ReleaseTemporary()
{
    const int32_t name = m_Reader.Int32();
    if (!m_Reader.Ok())
        return false;
    TempRTPair* pair = FindTempRTPair(m_Buffer, name);
    // Releasing a name that is not in the list does nothing, and the replay goes on.
    if (pair == nullptr)
        return true;
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool(); pool != nullptr && pair->texture != nullptr)
        pool->ReleaseTempBuffer(pair->texture);
    // The last entry moves into the gap, so the order changes: releasing A from A, B, C leaves C,
    // B. Taking the entry out also keeps the texture from being released a second time when the
    // buffer's list is cleaned up.
    dynamic_array<TempRTPair>& list = *m_Buffer.activeTempRTs;
    *pair = list.back();
    list.pop_back();
    return true;
}

bool CommandBufferExecutor::SetGlobalArray(uint32_t id)
{
    CommandStreamReader& r = m_Reader;
    const int32_t name = r.Int32();
    const int32_t count = r.Int32();
    // Floats per element, so three vectors take 3 * 4 * 4 = 48 bytes of the stream.
    const uint32_t words = id == kRenderCommandSetGlobalFloatArray ? 1u : id == kRenderCommandSetGlobalVectorArray ? 4u : 16u;
    // The size is worked out in 64 bits. A count of 100000000 matrices needs 6400000000 bytes,
    // which 32 bits would wrap to 2105032704, and a damaged count could then pass the test against
    // the bytes left.
    if (!r.Ok() || count < 0 || uint64_t(count) * words * 4u > r.Remaining())
        return false;
    const uint8_t* data = r.AlignedBytes(uint64_t(count) * words * 4u);
    if (data == nullptr)
        return false;
    const ShaderPropertySheet::PropertyKind kind = id == kRenderCommandSetGlobalFloatArray    ? ShaderPropertySheet::kFloat
                                                   : id == kRenderCommandSetGlobalVectorArray ? ShaderPropertySheet::kVector
                                                                                              : ShaderPropertySheet::kMatrix;
    // An empty array is accepted but leaves the property with its earlier value.
    if (count > 0)
        m_Pass.properties.SetArray(name, kind, data, count);
    return true;
}

bool CommandBufferExecutor::SetCameraMatrices()
{
    CommandStreamReader& r = m_Reader;
    Matrix4x4f projection, view;
    r.Words(projection.m_Data, 16);
    r.Words(view.m_Data, 16);
    // Both matrices are in the record in any case; these two bytes say which of them to use.
    const uint8_t setProjection = r.Byte();
    const uint8_t setView = r.Byte();
    if (!r.Ok())
        return false;
    if (setProjection != 0)
    {
        m_Device.SetProjectionMatrix(projection);
        // After a new projection the view is set again even if it does not change. The current one
        // is then copied out of the device first, so the setter is not handed a reference to the
        // device's own matrix.
        m_Device.SetViewMatrix(setView != 0 ? view : Matrix4x4f(m_Device.GetViewMatrix()));
    }
    else if (setView != 0)
        m_Device.SetViewMatrix(view);
    // The clip planes have to follow whichever matrix was changed above.
    Camera::SetCameraClipPlanesOnDevice(m_Device);
    return true;
}

bool CommandBufferExecutor::SetShadowCompareMode()
{
    CommandStreamReader& r = m_Reader;
    const TextureRef ref = ReadTextureRef(r);
    const int32_t mode = r.Int32();
    if (!r.Ok())
        return false;
    RenderTexture* texture = nullptr;
    if (!ResolveRenderTexture(ref, texture, "Shadowmap") || texture == nullptr)
        return true;
    // Textures in any other format are passed over without a warning.
    if (texture->GetDesc().colorFormat != kRTFormatShadowmap)
        return true;
    // The filter is noted only when the texture is not the one already recorded. Otherwise a
    // second command for the same shadow map would note the filter 0 set below, and its own filter
    // would be lost to the restore.
    if (m_ShadowCompareTexture != texture)
        m_ShadowCompareFilter = texture->GetSettings().m_FilterMode;
    texture->SetShadowSamplingMode(mode);
    if (mode == 1)
        texture->SetFilterMode(0);
    m_ShadowCompareTexture = texture;
    return true;
}

bool CommandBufferExecutor::PluginCustomBlit()
{
    CommandStreamReader& r = m_Reader;
    void* callback = r.Pointer();
    const uint32_t command = r.UInt32();
    TextureRef source, destination;
    // This record stores the type first and the instance last, so ReadTextureRef, which expects
    // the instance first, cannot be used.
    source.type = r.Int32();
    source.name = r.Int32();
    source.instance = r.Int32();
    destination.type = r.Int32();
    destination.name = r.Int32();
    destination.instance = r.Int32();
    const uint32_t param = r.UInt32();
    const uint32_t commandFlags = r.UInt32();
    if (!r.Ok())
        return false;
    Texture* sourceTexture = ResolveObject<Texture>(source.instance);
    // An instance ID in the record settles the matter; type and name are looked at only when it is
    // 0.
    if (source.instance == 0 && !ResolveTexture(source, sourceTexture, "Plugin Custom Blit Source"))
        return true;
    Texture* destinationTexture = ResolveObject<Texture>(destination.instance);
    if (destination.instance == 0 && !ResolveTexture(destination, destinationTexture, "Plugin Custom Blit Destination"))
        return true;
    RenderTexture* target = destinationTexture != nullptr && destinationTexture->Is<RenderTexture>()
                                ? static_cast<RenderTexture*>(destinationTexture)
                                : nullptr;
    // A null source is passed as texture ID 0, and a destination that is not a render texture as a
    // null surface, so the plugin's callback has to expect both.
    RenderingPluginCustomBlitParams params{sourceTexture != nullptr ? uint32_t(sourceTexture->GetTextureID()) : 0u,
                                           target != nullptr ? target->GetColorSurface() : nullptr, command, param,
                                           commandFlags};
    // The parameters live on this stack frame, so the pointer is good only until this method
    // returns.
    m_Device.IssueNativePluginEventAndData(reinterpret_cast<NativePluginEventAndDataFunc>(callback), int(command),
                                           &params, sizeof(params));
    return true;
}
} // namespace

void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                          int32_t flags, dynamic_array<TempRTPair>* externalTemporaries)
{
    // With nothing to replay, the device state is not even saved, and the buffer's activeTempRTs
    // stays as it was.
    if (buffer.stream.empty())
        return;
    // Each call gets a new executor with its reader at the start of the stream, so the same buffer
    // can be replayed any number of times.
    CommandBufferExecutor executor(buffer, passContext, queue);
    executor.Run(flags, externalTemporaries);
}

// The result points into the active list, so it has to be used before anything is added to or
// removed from that list.
TempRTPair* FindTempRTPair(RenderingCommandBuffer& buffer, int32_t nameID)
{
    // Run sets the list and ReleaseCommandBufferTemporaries clears it again. A call outside that
    // span is reported as an error, whereas a name that is merely unknown returns null without a
    // message.
    if (buffer.activeTempRTs == nullptr)
    {
        LogReport(kLogModeError, 0,
                  "CommandBuffer %s FindTempRTPair %s called while command buffer is not setup for execution "
                  "(m_ActiveTempRTs is NULL)",
                  buffer.GetName(), FastPropertyName::GetName(nameID));
        return nullptr;
    }
    // If a name is listed twice, the earlier entry is found.
    for (TempRTPair& pair : *buffer.activeTempRTs)
        if (pair.nameID == nameID)
            return &pair;
    return nullptr;
}
