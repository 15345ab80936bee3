#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Geometry.h"

#include <cstdint>

// A restricted rectangle of the ground: its renderer shows while the player's standing is below the
// threshold and the object's name is not flagged in the saved progress, which lets the player in.

namespace PlimoEngine
{
class Renderer;
}

namespace Marrowtide
{
class SaveData;

class StandingMarker : public GameBehaviour
{
    PLIMO_CLASS(StandingMarker, GameBehaviour)
public:
    void RefreshMarker(brenic::Ref<SaveData> record);
    // Around the object's position on the ground.
    PlimoEngine::Rect get_Area();
    // Lower edges inside, upper edges outside.
    bool Contains(float x, float z);

    int32_t threshold;
    float width;
    float depth;
    brenic::Ref<PlimoEngine::Renderer> renderer;

private:
    void Start();
    void OnDestroy();
    void OnStandingChanged(brenic::Ref<SaveData> record, int32_t change);
    void OnNameChanged(brenic::Ref<SaveData> record, brenic::Ref<System::String> name);
    void OnDrawGizmos();

    brenic::Ref<SaveData> subscribed;

    friend struct brenic::Describe<StandingMarker>;
};
} // namespace Marrowtide
