#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// The cover penalty of a blocker as a percentage one unit above it; one label, spawned once and reused.

namespace Marrowtide
{
class CoverZone;
class FloatingLabel;

class PercentPopup : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PercentPopup, PlimoEngine::MonoBehaviour)
public:
    void Show(brenic::Ref<CoverZone> blocker);
    void Hide();

    brenic::Ref<FloatingLabel> labelPrefab;
    brenic::Ref<FloatingLabel> label;
};
} // namespace Marrowtide
