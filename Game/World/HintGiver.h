#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Someone who tells the listener in which direction the provider's cache lies.

namespace Marrowtide
{
class Character;
class HintProvider;
class SpeechPanel;

class HintGiver : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(HintGiver, PlimoEngine::MonoBehaviour)
public:
    void Talk(brenic::Ref<Character> listener);

    brenic::Ref<HintProvider> provider;
    brenic::Ref<SpeechPanel> speechPanel;
};
} // namespace Marrowtide
