/*
 * Start picks one of two quality levels from the device's generation number and applies it, Awake
 * keeps its object across scene loads, and OnDrawGizmos draws an editor marker. The components
 * share no state and need no order among themselves.
 */
#include "Game/World/SmallComponents.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The cube's size is a full edge length, while the sphere's is a radius.
constexpr float kCubeGizmoEdge = 0.25f;
constexpr float kCubeGizmoSphere = 1.0f;
} // namespace

void DeviceQualitySelector::Ctor()
{
    // Both are indexes into the project's list of quality levels.
    lowQuality = 6;
    highQuality = 7;
}

int32_t DeviceQualitySelector::LevelFor(int32_t generation)
{
    // Generation 3 is left out of the low group on purpose of the ranges, and numbers below 1 or
    // above 9 get the high level too: with the defaults, 5 gives 6, while 3 and 10 give 7.
    const bool low = generation == 1 || generation == 2 || (generation >= 4 && generation <= 9);
    return low ? lowQuality : highQuality;
}

void DeviceQualitySelector::Start()
{
    // The flag also applies the costly changes, such as anti-aliasing, at once.
    PE::QualitySettings::SetQualityLevel(LevelFor(PE::iOS::Device::get_generation()), true);
}

void PersistentObject::Awake()
{
    // The game object is passed, not this component, so everything on it and below it is kept.
    PE::Object::DontDestroyOnLoad(brenic::Ref<PE::Object>(get_gameObject()));
}

void CubeGizmoMarker::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_cyan());
    PE::Gizmos::DrawCube(get_Position(), PE::Vector3::New(kCubeGizmoEdge, kCubeGizmoEdge, kCubeGizmoEdge));
    PE::Gizmos::DrawWireSphere(get_Position(), kCubeGizmoSphere);
}
} // namespace Marrowtide

using Marrowtide::CubeGizmoMarker;
using Marrowtide::DeviceQualitySelector;
using Marrowtide::InertBehaviour;
using Marrowtide::PersistentObject;
PLIMO_DESCRIBE(DeviceQualitySelector, kMarrowtideImage, "", "DeviceQualitySelector")
{
    d.Field("lowQuality", &DeviceQualitySelector::lowQuality, brenic::kFieldPublic)
        .Field("highQuality", &DeviceQualitySelector::highQuality, brenic::kFieldPublic);
    d.Method("LevelFor", &DeviceQualitySelector::LevelFor);
    d.Method("Start", &DeviceQualitySelector::Start);
}
PLIMO_DESCRIBE(PersistentObject, kMarrowtideImage, "", "PersistentObject")
{
    d.Method("Awake", &PersistentObject::Awake);
}
PLIMO_DESCRIBE(InertBehaviour, kMarrowtideImage, "", "InertBehaviour")
{
    d.Method("Take", &InertBehaviour::Take);
    d.Method("Give", &InertBehaviour::Give);
    d.Method("Answers", &InertBehaviour::Answers);
}
PLIMO_DESCRIBE(CubeGizmoMarker, kMarrowtideImage, "", "CubeGizmoMarker")
{
    d.Method("OnDrawGizmos", &CubeGizmoMarker::OnDrawGizmos);
}
