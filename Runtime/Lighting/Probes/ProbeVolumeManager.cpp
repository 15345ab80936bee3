/*
 * Turns boxes placed in the scene into small 3-D textures of interpolated probe lighting, each
 * with a record that says how to sample it. For every registered volume an update finds the box,
 * derives the grid resolution from it, refills a texture through jobs if needed and publishes the
 * record, in that order, since each step uses the one before. The dirty flag links the steps: a
 * changed box or grid and the light-probe callback set it, and a refresh clears it. A refresh
 * writes the texture that is not current and switches to it. A single manager exists between the
 * initialize and cleanup calls.
 */
#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Lighting/Probes/LightProbeInterpolation.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/Volume/Texture3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Null before InitializeProbeVolumeManager and after CleanupProbeVolumeManager, so whoever reads
// it has to test it.
ProbeVolumeManager* s_VolumeManager = nullptr;

const uint32_t kProbeVolumeTextureHideFlags = 61;
// A full grid of 32 x 32 x 32 = 32768 cells makes 512 batches of this size.
const unsigned kCellsPerBatch = 64;

// The renderers below the volume's transform: their world bounds, or their local bounds taken into the
// volume's space. False when none counts.
struct RendererBoxWalk
{
    // Chooses the space box is measured in: world space when true, where worldToVolume goes
    // unused, the volume's own space when false.
    bool world;
    Matrix4x4f worldToVolume;
    MinMaxAABB box;
    bool found = false;

    void Grow(const Vector3f& point)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            box.m_Min[axis] = std::min(box.m_Min[axis], point[axis]);
            box.m_Max[axis] = std::max(box.m_Max[axis], point[axis]);
        }
        found = true;
    }
    void Visit(const Transform& transform)
    {
        const GameObject& gameObject = transform.GetGameObject();
        // Nothing below an inactive object is active in the hierarchy either, so the whole branch
        // can be left out.
        if (!gameObject.IsActiveInHierarchy())
            return;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const Component& component = gameObject.GetComponentAtIndex(i);
            if (!component.Is<Renderer>())
                continue;
            const Renderer& renderer = static_cast<const Renderer&>(component);
            if (!renderer.GetEnabled() || !renderer.IsVisibleInScene())
                continue;
            const AABB& bounds = world ? renderer.GetWorldAABB() : renderer.GetLocalAABB();
            // A renderer of practically no size is skipped; otherwise its centre alone could
            // stretch the box to a place where nothing is drawn.
            if (SqrMagnitude(bounds.m_Extent) <= 1.1920929e-7f)
                continue;
            if (world)
            {
                // These bounds are aligned to the same axes as the result, so the two extreme
                // corners are enough.
                Grow(bounds.GetMin());
                Grow(bounds.GetMax());
                continue;
            }
            Matrix4x4f toVolume = worldToVolume;
            toVolume *= renderer.GetGameObject().QueryComponent<Transform>()->GetLocalToWorldMatrix();
            // A rotation between renderer and volume can make any corner the outermost one, so all
            // eight are taken. Bits 0, 1 and 2 of the counter choose the sign on x, y and z:
            // corner 5 is +x, -y, +z.
            for (int corner = 0; corner < 8; ++corner)
            {
                const Vector3f local(
                    bounds.m_Center.x + ((corner & 1) ? bounds.m_Extent.x : -bounds.m_Extent.x),
                    bounds.m_Center.y + ((corner & 2) ? bounds.m_Extent.y : -bounds.m_Extent.y),
                    bounds.m_Center.z + ((corner & 4) ? bounds.m_Extent.z : -bounds.m_Extent.z));
                Grow(toVolume.MultiplyPoint3(local));
            }
        }
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            Visit(transform.GetChild(i));
    }
};

RendererBoxWalk WalkRenderers(const Transform& root, bool world)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first point becomes both its minimum and its maximum.
    // While found is false it is still infinite and has no usable centre, hence callers must test
    // found first.
    RendererBoxWalk walk{world, root.GetWorldToLocalMatrix(),
                         MinMaxAABB(Vector3f(inf, inf, inf), -Vector3f(inf, inf, inf))};
    walk.Visit(root);
    return walk;
}

AABB LocalRendererBox(const Transform& root)
{
    const RendererBoxWalk walk = WalkRenderers(root, false);
    // Without a usable renderer the result is a unit cube around the volume's origin.
    if (!walk.found)
        return AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    return AABB(walk.box.GetCenter(), walk.box.GetExtent());
}

// Maps the space volume.box is kept in to world space. An automatic world box is there already,
// and the others follow the transform. A custom box is centred on zero, so customOrigin is applied
// to a point before the transform is. PublishProbeVolumeRecord builds the opposite mapping, and
// the two have to change together.
Matrix4x4f VolumeToWorld(const ProbeVolume& volume, const Transform& transform)
{
    Matrix4x4f matrix;
    if (volume.boundingMode == ProbeVolume::kBoundingAutomaticWorld)
        return matrix.SetIdentity();
    matrix = transform.GetLocalToWorldMatrix();
    if (volume.boundingMode == ProbeVolume::kBoundingCustom)
    {
        Matrix4x4f origin;
        origin.SetTranslate(volume.customOrigin);
        matrix *= origin;
    }
    return matrix;
}

// The half size the samples span: cell centres reach the box faces unless the samples are the corners.
Vector3f SampledExtent(const ProbeVolume& volume)
{
    Vector3f extent = volume.box.m_Extent;
    // With half size 1 and resolution 4 the extent becomes 1 * 4 / 3 = 1.333, so the cells are
    // 0.667 wide and their centres lie at -1, -0.333, 0.333 and 1. With cellCorner set the extent
    // stays 1 and the centres lie at -0.75, -0.25, 0.25 and 0.75. A resolution of 1 is left alone,
    // as it would divide by zero.
    if (!volume.cellCorner)
        for (int axis = 0; axis < 3; ++axis)
            if (volume.resolution[axis] > 1)
                extent[axis] *= float(volume.resolution[axis]) / float(volume.resolution[axis] - 1);
    return extent;
}

void UpdateProbeVolumeBounds(ProbeVolume& volume, const Transform& transform)
{
    const Vector3f unset = ProbeVolume().customSize;
    // Happens once: the measured size is written into the volume's own settings, and from then on
    // it no longer equals the unset value, so later changes to the renderers leave a custom box as
    // it is.
    if (volume.boundingMode == ProbeVolume::kBoundingCustom && volume.customSize == unset)
    {
        const AABB local = LocalRendererBox(transform);
        volume.customSize = local.m_Extent * 2.0f;
        volume.customOrigin = local.m_Center;
    }
    if (volume.boundingMode == ProbeVolume::kBoundingCustom)
        volume.box = AABB(Vector3f(0, 0, 0), volume.customSize * 0.5f);
    else if (volume.boundingMode == ProbeVolume::kBoundingAutomaticWorld)
    {
        const RendererBoxWalk walk = WalkRenderers(transform, true);
        volume.box = walk.found ? AABB(walk.box.GetCenter(), walk.box.GetExtent())
                                : AABB(transform.GetPosition(), Vector3f(0.5f, 0.5f, 0.5f));
    }
    else
        volume.box = LocalRendererBox(transform);

    const MinMaxAABB world = TransformMinMaxAABB(MinMaxAABB(volume.box.GetMin(), volume.box.GetMax()),
                                                 VolumeToWorld(volume, transform));
    // The comparison needs the previous bounds, so they are replaced only afterwards. They are
    // replaced in every refresh mode, though only mode 0 reacts to a difference.
    if (volume.refreshMode == 0 &&
        !(world.m_Min == volume.worldBounds.m_Min && world.m_Max == volume.worldBounds.m_Max))
        volume.dirty = true;
    volume.worldBounds = world;
}

void UpdateProbeVolumeResolution(ProbeVolume& volume, const Transform& transform)
{
    Vector3f size = volume.box.m_Extent * 2.0f;
    if (volume.boundingMode != ProbeVolume::kBoundingAutomaticWorld)
    {
        // A local box is measured before scaling, while density counts cells per scaled unit. The
        // absolute value keeps a mirrored axis from giving a negative size.
        const Vector3f scale = transform.GetLocalScale();
        for (int axis = 0; axis < 3; ++axis)
            size[axis] *= std::fabs(scale[axis]);
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        int32_t cells = volume.resolutionMode != 0
                            ? std::max(volume.customResolution[axis], 1)
                            : ProbeVolumeAutomaticResolution(size[axis], volume.density);
        // Caps both modes: a custom resolution of 0 becomes 1 and one of 100 becomes 32. The
        // result is thus in 1..32, which later divisions by it rely on.
        cells = std::min(cells, 32);
        if (volume.refreshMode == 0 && cells != volume.resolution[axis])
            volume.dirty = true;
        volume.resolution[axis] = cells;
    }
}

bool TextureFormatSupported(TextureFormat format)
{
    return IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(format, false),
                              kFormatQueryExact);
}

void PrepareProbeVolumeTextures(ProbeVolume& volume)
{
    // Four grids lie side by side along x: one for each of the three colour channels, then one for
    // occlusion. Resolution 4 gives a width of 16, with occlusion in columns 12 to 15.
    const int32_t width = 4 * volume.resolution[0], height = volume.resolution[1],
                  depth = volume.resolution[2];
    for (Texture3D*& texture : volume.textures)
    {
        // A texture of the right size is kept and reused; after a change of resolution both are
        // made anew, not just the one about to be filled.
        if (texture != nullptr && (texture->GetDataWidth() != width || texture->GetDataHeight() != height ||
                                   texture->GetSliceCount() != depth))
        {
            Object::DestroyAndFree(texture);
            texture = nullptr;
        }
        if (texture != nullptr)
            continue;
        texture = Texture3D::CreateFromCode(kMemTexture);
        texture->SetName("LPPV_SHCoefficients");
        texture->SetHideFlags(kProbeVolumeTextureHideFlags);
        // The buffer is refilled on every refresh.
        texture->SetIsReadable(true);
        texture->InitTexture(width, height, depth, kTexFormatARGBFloat, false);
        texture->SetFilterMode(1);
        texture->SetWrapMode(1);
    }
}

// One refresh's cells; each batch writes only its own texels.
struct CellFill
{
    // May be null, in which case the cells get zero coefficients and full occlusion values of 1.
    const LightProbeData* probes;
    float* texels;
    int32_t resolution[3];
    Vector3f first, step;
    Matrix4x4f volumeToWorld;
    // The tetrahedron each batch begins its search from.
    int32_t hint;
    bool rotate;
    unsigned cellCount;
};

// Per shadow-mask channel, the cell's probes' occlusion of the light that uses it, weighted; 1 for a
// channel no probe's light uses and outside the tessellation.
void CellShadowMaskOcclusion(const LightProbeData* probes, const RenderNodeProbeInterpolation& interpolation,
                             float out[4])
{
    for (int channel = 0; channel < 4; ++channel)
        out[channel] = 1.0f;
    const int32_t cellIndex = interpolation.tetrahedronIndex;
    if (probes == nullptr || probes->occlusion.empty() || cellIndex < 0 ||
        uint32_t(cellIndex) >= probes->tetrahedra.size())
        return;
    const LightProbeTetrahedron& cell = probes->tetrahedra[size_t(cellIndex)];
    // A negative fourth index marks a cell with three probes, and its fourth weight is then not
    // used.
    const int count = cell.indices[3] >= 0 ? 4 : 3;
    for (int channel = 0; channel < 4; ++channel)
    {
        float sum = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            // A probe without a record, or without a slot for this channel, counts as 1. With four
            // weights of 0.25 and one probe storing 0.2, the channel comes to 0.25 * 0.2 + 0.75 =
            // 0.8.
            float stored = 1.0f;
            const int32_t probe = cell.indices[i];
            if (probe >= 0 && uint32_t(probe) < probes->occlusion.size())
            {
                const LightProbeOcclusion& record = probes->occlusion[size_t(probe)];
                for (int slot = 0; slot < 4; ++slot)
                    if (record.channels[slot] == channel)
                        stored = record.occlusion[slot];
            }
            sum += interpolation.weights[i] * stored;
        }
        out[channel] = sum;
    }
}

// With rotate set, the values r, g, b, a are laid out as a, r, g, b: texel 0 takes values[3] and
// texel 1 takes values[0].
void WriteProbeVolumeTexel(float* texel, const float values[4], bool rotate)
{
    for (int i = 0; i < 4; ++i)
        texel[i] = values[rotate ? (i + 3) % 4 : i];
}

void FillCellBatch(void* userData, unsigned batch)
{
    const CellFill& fill = *static_cast<const CellFill*>(userData);
    const int32_t rx = fill.resolution[0], ry = fill.resolution[1];
    // A copy per batch: each search starts from the cell found for the previous sample, usually
    // close by, while batches running at the same time share nothing they write.
    int32_t hint = fill.hint;
    // The last batch may be short: with 100 cells, batch 1 covers cells 64 to 99.
    const unsigned end = std::min(fill.cellCount, (batch + 1) * kCellsPerBatch);
    for (unsigned cell = batch * kCellsPerBatch; cell < end; ++cell)
    {
        // x runs fastest, then y, then z. In a 4 x 4 x 4 grid, cell 27 is x = 3, y = 6 % 4 = 2, z
        // = 27 / 16 = 1.
        const int32_t x = int32_t(cell) % rx, y = (int32_t(cell) / rx) % ry, z = int32_t(cell) / (rx * ry);
        const Vector3f local(fill.first.x + x * fill.step.x, fill.first.y + y * fill.step.y,
                             fill.first.z + z * fill.step.z);
        RenderNodeProbeInterpolation interpolation;
        // Nine coefficients for each of three colour channels; they stay zero when there is no
        // tessellation to search.
        float sh[27] = {};
        if (fill.probes != nullptr && !fill.probes->tetrahedra.empty())
        {
            // The search works on world positions, so the sample leaves the box's space first. It
            // also moves hint on to the cell it found, which the interpolation below reads.
            FindTetrahedron(*fill.probes, fill.volumeToWorld.MultiplyPoint3(local), hint,
                            interpolation.weights, interpolation.fifth);
            interpolation.tetrahedronIndex = hint;
            InterpolateProbes(*fill.probes, interpolation, sh);
        }
        // The texel index of the row's start in a texture four grids wide. For cell 27 above it is
        // (1 * 4 + 2) * 16 = 96, and its third colour channel goes to texel 96 + 2 * 4 + 3 = 107.
        const size_t row = (size_t(z) * ry + y) * size_t(4 * rx);
        for (int channel = 0; channel < 3; ++channel)
        {
            const float* c = sh + channel * 9;
            // A texel holds four numbers, so coefficients 4, 5, 7 and 8 are dropped and 6 survives
            // only as a correction to the constant term.
            const float values[4] = {c[3], c[1], c[2], c[0] - c[6]};
            WriteProbeVolumeTexel(fill.texels + (row + size_t(channel * rx + x)) * 4, values, fill.rotate);
        }
        float occlusion[4];
        CellShadowMaskOcclusion(fill.probes, interpolation, occlusion);
        WriteProbeVolumeTexel(fill.texels + (row + size_t(3 * rx + x)) * 4, occlusion, fill.rotate);
    }
}

// Kept apart from -1, which a renderer may itself report: a renderer found without a tetrahedron
// still ends the search.
const int32_t kNoRendererFound = -2;

// The tetrahedron the first enabled, visible renderer of the hierarchy was last found in.
int32_t FindHierarchyProbeHint(const Transform& transform)
{
    const GameObject& gameObject = transform.GetGameObject();
    if (!gameObject.IsActiveInHierarchy())
        return kNoRendererFound;
    // The object's own components come before its children, so the search runs depth first and the
    // nearest renderer on the way down wins.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Component& component = gameObject.GetComponentAtIndex(i);
        if (component.Is<Renderer>())
        {
            const Renderer& renderer = static_cast<const Renderer&>(component);
            if (renderer.GetEnabled() && renderer.IsVisibleInScene())
                return renderer.GetLightProbeIndex();
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        const int32_t hint = FindHierarchyProbeHint(transform.GetChild(i));
        if (hint != kNoRendererFound)
            return hint;
    }
    return kNoRendererFound;
}

// Folds "no renderer" into -1, so the search begins without a known cell in both cases.
int32_t HierarchyProbeHint(const Transform& transform)
{
    const int32_t hint = FindHierarchyProbeHint(transform);
    return hint == kNoRendererFound ? -1 : hint;
}

void FillProbeVolumeTexture(ProbeVolume& volume, const Transform& transform, const LightProbeData* probes)
{
    // A texture the device refused (a size it cannot make) keeps the volume on the one it has.
    Texture3D* texture = volume.textures[volume.currentTexture ^ 1];
    float* texels = texture != nullptr ? reinterpret_cast<float*>(texture->GetPixelData()) : nullptr;
    if (texels == nullptr)
        return;
    // Switched only once there is memory to write to, because PublishProbeVolumeRecord takes
    // whichever texture is current.
    volume.currentTexture ^= 1;
    CellFill fill;
    fill.probes = probes;
    fill.texels = texels;
    const Vector3f extent = SampledExtent(volume);
    for (int axis = 0; axis < 3; ++axis)
    {
        fill.resolution[axis] = volume.resolution[axis];
        // Cells divide the sampled extent, not the box, and the first sample sits half a cell in
        // from its lower end.
        fill.step[axis] = 2.0f * extent[axis] / float(volume.resolution[axis]);
        fill.first[axis] = volume.box.m_Center[axis] - extent[axis] + 0.5f * fill.step[axis];
    }
    fill.volumeToWorld = VolumeToWorld(volume, transform);
    fill.hint = HierarchyProbeHint(transform);
    fill.rotate = !TextureFormatSupported(kTexFormatARGBFloat);
    fill.cellCount = unsigned(volume.resolution[0] * volume.resolution[1] * volume.resolution[2]);
    JobDoneFence fence;
    // The division rounds up so that a partial batch is run too: 100 cells give (100 + 63) / 64 =
    // 2.
    EnqueueJobForEach(&fence, &FillCellBatch, &fill, (fill.cellCount + kCellsPerBatch - 1) / kCellsPerBatch,
                      nullptr);
    // The jobs read fill from this stack frame and write into the texture's memory, so they must
    // be done before the upload and before this function returns.
    WaitForJobFence(fence);
    texture->Upload();
}

void PublishProbeVolumeRecord(ProbeVolume& volume, const Transform& transform)
{
    ProbeVolumeValues values;
    const Texture3D* texture = volume.textures[volume.currentTexture];
    // Without texture data the default record is published, which also replaces whatever an
    // earlier update left there.
    if (texture == nullptr || texture->GetDataSize() == 0)
    {
        volume.renderData = values;
        return;
    }
    values.texture = uint32_t(texture->GetTextureID());
    // The width of one texel in texture coordinates.
    values.textureParam = 1.0f / float(texture->GetDataWidth());
    values.centre = volume.box.m_Center;
    // Has to be the same extent the fill used, or lookups would land between the wrong samples.
    values.extent = SampledExtent(volume);
    values.worldToObject = transform.GetWorldToLocalMatrix();
    if (volume.boundingMode == ProbeVolume::kBoundingCustom)
    {
        // World to transform space first, then customOrigin is taken off, which undoes
        // VolumeToWorld and leaves the box centred on zero.
        Matrix4x4f toOrigin;
        toOrigin.SetTranslate(-volume.customOrigin);
        toOrigin *= values.worldToObject;
        values.worldToObject = toOrigin;
    }
    // True when the box is in the volume's space, false when it is already in world space.
    values.modeFlag = volume.boundingMode != ProbeVolume::kBoundingAutomaticWorld;
    volume.renderData = values;
}

void UpdateProbeVolume(ProbeVolume& volume, bool supported, const LightProbeData* probes)
{
    const Transform* transform =
        volume.gameObject != nullptr ? volume.gameObject->QueryComponent<Transform>() : nullptr;
    // Without a transform nothing is recomputed, and the volume keeps its last record, which
    // Update still adds to the frame's list.
    if (transform == nullptr)
        return;
    UpdateProbeVolumeBounds(volume, *transform);
    UpdateProbeVolumeResolution(volume, *transform);
    // On a device without support the dirty flag stays set, so the refresh is put off, not lost.
    // The record below is published in either case, since the transform may have moved without a
    // refill.
    if (supported && (volume.refreshMode == 1 || volume.dirty))
    {
        PrepareProbeVolumeTextures(volume);
        FillProbeVolumeTexture(volume, *transform, probes);
        volume.dirty = false;
    }
    PublishProbeVolumeRecord(volume, *transform);
}

void OnLightProbesChanged()
{
    if (s_VolumeManager != nullptr)
        s_VolumeManager->MarkAutomaticVolumesDirty();
}
} // namespace

int32_t ProbeVolumeAutomaticResolution(float size, float density)
{
    const float cells = std::round(size * std::clamp(density, 0.01f, 1.0f));
    // Written as a negation so that a result that is not a number also gives 1.
    if (!(cells >= 2.0f))
        return 1;
    // Tested before the conversion to an integer, which a huge or infinite size would overflow.
    if (cells >= 32.0f)
        return 32;
    const int32_t t = int32_t(cells);
    int32_t p = 1;
    while (p < t)
        p <<= 1;
    // p is the first power of two not below t. For t = 11 the distances are 16 - 11 = 5 and 11 - 8
    // = 3, giving 8; for t = 12 both are 4 and the tie gives 16.
    const int32_t resolution = p - t <= t - p / 2 ? p : p / 2;
    return std::min(std::max(resolution, 1), 32);
}

void ReleaseProbeVolumeTextures(ProbeVolume& volume)
{
    for (Texture3D*& texture : volume.textures)
    {
        if (texture != nullptr)
            Object::DestroyAndFree(texture);
        texture = nullptr;
    }
    // Clears the record too, so that it no longer names a destroyed texture.
    volume.renderData = ProbeVolumeValues();
}

// Stores only the address, so the volume must stay alive and in place until it is unregistered.
// Registering it twice has no further effect.
void ProbeVolumeManager::Register(ProbeVolume& volume)
{
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

// The later volumes move down one place, but their index fields follow only at the next Update. An
// unknown volume is ignored.
void ProbeVolumeManager::Unregister(ProbeVolume& volume)
{
    ProbeVolume** found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found != m_Volumes.end())
        m_Volumes.erase(found, found + 1);
}

void ProbeVolumeManager::Update(bool volumesSupported, const LightProbeData* probes)
{
    if (m_Volumes.empty())
        return;
    m_FrameRenderData.clear();
    m_Supported = volumesSupported;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        ProbeVolume& volume = *m_Volumes[i];
        // The index is also the volume's slot in m_FrameRenderData, which holds because every
        // volume adds exactly one record, refreshed or not.
        volume.index = int16_t(i);
        UpdateProbeVolume(volume, m_Supported, probes);
        m_FrameRenderData.push_back(volume.renderData);
    }
}

void ProbeVolumeManager::UpdateForFrame(int32_t frame, bool volumesSupported, const LightProbeData* probes)
{
    // The separate flag is needed because m_LastUpdateFrame starts at 0, and a first request for
    // frame 0 would otherwise be taken as already done.
    if (m_UpdatedOnce && frame == m_LastUpdateFrame)
        return;
    m_UpdatedOnce = true;
    m_LastUpdateFrame = frame;
    Update(volumesSupported, probes);
}

// A volume registered since the last update is found too, but reports the index it was left with,
// -1 for one that has never been updated.
int32_t ProbeVolumeManager::FindVolumeIndex(int32_t gameObjectInstanceID) const
{
    for (const ProbeVolume* volume : m_Volumes)
        if (volume->gameObject != nullptr && volume->gameObject->GetInstanceID() == gameObjectInstanceID)
            return volume->index;
    return -1;
}

bool ProbeVolumesSupported()
{
    // Comes first because the lines below query the current device.
    if (!IsGfxDevice())
        return false;
    // A list of accepted renderer kinds: a kind not named here counts as unsupported until it is
    // added.
    switch (int(CurrentGfxDevice().GetRenderer()))
    {
    case 0:
    case 2:
    case 13:
    case 14:
    case 17:
    case 18:
    case 21:
        break;
    default:
        return false;
    }
    return GetGraphicsCaps().has3DTextures &&
           (TextureFormatSupported(kTexFormatARGBFloat) || TextureFormatSupported(kTexFormatRGBAFloat));
}

void ProbeVolumeManager::MarkAutomaticVolumesDirty()
{
    for (ProbeVolume* volume : m_Volumes)
        if (volume->refreshMode == 0)
            volume->dirty = true;
}

void InitializeProbeVolumeManager()
{
    if (s_VolumeManager != nullptr)
        return;
    // The manager is stored before the callback is registered, so a notification finds it in
    // place.
    s_VolumeManager = PLIMO_NEW(ProbeVolumeManager, kMemRenderer)();
    EngineCallbackHub::Get().lightProbesChanged.Register(&OnLightProbesChanged);
}

void CleanupProbeVolumeManager()
{
    if (s_VolumeManager == nullptr)
        return;
    // Unregistered before the deletion, so no notification can reach a freed manager. Resetting
    // the pointer afterwards lets the manager be initialized again.
    EngineCallbackHub::Get().lightProbesChanged.Unregister(&OnLightProbesChanged);
    PLIMO_DELETE(s_VolumeManager, kMemRenderer);
    s_VolumeManager = nullptr;
}

ProbeVolumeManager* GetProbeVolumeManager()
{
    return s_VolumeManager;
}
