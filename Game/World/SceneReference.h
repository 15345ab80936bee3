#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// One reference the scene holds for other code.

namespace Marrowtide
{
class SceneReference : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SceneReference, PlimoEngine::MonoBehaviour)
public:
    static void Cctor() {}
    // Looked up again once destroyed; null when the scene has none.
    static brenic::Ref<SceneReference> get_Instance();
    brenic::Ref<System::Object> get_Value() { return value; }

    brenic::Ref<System::Object> value;

private:
    static brenic::Ref<SceneReference> instance;
    friend struct brenic::Describe<SceneReference>;
};
} // namespace Marrowtide
