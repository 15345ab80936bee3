#pragma once

#include "Game/Effects/RisingText.h"

#include <cstdint>

// The texts scene's popup prefab with its spawns noted: the last popup handed out and the frame it came
// in, for the texts script to write once the queue has shown it.
class LoggedRisingText : public Marrowtide::RisingText
{
    PLIMO_CLASS(LoggedRisingText, Marrowtide::RisingText)
public:
    brenic::Ref<Marrowtide::RisingText> Spawn(PlimoEngine::Vector3 position) override;

    brenic::Ref<Marrowtide::RisingText> lastSpawned;
    int32_t lastFrame;
};
