#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Jobs/JobSystem.h"

namespace
{
RenderNodeCallbacks s_Callbacks[kRenderNodeCallbackRows];

int TypeOf(const RendererCullNode& entry)
{
    return entry.renderer != nullptr ? int(entry.renderer->GetRendererType() & 0x3F) : 0;
}

// Runs each type's builder over its runs; an entry whose type has none is passed over.
void FillRuns(RenderNodeFillContext& context, bool inJob)
{
    while (context.position < context.end)
    {
        const int type = TypeOf(context.Current());
        const RenderNodeCallbacks& row = type < kRenderNodeCallbackRows ? s_Callbacks[type] : RenderNodeCallbacks();
        RenderNodeFillFunction fill = inJob ? row.fillInJob : row.fillOnMainThread;
        if (fill == nullptr)
        {
            ++context.position;
            continue;
        }
        const uint32_t before = context.position;
        fill(context);
        // A builder that takes nothing must not stall the walk.
        if (context.position == before)
            ++context.position;
    }
}

void FillJob(void* userData)
{
    FillRuns(*static_cast<RenderNodeFillContext*>(userData), true);
}
} // namespace

const RendererCullNode& RenderNodeFillContext::Current() const
{
    return sceneNodes[visible[position]];
}

float RenderNodeFillContext::CurrentLODFade() const
{
    const RendererCullNode& entry = Current();
    const uint32_t group = entry.flags & RendererCullNode::kLODGroupIndexMask;
    if (group == 0 || entry.lodMask == 0 || lodFade == nullptr)
        return 0.0f;
    return lodFade(lodData, entry.lodMask, group);
}

void RegisterRenderNodeCallbacks(int rendererType, RenderNodeFillFunction fillOnMainThread,
                                 RenderNodeFillFunction fillInJob, RenderNodeBeginPrepareFunction beginPrepare,
                                 RenderNodeEndPrepareFunction endPrepare)
{
    if (rendererType < 0 || rendererType >= kRenderNodeCallbackRows)
        return;
    s_Callbacks[rendererType] = RenderNodeCallbacks{beginPrepare, endPrepare, fillOnMainThread, fillInJob};
}

const RenderNodeCallbacks& GetRenderNodeCallbacks(int rendererType)
{
    return s_Callbacks[rendererType];
}

void ClearRenderNodeCallbacks()
{
    for (RenderNodeCallbacks& row : s_Callbacks)
        row = RenderNodeCallbacks();
}

uint32_t PrepareRenderNodes(RenderNodeQueue& queue, const RendererCullNode* sceneNodes, const int32_t* visible,
                            uint32_t visibleCount, uint32_t flags)
{
    if (visibleCount == 0)
        return 0;
    void* typeData[kRenderNodeCallbackRows] = {};
    for (int type = 0; type < kRenderNodeCallbackRows; ++type)
        if (s_Callbacks[type].beginPrepare != nullptr)
            typeData[type] = s_Callbacks[type].beginPrepare();

    const uint32_t first = uint32_t(queue.nodes.size());
    queue.nodes.resize_initialized(first + visibleCount, RenderNode());
    RenderNodeFillContext context;
    context.nodes = queue.nodes.data();
    context.outIndex = first;
    context.visible = visible;
    context.sceneNodes = sceneNodes;
    context.end = visibleCount;
    context.flags = flags;
    JobDoneFence fence;
    EnqueueJob(&fence, &FillJob, &context, 1);
    WaitForJobFence(fence);

    // What the job could not fill, one entry at a time, after the job's nodes.
    for (const DeferredRenderNodeEntry& entry : context.deferred)
    {
        context.listIndex = entry.listIndex;
        context.position = entry.position;
        context.end = entry.position + 1;
        FillRuns(context, false);
    }
    queue.nodes.resize_uninitialized(context.outIndex);
    queue.payload.Adopt(context.payload);

    for (int type = 0; type < kRenderNodeCallbackRows; ++type)
        if (s_Callbacks[type].endPrepare != nullptr)
            s_Callbacks[type].endPrepare(typeData[type]);
    return context.outIndex - first;
}
