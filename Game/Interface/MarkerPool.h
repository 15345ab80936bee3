#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Effects/PulseHighlight.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Interface/TargetBracket.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The scene's order feedback: the bracket around what is under the finger, a chain of marks along the path
// a unit would walk (reachable and unreachable steps look different) and single marks where it will stand
// or act. Marks are kept for reuse by prefab name; every display first clears the one before.

namespace Marrowtide
{
class MarkerPool : public GameBehaviour
{
    PLIMO_CLASS(MarkerPool, GameBehaviour)
public:
    using MarkerList = System::Collections::Generic::List<brenic::Ref<QuadSprite>>;
    using MarkerStack = System::Collections::Generic::Stack<brenic::Ref<QuadSprite>>;
    using StackMap = System::Collections::Generic::Dictionary<brenic::Ref<System::String>, brenic::Ref<MarkerStack>>;
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;

    void Ctor();

    // A copy named like the source, so that it finds its stack by name.
    static brenic::Ref<QuadSprite> Clone(brenic::Ref<QuadSprite> source);
    // A kept mark of the prefab's name, else a new copy under the pool. A null prefab raises
    // NullReferenceException.
    brenic::Ref<QuadSprite> Take(brenic::Ref<QuadSprite> prefab);
    void Return(brenic::Ref<QuadSprite> marker);
    void HideAll();
    void RemoveFirst();
    void ShowHostileTarget(brenic::Ref<GameBehaviour> target, brenic::Ref<System::String> label, int32_t a, int32_t b,
                           PlimoEngine::Vector3 offset, PlimoEngine::Vector2 size);
    void ShowNeutralTarget(brenic::Ref<GameBehaviour> target, brenic::Ref<System::String> label, bool flag,
                           PlimoEngine::Vector3 offset, PlimoEngine::Vector2 size);
    void ShowPathToTarget(brenic::Ref<GameBehaviour> target, brenic::Ref<System::String> label, int32_t a, int32_t b,
                          brenic::Ref<PointList> path, int32_t reachableCount, PlimoEngine::Vector3 offset,
                          PlimoEngine::Vector2 size);
    // The first reachableCount points look reachable; an empty path only clears. A null path raises
    // NullReferenceException.
    void ShowPath(brenic::Ref<PointList> path, int32_t reachableCount);
    // The refusal mark; no sound.
    void PlacePointMarker(bool pulse, PlimoEngine::Vector3 position);
    void PlaceGoalMarker(bool pulse, PlimoEngine::Vector3 position);
    void PlaySound(brenic::Ref<PlimoEngine::AudioClip> clip);
    brenic::Ref<MarkerList> get_ActiveMarkers() { return activeMarkers; }

    brenic::Ref<PlimoEngine::AudioSource> audioSource;
    brenic::Ref<TargetBracket> bracket;
    brenic::Ref<PlimoEngine::AudioClip> showSound;
    brenic::Ref<PlimoEngine::AudioClip> markerSound;
    PlimoEngine::Color neutralColor;
    PlimoEngine::Color hostileColor;
    brenic::Ref<QuadSprite> pointMarkerPrefab;
    brenic::Ref<QuadSprite> goalMarkerPrefab;
    brenic::Ref<QuadSprite> pathEndReachedPrefab;
    brenic::Ref<QuadSprite> pathStepReachedPrefab;
    brenic::Ref<QuadSprite> pathEndUnreachedPrefab;
    brenic::Ref<QuadSprite> pathStepUnreachedPrefab;
    brenic::Ref<PulseHighlight> highlighter;

private:
    void Awake();
    // False for an empty path, which only clears.
    bool PlacePath(brenic::Ref<PointList> path, int32_t reachableCount);
    void PlaceMarker(brenic::Ref<QuadSprite> prefab, bool pulse, PlimoEngine::Vector3 position);
    void ShowBracket(brenic::Ref<GameBehaviour> target, brenic::Ref<System::String> label, int32_t a, int32_t b,
                     PlimoEngine::Vector3 offset, PlimoEngine::Vector2 size);

    brenic::Ref<MarkerList> activeMarkers;
    brenic::Ref<StackMap> pool;

    friend struct brenic::Describe<MarkerPool>;
};
} // namespace Marrowtide
