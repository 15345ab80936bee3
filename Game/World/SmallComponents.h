#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// Small scene components that each do one job: the quality level by device, an object kept across scene
// loads, a behaviour whose hooks do nothing, and a plain marker drawn for the editor.

namespace Marrowtide
{
class DeviceQualitySelector : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DeviceQualitySelector, PlimoEngine::MonoBehaviour)
public:
    void Ctor();
    // The quality level the device generation gets: the older and the smaller devices the low one.
    int32_t LevelFor(int32_t generation);

    int32_t lowQuality;
    int32_t highQuality;

private:
    void Start();
};

class PersistentObject : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PersistentObject, PlimoEngine::MonoBehaviour)
private:
    void Awake();
};

// Hooks a scene may name that need nothing here.
class InertBehaviour : public GameBehaviour
{
    PLIMO_CLASS(InertBehaviour, GameBehaviour)
public:
    virtual void Take(brenic::Ref<System::Object>) {}
    virtual void Give(brenic::Ref<System::Object>) {}
    virtual bool Answers() { return false; }
};

// Drawn in the editor only: a cyan cube in a sphere of radius 1.
class CubeGizmoMarker : public GameBehaviour
{
    PLIMO_CLASS(CubeGizmoMarker, GameBehaviour)
private:
    void OnDrawGizmos();
};
} // namespace Marrowtide
