/*
 * Shows the realtime GI texture of a selected renderer together with the bounds of a mesh
 * renderer. One heap-allocated state holds the selection, the extracted texture and the hash it
 * was made for; creating and destroying it twice does no harm. Each draw may first advance the
 * selection on a timer, then refreshes the texture if its hash changed, and finally draws it.
 */
#include "Runtime/GI/Debug/GIDebugTextureView.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GI/Debug/GIDebugVisualisation.h"
#include "Runtime/GI/Debug/GITextureExtraction.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Rendering/GIObjectLookups.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
GIDebugState* s_State = nullptr;

// The hash goes with the texture. If it stayed, an equal hash on the next draw would skip the
// extraction and leave nothing to show.
void ReleaseTexture(GIDebugState& state)
{
    state.shownHash = Hash128();
    if (state.texture != nullptr)
        Object::DestroyAndFree(state.texture);
    state.texture = nullptr;
}
} // namespace

void CreateGIDebugState()
{
    if (s_State == nullptr)
        s_State = new (kMemGI, 16, __FILE__, __LINE__) GIDebugState();
}

void DestroyGIDebugState()
{
    if (s_State == nullptr)
        return;
    // The state holds only a pointer to the texture, so the texture has to go first.
    ReleaseTexture(*s_State);
    PLIMO_DELETE(s_State, kMemGI);
    s_State = nullptr;
}

GIDebugState* GetGIDebugState()
{
    return s_State;
}

bool HasGIDebugState()
{
    return s_State != nullptr;
}

void StepGIDebugSelection(GIDebugState& state, int32_t step)
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->m_EnlightenSceneMapping;
    const int32_t count = int32_t(mapping.m_Renderers.size());
    if (count == 0)
        return;
    // The remainder takes the sign of the step, so stepping back can go below zero: with 5
    // entries, index 0 and step -1 give -1, which wraps to 4.
    int32_t index = (state.currentIndex + step % count) % count;
    if (index < 0)
        index += count;
    // Stored before the check for a loaded object, so the next step moves past an unloaded
    // renderer instead of stopping at it. The shown renderer stays as it was in that case.
    state.currentIndex = index;
    const EnlightenRendererInformation& entry = mapping.m_Renderers[size_t(index)];
    if (LookUpLoadedObject(entry.renderer.GetInstanceID()) == nullptr)
        return;
    state.renderer = entry.renderer.GetInstanceID();
    if (entry.systemId >= 0 && size_t(entry.systemId) < mapping.m_Systems.size())
        state.system = mapping.m_Systems[size_t(entry.systemId)].inputSystemHash;
}

void DrawGIDebugView(GIDebugState& state, int32_t screenWidth, int32_t screenHeight, double secondsSinceStart)
{
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    if (!IsPlayModeActive() || runtime == nullptr)
        return;
    if (state.cycle != 0 && state.cycleBlocked == 0 && secondsSinceStart > state.nextCycleTime)
    {
        // Counted from now and not from the missed deadline, so a long pause leads to one step and
        // not a burst.
        state.nextCycleTime = secondsSinceStart + state.cycleInterval;
        StepGIDebugSelection(state, 1);
    }
    Object* renderer = LookUpLoadedObject(state.renderer);
    if (renderer != nullptr)
    {
        const Hash128 hash = ComputeGITextureHash(*runtime, state.system, int32_t(state.textureType));
        if (!(hash == state.shownHash))
        {
            ReleaseTexture(state);
            state.texture = ExtractGITexture(*runtime, state.system, int32_t(state.textureType));
            // The hash is recorded only for a texture that exists; a failed extraction is
            // therefore tried again on the next draw.
            if (state.texture != nullptr)
                state.shownHash = hash;
        }
    }
    if (state.texture == nullptr)
        return;
    // The state's filter mode applies only while drawing. The texture's own mode is kept here and
    // put back at the end.
    const int32_t filterMode = state.texture->GetSettings().m_FilterMode;
    state.texture->SetFilterMode(state.filterMode);
    if (renderer != nullptr)
    {
        if (MeshRenderer* meshRenderer = LookUpMeshRenderer(state.renderer))
            DrawGIDebugBounds(meshRenderer->GetWorldAABB());
        // Terrains report their bounds through the terrain system, above the GI code.
        DrawGIDebugTexture(state.texture, kGIDebugRealtimeUVs, renderer, int32_t(state.textureType), 1.0f,
                           screenWidth, screenHeight);
    }
    state.texture->SetFilterMode(filterMode);
}
