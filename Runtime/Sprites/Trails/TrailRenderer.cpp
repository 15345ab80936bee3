/*
 * Keeps the past positions of a moving object in a growing ring of timed points and derives from
 * them the bounds and the input for the ribbon geometry. While a trail is in a scene its Transform
 * is watched; the start of a bounds update turns the changes into points, drops expired ones and
 * refreshes the point box, which the bounds job then reads. Oldest index, newest index and count
 * describe the ring together and must stay in step. Points and line parameters are
 * reference-counted and shared with geometry jobs, so code that writes them goes through
 * MakeUnique first.
 */
#include "Runtime/Sprites/Trails/TrailRenderer.h"

#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Sprites/Trails/TrailGeometry.h"
#include "Runtime/Sprites/Trails/TrailPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

PLIMO_REGISTER_CLASS(TrailRenderer, 96, .initializer = &TrailRenderer::RegisterClassCallbacks,
                     .cleanup = &TrailRenderer::UnregisterClassCallbacks);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

namespace
{
constexpr uint32_t kTrailInterest = 7;
constexpr int32_t kFloatValueType = 100002;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Linearising a full ring copies its points; below this many they go on the stack.
constexpr int32_t kStackPoints = 125;

int32_t s_ChangeSystem = -1;

// An inverted box, so that the first min and max with a point yield that point: growing it by (1,
// 2, 3) gives a box whose corners are both (1, 2, 3).
MinMaxAABB ResetPointBounds()
{
    return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity),
                      Vector3f(-kInfinity, -kInfinity, -kInfinity));
}

// The width multiplier, for animation curves named "m_Parameters.widthMultiplier".
class TrailWidthBinding final : public GenericPropertyBinding
{
public:
    float ReadValue(const BoundCurve& bound) const override
    {
        // The binding is handed a plain Object, so the cast decides whether it applies; a target
        // that is not a trail reads as 0 and ignores writes.
        const TrailRenderer* trail = ObjectCast<TrailRenderer>(bound.targetObject);
        return trail != nullptr ? trail->GetWidthMultiplier() : 0.0f;
    }
    void WriteValue(const BoundCurve& bound, float value) const override
    {
        if (TrailRenderer* trail = ObjectCast<TrailRenderer>(bound.targetObject))
            trail->SetWidthMultiplier(value);
    }
    // The one attribute bound here is a float, so the reference half of the interface has nothing
    // to do.
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                        GenericBinding& out) const override
    {
        // The full name must match exactly, and a reference curve is refused even under the right
        // name.
        if (isReferenceCurve || std::strcmp(attribute.c_str(), "m_Parameters.widthMultiplier") != 0)
            return false;
        // One attribute is all this binding serves, so the index tells nothing apart and reads and
        // writes don't look at it.
        out.attribute = 0;
        return true;
    }
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding&) const override
    {
        return ObjectCast<TrailRenderer>(target) != nullptr
                   ? GetTypeRegistry().FindTypeByClassID(kFloatValueType)
                   : nullptr;
    }
};

TrailWidthBinding* s_WidthBinding = nullptr;

void RegisterWidthBinding()
{
    IAnimationBindingRegistry* animation = GetAnimationBindingRegistry();
    if (animation == nullptr)
        return;
    // The binding is owned here through s_WidthBinding and freed in UnregisterWidthBinding;
    // without a registry none is made and the pointer stays null.
    s_WidthBinding = PLIMO_NEW(TrailWidthBinding, kMemAnimation)();
    animation->RegisterBinding(TrailRenderer::GetClassTypeRecord(), kTrailWidthBindingKind, s_WidthBinding);
}

void UnregisterWidthBinding()
{
    if (s_WidthBinding != nullptr)
        PLIMO_DELETE(s_WidthBinding, kMemAnimation);
    s_WidthBinding = nullptr;
}

// The colours of the first trails: five keys along the ribbon.
struct DeprecatedColors
{
    DECLARE_SERIALIZE_TYPE("DeprecatedColors")
    ColorRGBA8 colors[5] = {};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Each key is a separately named field, brackets included, not an element of an array, so
        // these strings have to match the stored data.
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]",
                                              "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

TrailRenderer* TrailOf(const TransformRef& ref)
{
    // A slot of the hierarchy can be empty or hold a Transform without a game object; both count
    // as having no trail.
    Transform* transform = ref.hierarchy->transforms[ref.index];
    if (transform == nullptr || !transform->IsAttached())
        return nullptr;
    return transform->GetGameObject().QueryComponent<TrailRenderer>();
}
} // namespace

TrailRenderer::TrailRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererTrail), m_Points(TrailPointBuffer::Create(label)),
      m_PointBounds(ResetPointBounds()), m_Parameters(LineParameters::Create(label))
{
    // A real view matrix is never all zero, so a new trail's record of its last build cannot match
    // a view.
    m_BuiltWorldToView.SetZero();
    m_BuiltViewProjection.SetZero();
    // Trails sample no probes unless asked to.
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

TrailRenderer::~TrailRenderer()
{
    // This gives up the trail's own reference only; a geometry job that acquired the buffer or the
    // parameters keeps them alive until it releases them.
    m_Points->Release();
    m_Parameters->Release();
}

void TrailRenderer::RegisterClassCallbacks()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        s_ChangeSystem = dispatch->RegisterSystem(kTrailInterest);
    RegisterRenderNodeCallbacks(kRendererTrail, &PrepareNodes, &PrepareNodesThreaded, nullptr, nullptr);
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->RegisterRendererType(kRendererTrail, &UpdateBoundsJob, &BeginBoundsUpdate,
                                      &BeginSingleBoundsUpdate, &FreeRendererBoundsJobData);
    // Once per view even when the class is initialised again.
    EngineCallbackHub::Get().prepareRenderersForCamera[kRendererTrail].Unregister(&PrepareForCamera);
    EngineCallbackHub::Get().prepareRenderersForCamera[kRendererTrail].Register(&PrepareForCamera);
    RegisterWidthBinding();
}

void TrailRenderer::UnregisterClassCallbacks()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        TransformChangeDispatch::SystemHandle handle = s_ChangeSystem;
        if (handle != -1)
            dispatch->UnregisterSystem(handle);
    }
    // Back to -1, which the bounds updates and SetInterest test before they use the system, so
    // later calls do nothing with a stale handle.
    s_ChangeSystem = -1;
    EngineCallbackHub::Get().prepareRenderersForCamera[kRendererTrail].Unregister(&PrepareForCamera);
    UnregisterWidthBinding();
}

int32_t TrailRenderer::GetChangeSystem()
{
    return s_ChangeSystem;
}

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A reference remap pass stops after the base class; the fields below are plain values and
    // line parameters.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Time);
        // Reading overwrites the record in place, so it is detached first from jobs that may still
        // hold it. Other transfers leave the shared record alone.
        if (transfer.IsReading())
            LineParameters::MakeUnique(m_Parameters);
        transfer.Transfer(*m_Parameters, "m_Parameters");
        TRANSFER(m_MinVertexDistance);
        TRANSFER(m_Autodestruct);
        transfer.Align();
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Both widths have to be present: with one found and the other missing, the default of
            // 1 would otherwise pass for stored data.
            float startWidth = 1.0f, endWidth = 1.0f;
            transfer.Transfer(startWidth, "m_StartWidth");
            bool haveWidths = transfer.DidReadLastField();
            transfer.Transfer(endWidth, "m_EndWidth");
            haveWidths = haveWidths && transfer.DidReadLastField();
            // Data that lacks a deprecated field keeps what it has rather than a conversion of nothing.
            if (haveWidths)
                m_Parameters->SetFromStartAndEndWidth(startWidth, endWidth);
            DeprecatedColors colors;
            transfer.Transfer(colors, "m_Colors");
            if (transfer.DidReadLastField())
            {
                Gradient::ColorKey colorKeys[5];
                Gradient::AlphaKey alphaKeys[5];
                for (int i = 0; i < 5; ++i)
                {
                    const ColorRGBA8& c = colors.colors[i];
                    // Colour and opacity go to separate key lists, so the colour key's own alpha
                    // is fixed at 1 and the stored alpha is used below. Bytes map 0 to 255 onto 0
                    // to 1.
                    colorKeys[i].colour = ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
                    // Five keys spread evenly over the ribbon: 0, 0.25, 0.5, 0.75 and 1.
                    colorKeys[i].time = float(i) * 0.25f;
                    alphaKeys[i].alpha = c.a / 255.0f;
                    alphaKeys[i].time = float(i) * 0.25f;
                }
                m_Parameters->colorGradient.SetColorKeys(colorKeys, 5);
                m_Parameters->colorGradient.SetAlphaKeys(alphaKeys, 5);
            }
        }
        // A trail loaded with autodestruct off has to see a live point again before it may destroy
        // its object, should autodestruct be switched on later.
        if (transfer.IsReading() && !m_Autodestruct)
            m_Armed = false;
    }
}

void TrailRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    LineParameters& parameters = GetWritableParameters();
    // Written as a negated comparison so that NaN, which fails every comparison, becomes 0 along
    // with negative widths.
    if (!(parameters.widthMultiplier > 0.0f))
        parameters.widthMultiplier = 0.0f;
    parameters.numCornerVertices = std::clamp(parameters.numCornerVertices, 0, 90);
    parameters.numCapVertices = std::clamp(parameters.numCapVertices, 0, 90);
}

void TrailRenderer::ResetDefaults()
{
    Super::ResetDefaults();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    GetWritableParameters().Reset();
    // Indices and count are cleared together with the storage, since an index into the old ring
    // would point outside the empty one. The next AddPoint then takes the growing branch.
    TrailPointBuffer::MakeUnique(m_Points)->points.clear_dealloc();
    m_NewestIndex = m_OldestIndex = m_PointCount = 0;
    m_PointBounds = ResetPointBounds();
}

LineParameters& TrailRenderer::GetWritableParameters()
{
    return *LineParameters::MakeUnique(m_Parameters);
}

float TrailRenderer::GetWidthMultiplier() const
{
    return m_Parameters->widthMultiplier;
}

void TrailRenderer::SetWidthMultiplier(float value)
{
    GetWritableParameters().widthMultiplier = value;
}

TrailPointBuffer* TrailRenderer::AcquirePointBuffer() const
{
    m_Points->AddRef();
    return m_Points;
}

LineParameters* TrailRenderer::AcquireParameters() const
{
    m_Parameters->AddRef();
    return m_Parameters;
}

const Vector3f& TrailRenderer::GetPointPosition(int32_t k) const
{
    // k must lie in 0 to m_PointCount - 1, which also guarantees a capacity above zero for the
    // modulo. With capacity 5 and the oldest point at 3, k = 3 reads slot 6 % 5 = 1.
    const int32_t capacity = int32_t(m_Points->points.size());
    return m_Points->points[size_t((m_OldestIndex + k) % capacity)].position;
}

TrailGeometryJobInput TrailRenderer::GetGeometryInput(const Matrix4x4f& worldToView) const
{
    TrailGeometryJobInput input;
    input.parameters = m_Parameters;
    ComputeTrailLineMatrices(m_Parameters->alignment, worldToView, m_TransformInfo.worldMatrix, m_PointBounds,
                             input.worldToView, input.viewToWorld);
    // One more than the recorded points, because the ribbon starts at the object's current
    // position, passed separately below. A trail with 4 points has 5 positions.
    input.positionCount = m_PointCount + 1;
    input.oldestIndex = m_OldestIndex;
    input.points = m_Points;
    input.position = m_TransformInfo.worldMatrix.GetPosition();
    return input;
}

// Appends to the ring and enlarges it when no slot is free. Expiry leaves the slot after the
// newest as the next free one, even when the last point has gone, so the indices need no reset on
// an emptied trail.
void TrailRenderer::AddPoint(const Vector3f& position, float now)
{
    if (m_PointCount != 0)
    {
        const Vector3f d = position - m_Points->points[size_t(m_NewestIndex)].position;
        // Squares are compared to avoid a root: with a distance of 0.5 the squared step must
        // exceed 0.25. An equal distance is refused, so a minimum of 0 still rejects an unmoved
        // position, and NaN is refused too.
        if (!(Dot(d, d) > m_MinVertexDistance * m_MinVertexDistance))
            return;
    }
    // Taken after the check above, so a rejected position never causes a copy of a shared buffer.
    dynamic_array<TrailPoint>& points = TrailPointBuffer::MakeUnique(m_Points)->points;
    const int32_t capacity = int32_t(points.size());
    if (m_PointCount != capacity)
        m_NewestIndex = (m_NewestIndex + 1) % capacity;
    else
    {
        // Full (or empty with no room): grow by one and lay the live points out from index 0.
        TrailPoint onStack[kStackPoints];
        TrailPoint* ordered =
            m_PointCount < kStackPoints
                ? onStack
                : static_cast<TrailPoint*>(AllocateWithLabel(sizeof(TrailPoint) * size_t(m_PointCount),
                                                             alignof(TrailPoint), kMemTempAlloc));
        // Copied out before the resize because the live points may wrap. With capacity 4 and the
        // oldest at 2, slots 2, 3, 0, 1 become 0, 1, 2, 3, and the new point goes to slot 4 of 5.
        // An empty ring skips this loop, so its zero capacity is never a divisor.
        for (int32_t k = 0; k < m_PointCount; ++k)
            ordered[k] = points[size_t((m_OldestIndex + k) % capacity)];
        const TrailPoint zero = {Vector3f(0, 0, 0), 0.0f};
        // When memory runs out the new position is dropped; indices and count have not been
        // touched yet and still describe the old points.
        if (!points.resize_initialized(points.size() + 1, zero))
        {
            if (ordered != onStack)
                FreeWithLabel(ordered, kMemTempAlloc);
            return;
        }
        if (m_PointCount != 0)
            std::memcpy(points.data(), ordered, sizeof(TrailPoint) * size_t(m_PointCount));
        if (ordered != onStack)
            FreeWithLabel(ordered, kMemTempAlloc);
        m_OldestIndex = 0;
        m_NewestIndex = m_PointCount;
    }
    ++m_PointCount;
    // Stored only now, when both branches have made m_NewestIndex a valid slot for the enlarged
    // count.
    points[size_t(m_NewestIndex)] = TrailPoint{position, now};
}

// Points are appended in time order, so it is enough to test the oldest and stop at the first that
// still lives. Expiry moves the index and count but writes no point, which is why the buffer
// shared with jobs needs no MakeUnique here.
void TrailRenderer::RemoveExpiredPoints(float now, bool allowDestroy, bool worldPlaying)
{
    const dynamic_array<TrailPoint>& points = m_Points->points;
    while (m_PointCount > 0)
    {
        // Strict: a point exactly m_Time old still lives.
        if (!(now > points[size_t(m_OldestIndex)].time + m_Time))
        {
            // Finding a live point arms the trail. One that has never had a point therefore does
            // not destroy its object just for being empty.
            m_Armed = true;
            return;
        }
        m_OldestIndex = (m_OldestIndex + 1) % int32_t(points.size());
        --m_PointCount;
        // A box can grow by a point but cannot shrink by one, so the next UpdatePointBounds has to
        // rebuild it.
        m_BoundsDirty = true;
    }
    // Reached only with no points left. Every condition must hold, and the attachment test comes
    // before GetGameObject is used.
    if (allowDestroy && m_Autodestruct && m_Armed && worldPlaying && IsAttached())
        ScheduleDestroy(&GetGameObject(), -100.0f);
}

void TrailRenderer::UpdatePointBounds(const Vector3f& position)
{
    if (!m_BoundsDirty)
    {
        if (m_PointCount == 0)
            return;
        // The newest point may already be in the box when AddPoint rejected the position;
        // including it again changes nothing.
        const Vector3f& p = m_Points->points[size_t(m_NewestIndex)].position;
        m_PointBounds.m_Min =
            Vector3f(std::min(m_PointBounds.m_Min.x, p.x), std::min(m_PointBounds.m_Min.y, p.y),
                     std::min(m_PointBounds.m_Min.z, p.z));
        m_PointBounds.m_Max =
            Vector3f(std::max(m_PointBounds.m_Max.x, p.x), std::max(m_PointBounds.m_Max.y, p.y),
                     std::max(m_PointBounds.m_Max.z, p.z));
        return;
    }
    m_BoundsDirty = false;
    if (m_PointCount == 0)
    {
        // With no points the box shrinks to the current position instead of staying inverted with
        // infinite corners.
        m_PointBounds = MinMaxAABB(position, position);
        return;
    }
    MinMaxAABB box = ResetPointBounds();
    for (int32_t k = 0; k < m_PointCount; ++k)
    {
        const Vector3f& p = GetPointPosition(k);
        box.m_Min =
            Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
        box.m_Max =
            Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
    }
    m_PointBounds = box;
}

// Turns each changed Transform into a point on the trails of its game object. Adding comes first,
// then expiry, then the bounds, since the last step depends on both the newest point and the dirty
// flag.
void TrailRenderer::RecordTransformMovement(void* userData, int32_t, const TransformRef* changed,
                                            uint32_t count)
{
    const float now = *static_cast<const float*>(userData);
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = changed[i].hierarchy->transforms[changed[i].index];
        if (transform == nullptr || !transform->IsAttached())
            continue;
        const Vector3f position = transform->GetPosition();
        GameObject& gameObject = transform->GetGameObject();
        // Walks all components, so that several trails on one game object each record the
        // movement.
        for (int c = 0; c < gameObject.GetComponentCount(); ++c)
        {
            TrailRenderer* trail = ObjectCast<TrailRenderer>(&gameObject.GetComponentAtIndex(c));
            if (trail == nullptr)
                continue;
            trail->AddPoint(position, now);
            // No destruction from a job: the per-view step on the main thread does that.
            trail->RemoveExpiredPoints(now, false, false);
            trail->UpdatePointBounds(position);
        }
    }
}

void* TrailRenderer::BeginBoundsUpdate(AABB* sceneBounds)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch != nullptr && s_ChangeSystem != -1)
    {
        // The callback reads the time through a pointer to this local, so this relies on the
        // recording being finished when the dispatch call returns. It also precedes the bounds job
        // data, because the bounds job reads the point boxes made here.
        float now = float(GetGameCurrentTime());
        dispatch->GetAndClearChangedAsBatchedJobs(s_ChangeSystem, &RecordTransformMovement, &now);
    }
    return CreateRendererBoundsJobData(sceneBounds);
}

void* TrailRenderer::BeginSingleBoundsUpdate(AABB* sceneBounds, Renderer& renderer)
{
    Transform* transform =
        renderer.IsAttached() ? renderer.GetGameObject().QueryComponent<Transform>() : nullptr;
    if (transform != nullptr && s_ChangeSystem != -1)
    {
        TransformRef ref = transform->GetTransformAccess();
        // Each change system owns one bit of the mask: system 3 has bit 8. The test for -1 above
        // keeps the shift valid.
        const uint32_t bit = 1u << s_ChangeSystem;
        if ((ref.hierarchy->changedMask[ref.index] & bit) != 0)
        {
            // Taking the bit away marks this movement as consumed, so the next batched update
            // doesn't record it a second time. Other systems' bits stay set.
            ref.hierarchy->changedMask[ref.index] &= ~bit;
            ref.hierarchy->ForgetCompleteSelection(bit);
            float now = float(GetGameCurrentTime());
            RecordTransformMovement(&now, 0, &ref, 1);
        }
    }
    return CreateSingleRendererBoundsJobData(sceneBounds, renderer);
}

// Gives each changed trail its world and local boxes from the point box, the current position and
// the width, then publishes the world box to the scene.
void TrailRenderer::UpdateBoundsJob(void* jobData, int32_t, const TransformRef* changed, uint32_t count)
{
    const RendererBoundsJobData& data = *static_cast<const RendererBoundsJobData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        TrailRenderer* trail = TrailOf(changed[i]);
        if (trail == nullptr)
            continue;
        Transform& transform = *changed[i].hierarchy->transforms[changed[i].index];
        const Matrix4x4f world = transform.GetLocalToWorldMatrix();
        const Vector3f position = world.GetPosition();
        const AABB worldBox = TrailWorldBounds(trail->m_PointBounds, position, trail->GetWidthMultiplier());

        // The local box is the world box seen without scale: a degenerate scale leaves it empty.
        const Vector3f x = world.GetAxisX(), y = world.GetAxisY(), z = world.GetAxisZ();
        // The mean of the squared axis lengths: a uniform scale of 2 gives 4. It serves only to
        // detect a collapsed matrix, in which case the rotation stays zero and so do the local
        // centre and extent.
        const float averageScale = (Dot(x, x) + Dot(y, y) + Dot(z, z)) / 3.0f;
        Matrix3x3f inverseRotation;
        std::memset(inverseRotation.m_Data, 0, sizeof(inverseRotation.m_Data));
        if (averageScale > 1e-30f)
            QuaternionToMatrix3x3(Conjugate(transform.GetRotation()), inverseRotation);
        Vector3f localExtent;
        // Absolute values give the half size of the box that encloses the rotated one. For a
        // quarter turn about z, a world extent of (3, 1, 2) becomes (1, 3, 2).
        for (int row = 0; row < 3; ++row)
            localExtent[row] = std::fabs(inverseRotation.Get(row, 0)) * worldBox.m_Extent.x +
                               std::fabs(inverseRotation.Get(row, 1)) * worldBox.m_Extent.y +
                               std::fabs(inverseRotation.Get(row, 2)) * worldBox.m_Extent.z;
        // The centre is taken relative to the object before rotating, as the rotation knows
        // nothing of translation.
        const AABB localBox(inverseRotation.MultiplyVector3(worldBox.m_Center - position), localExtent);

        trail->UpdateTransformInfo(world, transform.GetTransformType(), data.frame);
        trail->m_TransformInfo.worldAABB = worldBox;
        trail->m_TransformInfo.localAABB = localBox;
        // The handle is the trail's index in the scene's bounds array; -1 means it has no entry
        // there.
        if (data.sceneBounds != nullptr && trail->GetSceneHandle() != -1)
            data.sceneBounds[trail->GetSceneHandle()] = worldBox;
    }
}

void TrailRenderer::SetInterest(bool interested)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    Transform* transform = GetRenderTransform();
    // Without a dispatch, a Transform or a registered system there is nothing to subscribe, and
    // the trail then records no movement.
    if (dispatch == nullptr || transform == nullptr || s_ChangeSystem == -1)
        return;
    TransformRef ref = transform->GetTransformAccess();
    dispatch->SetSystemInterested(*ref.hierarchy, ref.index, s_ChangeSystem, interested);
}

void TrailRenderer::OnAddedToScene()
{
    SetInterest(true);
}

void TrailRenderer::OnRemovedFromScene()
{
    // Outside a scene the Transform's movement is no longer reported for this system; the points
    // already recorded are left as they are.
    SetInterest(false);
}
