/*
 * Caches the scene's SceneReference in a static field, so the search through the scene runs only
 * while no live one is cached.
 */
#include "Game/World/SceneReference.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<SceneReference> SceneReference::instance;

Ref<SceneReference> SceneReference::get_Instance()
{
    // The engine's equality also counts a destroyed object as null, which a plain pointer test
    // would miss.
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<SceneReference>();
    return instance;
}
} // namespace Marrowtide

using Marrowtide::SceneReference;
PLIMO_DESCRIBE(SceneReference, kMarrowtideImage, "", "SceneReference")
{
    d.Field("value", &SceneReference::value, brenic::kFieldPublic);
    d.StaticField("instance", &SceneReference::instance);
    d.Method("get_Instance", &SceneReference::get_Instance);
    d.Method("get_Value", &SceneReference::get_Value);
}
