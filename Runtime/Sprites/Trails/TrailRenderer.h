#pragma once

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/RenderNodes/DynamicChunkNodes.h"
#include "Runtime/Sprites/Trails/TrailGeometry.h"

#include <cstdint>

class BaseRenderer;
class Camera;
class LineParameters;
class RenderNodePayloadBuffer;
class TrailPointBuffer;
struct RenderNodeFillContext;
struct RenderNodeQueue;
struct TransformRef;

// A trail's render node payload: where its ribbon lies in the frame's dynamic buffer, what view it was
// built for and how many vertices it has.
struct TrailRenderNodeData : DynamicChunkNodeData
{
};

// Render nodes of trails batch only with trails of the same vertex layout.
constexpr uint32_t kTrailBatchKey = 0xa;
constexpr uint32_t kTrailLitBatchKey = 0xb;

// Leaves a ribbon behind its moving game object: the positions its Transform passes through are kept
// for m_Time seconds each, and the ribbon runs from the current position through them, newest first.
// The points and the ribbon's shape are shared with the jobs that build its geometry.
class TrailRenderer : public Renderer
{
    PLIMO_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
public:
    TrailRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    static void RegisterClassCallbacks();
    static void UnregisterClassCallbacks();
    // The transform-change system that tells which trails moved; -1 while the class is not initialised.
    static int32_t GetChangeSystem();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CheckConsistency() override;
    void ResetDefaults() override;

    // Records a point unless it lies within m_MinVertexDistance of the newest (the first always counts).
    void AddPoint(const Vector3f& position, float now);
    // Drops the points older than m_Time. With every point gone, an armed trail that may destroy and
    // whose world is playing schedules its game object's destruction at the next delayed-call pass.
    void RemoveExpiredPoints(float now, bool allowDestroy, bool worldPlaying);
    // After recording: rebuilt over the live points when points were dropped, else grown by the newest.
    void UpdatePointBounds(const Vector3f& position);

    // Records the movement of the changed Transforms of a batch; userData points to the game time (float).
    static void RecordTransformMovement(void* userData, int32_t jobIndex, const TransformRef* changed,
                                        uint32_t count);
    // The bounds-update manager's start functions of trails: record the movement first, then make the
    // ordinary bounds job data.
    static void* BeginBoundsUpdate(AABB* sceneBounds);
    static void* BeginSingleBoundsUpdate(AABB* sceneBounds, Renderer& renderer);
    static void UpdateBoundsJob(void* jobData, int32_t jobIndex, const TransformRef* changed, uint32_t count);

    // The node builders of trails: the run of trails of the culled list from the context's position, each
    // with a point becoming a node drawn from its geometry of the view. The job variant leaves a trail
    // whose materials are not ready to the main thread.
    static void PrepareNodes(RenderNodeFillContext& context);
    static void PrepareNodesThreaded(RenderNodeFillContext& context);
    // This trail's node added after the queue's renderer nodes, on the main thread; its index, or -1 when
    // it has no point (or the payload memory is exhausted, or callback nodes already close the queue).
    int BuildRenderNode(RenderNodeQueue& queue, RenderNodePayloadBuffer& payload);
    void FillNodeData(TrailRenderNodeData& data) const;
    // The per-view step: the visible trails' ribbons built in jobs into one chunk of the dynamic buffer,
    // but for those already built this frame for the same matrices and culling mask. Expired points go
    // here with destruction allowed. Main thread.
    static void PrepareForCamera(BaseRenderer* const* renderers, int count, Camera* camera,
                                 const Matrix4x4f& worldToView);

    // What the last build of the ribbon left.
    const DynamicVBOChunkHandle& GetGeometryChunk() const { return m_Chunk; }
    int32_t GetVertexByteOffset() const { return m_VertexByteOffset; }
    int32_t GetBuiltVertexCount() const { return m_BuiltVertexCount; }
    // Vertices of the ribbon as the trail is now.
    int32_t GetVertexCount() const;

    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    bool IsArmed() const { return m_Armed; }

    const LineParameters& GetParameters() const { return *m_Parameters; }
    // Copied first while a job still reads the current record.
    LineParameters& GetWritableParameters();
    float GetWidthMultiplier() const;
    void SetWidthMultiplier(float value);

    const TrailPointBuffer& GetPointBuffer() const { return *m_Points; }
    // A reference the caller releases, as a geometry job holds it.
    TrailPointBuffer* AcquirePointBuffer() const;
    LineParameters* AcquireParameters() const;
    int32_t GetPointCount() const { return m_PointCount; }
    int32_t GetNewestIndex() const { return m_NewestIndex; }
    int32_t GetOldestIndex() const { return m_OldestIndex; }
    // Position of the k-th live point, oldest first.
    const Vector3f& GetPointPosition(int32_t k) const;
    const MinMaxAABB& GetPointBounds() const { return m_PointBounds; }
    // What the ribbon is built from for a view, as the trail is now. It takes no references: a job that
    // outlives changes to the trail holds its own on the shape and the points.
    TrailGeometryJobInput GetGeometryInput(const Matrix4x4f& worldToView) const;

protected:
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;

private:
    void SetInterest(bool interested);
    void ConvertDeprecatedWidths(float startWidth, float endWidth);

    TrailPointBuffer* m_Points;
    int32_t m_NewestIndex = 0;
    int32_t m_OldestIndex = 0;
    int32_t m_PointCount = 0;
    MinMaxAABB m_PointBounds;
    bool m_BoundsDirty = true;
    bool m_Armed = false;
    LineParameters* m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
    // The ribbon's last build: its chunk (stamped with no frame until built), place, vertex count and view.
    DynamicVBOChunkHandle m_Chunk;
    int32_t m_VertexByteOffset = 0;
    int32_t m_BuiltVertexCount = 0;
    Matrix4x4f m_BuiltWorldToView;
    Matrix4x4f m_BuiltViewProjection;
    int32_t m_BuiltCullingMask = 0;
    bool m_BuiltLightingData = false;
};

// The job of one trail of a view's geometry batch, and the batch's release once all have run; both are
// handed to the device's dynamic geometry jobs.
void TrailGeometryJob(void* batch, unsigned index);
void FreeTrailGeometryBatch(void* batch);

// The custom animation binding kind of the trail's width multiplier.
constexpr int kTrailWidthBindingKind = 30;
