#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Geometry.h"

#include <cstdint>

// Hides the system pointer and draws a texture centred on the pointer instead.

namespace PlimoEngine
{
class Texture;
}

namespace Marrowtide
{
class SoftCursor : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SoftCursor, PlimoEngine::MonoBehaviour)
public:
    // The halves of the size are whole pixels, so an odd size leans to the lower right.
    PlimoEngine::Rect CursorRect(PlimoEngine::Vector2 pointer);

    brenic::Ref<PlimoEngine::Texture> texture;
    int32_t width;
    int32_t height;

private:
    void OnGUI();

    friend struct brenic::Describe<SoftCursor>;
};
} // namespace Marrowtide
