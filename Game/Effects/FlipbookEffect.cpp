#include "Game/Effects/FlipbookEffect.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<FlipbookEffect> FlipbookEffect::Spawn(Ref<FlipbookEffect> prefab, PE::Vector3 position,
                                          PE::Quaternion rotation, Ref<PE::Transform> parent)
{
    return PE::Object::Instantiate(prefab, position, rotation, parent);
}
} // namespace Marrowtide

using Marrowtide::FlipbookEffect;
PLIMO_DESCRIBE(FlipbookEffect, kMarrowtideImage, "", "FlipbookEffect")
{
    d.Method("Spawn", &FlipbookEffect::Spawn);
}
