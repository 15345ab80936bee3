#pragma once

#include "Game/Core/GameBehaviour.h"

// A pooled text label spawned at a point in the world; labels go back to the pool, never destroyed.

namespace Marrowtide
{
class TextLabel;

class FloatingLabel : public GameBehaviour
{
    PLIMO_CLASS(FloatingLabel, GameBehaviour)
public:
    // An instance of the prefab's object from the scene's pool at the point, unrotated and active.
    static brenic::Ref<FloatingLabel> Spawn(brenic::Ref<FloatingLabel> prefab, PlimoEngine::Vector3 point);
    void SetText(brenic::Ref<System::String> value);
    void Despawn();

    brenic::Ref<TextLabel> text;
};
} // namespace Marrowtide
