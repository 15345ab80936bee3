#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Math/Colors.h"

// A pooled popup that pops, fades and drifts along its curves for its duration, then goes back to the
// pool: the damage numbers and misses of the floating combat text.

namespace Marrowtide
{
class BitmapText;
class TextLabel;

class RisingText : public GameBehaviour
{
    PLIMO_CLASS(RisingText, GameBehaviour)
public:
    void Ctor();

    // An instance of the prefab's object from the scene's pool at the position, unrotated and active.
    static brenic::Ref<RisingText> Spawn(brenic::Ref<RisingText> prefab, PlimoEngine::Vector3 position);
    // Called on the prefab.
    virtual brenic::Ref<RisingText> Spawn(PlimoEngine::Vector3 position);
    virtual void Despawn();

    // In the highlight colour or the normal one.
    void SetText(brenic::Ref<System::String> text, bool highlight);
    // The size goes to the text mesh as its glyph size; the layout follows the text change.
    void Show(brenic::Ref<System::String> text, PlimoEngine::Color color, float size);

    brenic::Ref<TextLabel> label;
    brenic::Ref<BitmapText> textMesh;
    brenic::Ref<PlimoEngine::AnimationCurve> alphaCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> scaleCurve;
    PlimoEngine::Vector3 velocity;
    float duration;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color highlightColor;
    float remaining;

private:
    void Update();
    // The curves' engine halves go with the popup, whatever still holds the popup.
    void OnDestroy();
    // Restarts the life and shows the curves at its start.
    void Restart();
    void ShowAt(float t);

    friend struct brenic::Describe<RisingText>;
};
} // namespace Marrowtide
