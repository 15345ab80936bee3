#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Interface/TextLabel.h"
#include "Managed/PlimoEngine/Rendering/Material.h"

// The small display of a status effect: a picture on the material of a renderer and a caption.

namespace Marrowtide
{
class StatusIcon : public GameBehaviour
{
    PLIMO_CLASS(StatusIcon, GameBehaviour)
public:
    // Only when the picture, its renderer and the renderer's material are all alive.
    void SetPicture(brenic::Ref<PlimoEngine::Texture> texture);
    void SetCaption(brenic::Ref<System::String> text);

    brenic::Ref<PlimoEngine::Component> picture;
    brenic::Ref<TextLabel> caption;
};
} // namespace Marrowtide
