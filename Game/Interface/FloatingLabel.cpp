/*
 * Takes labels from the object pool and gives them back. Despawn deactivates the object before
 * returning it, and Spawn activates it after taking it out.
 */
#include "Game/Interface/FloatingLabel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/World/ObjectPool.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<FloatingLabel> FloatingLabel::Spawn(Ref<FloatingLabel> prefab, PE::Vector3 point)
{
    Ref<PE::GameObject> spawned = ObjectPool::Spawn(prefab->get_gameObject(), point, PE::Quaternion::get_identity());
    spawned->SetActive(true);
    return spawned->GetComponent<FloatingLabel>();
}

void FloatingLabel::SetText(Ref<System::String> value)
{
    // Spawn sets no text, so a reused label may still carry its last one until this runs.
    text->set_Text(value);
}

void FloatingLabel::Despawn()
{
    Ref<PE::GameObject> owner = get_gameObject();
    owner->SetActive(false);
    // Drop the reference after this call, as the pool may hand the same object out again.
    ObjectPool::Despawn(owner);
}
} // namespace Marrowtide

using Marrowtide::FloatingLabel;
PLIMO_DESCRIBE(FloatingLabel, kMarrowtideImage, "", "FloatingLabel")
{
    d.Field("text", &FloatingLabel::text, brenic::kFieldPublic);
    d.Method("Spawn", &FloatingLabel::Spawn);
    d.Method("SetText", &FloatingLabel::SetText);
    d.Method("Despawn", &FloatingLabel::Despawn);
}
