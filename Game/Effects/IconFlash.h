#pragma once

#include "Game/Core/GameBehaviour.h"

#include <cstdint>

// A status marker above a character that shows one sprite for a while and then hides. So far which
// sprite is shown and for how long; its picture and fading join it with the sprite quads.

namespace Marrowtide
{
class IconFlash : public GameBehaviour
{
    PLIMO_CLASS(IconFlash, GameBehaviour)
public:
    void Show(int32_t index);
    void Hide();
    bool get_Shown() { return shown; }
    int32_t get_SpriteIndex() { return spriteIndex; }

    float duration;

private:
    void Update();

    float remaining;
    int32_t spriteIndex;
    bool shown;

    friend struct brenic::Describe<IconFlash>;
};
} // namespace Marrowtide
