#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The scene's sight registry and its fog overlay: revealers register here, points are revealed inside
// their radius, and a dark vertex-coloured mesh that follows a target in whole steps is cleared around
// those that clear fog. The overlay is repainted only when it stepped or something near it changed.

namespace Marrowtide
{
// What the fog reads of each registered participant.
class IFogRevealer
{
    PLIMO_INTERFACE(IFogRevealer)
public:
    // The overlay is cleared around it.
    virtual bool ClearsFog() = 0;
    // It counts for the revealed-point tests.
    virtual bool IsRevealing() = 0;
    virtual PlimoEngine::Vector3 GetPosition() = 0;
    virtual float GetRadius() = 0;
};

class FogOfWar : public GameBehaviour
{
    PLIMO_CLASS(FogOfWar, GameBehaviour)
public:
    using FogHandler = System::Action<brenic::Ref<FogOfWar>>;
    using RevealerList = System::Collections::Generic::List<brenic::Ref<IFogRevealer>>;
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;

    void Ctor();
    static void Cctor() {}
    // The scene's fog, looked up again once destroyed; null when there is none.
    static brenic::Ref<FogOfWar> get_Instance();

    void add_Moved(brenic::Ref<FogHandler> handler);
    void remove_Moved(brenic::Ref<FogHandler> handler);

    // A participant already listed is not added again. Each answers whether it lies near the overlay,
    // which marks the overlay for repainting.
    bool Register(brenic::Ref<IFogRevealer> participant);
    bool Unregister(brenic::Ref<IFogRevealer> participant);
    bool Notify(brenic::Ref<IFogRevealer> participant);
    // A zero move changes nothing; any other is announced, near the overlay or not.
    void OnMoved(PlimoEngine::Vector3 position, PlimoEngine::Vector3 delta);
    // Inside the radius of a revealing participant, strictly.
    bool IsInsideAny(PlimoEngine::Vector3 point);
    // Walks from the last point; true for no points.
    bool AreAllRevealed(brenic::Ref<PointList> points);
    // Within the square of half size range around the overlay, heights ignored.
    bool IsNear(PlimoEngine::Vector3 point);

    void Start();
    void Update();
    void Refresh();
    // The colours for the overlay standing at that point; the mesh is not touched.
    void PaintOverlay(PlimoEngine::Vector3 at);

private:
    brenic::Ref<FogHandler> Moved;

public:
    brenic::Ref<GameBehaviour> followTarget;
    brenic::Ref<PlimoEngine::MeshFilter> meshFilter;
    brenic::Ref<PlimoEngine::Renderer> overlayRenderer;
    PlimoEngine::Color fogColor;
    float fadeWidth;
    float range;
    float stepSize;
    brenic::Ref<PlimoEngine::Mesh> mesh;
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> vertices;
    brenic::Ref<brenic::Array<PlimoEngine::Color>> colors;
    bool dirty;
    brenic::Ref<RevealerList> revealers;
    // The overlay's index list rebuilt with its colours; null when its vertices form no grid.
    brenic::Ref<brenic::Array<int32_t>> triangles;
    int32_t gridLines;
    int32_t gridPerLine;

private:
    static brenic::Ref<FogOfWar> instance;
    friend struct brenic::Describe<FogOfWar>;
};
} // namespace Marrowtide
