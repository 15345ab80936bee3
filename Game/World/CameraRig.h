#pragma once

#include "Game/Core/GameBehaviour.h"

// The game camera's rig, as far as the battle uses it: the objects it keeps in frame.

namespace Marrowtide
{
class CameraRig : public GameBehaviour
{
    PLIMO_CLASS(CameraRig, GameBehaviour)
public:
    static void Cctor() {}
    static brenic::Ref<CameraRig> get_Instance();
    void SetFollowTargets(brenic::Ref<GameBehaviour> first, brenic::Ref<GameBehaviour> second);

    brenic::Ref<GameBehaviour> followFirst;
    brenic::Ref<GameBehaviour> followSecond;

private:
    static brenic::Ref<CameraRig> instance;
    friend struct brenic::Describe<CameraRig>;
};
} // namespace Marrowtide
