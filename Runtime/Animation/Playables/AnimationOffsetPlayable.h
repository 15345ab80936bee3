#pragma once

#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// Moves and turns the root motion of its input.
class AnimationOffsetPlayable : public AnimationPlayable
{
public:
    AnimationOffsetPlayable();
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationOffsetPlayable"};
    }

    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& output) override;

    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    // Normalised; a stored rotation too short to have a direction answers the identity.
    Quaternionf GetRotation() const;
    // Stored as given.
    void SetRotation(const Quaternionf& rotation) { m_Rotation = rotation; }

private:
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    Quaternionf m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
};
