#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Keeps a HUD piece at a distance from an edge of the HUD camera's view (or from a reference object),
// one coordinate per entry, so that the layout follows the screen's aspect ratio.

namespace Marrowtide
{
class ScreenAnchorEntry : public System::Object
{
    PLIMO_CLASS(ScreenAnchorEntry, System::Object)
public:
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kTop = 1;
    static constexpr int32_t kRight = 2;
    static constexpr int32_t kBottom = 3;
    static constexpr int32_t kFractionOfView = 1;

    void Apply(brenic::Ref<PlimoEngine::Transform> transform);

    int32_t edge;
    brenic::Ref<PlimoEngine::Transform> reference;
    int32_t sizeMode;
    float offset;
};

class ScreenAnchor : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ScreenAnchor, PlimoEngine::MonoBehaviour)
public:
    using EntryList = System::Collections::Generic::List<brenic::Ref<ScreenAnchorEntry>>;

    void Ctor();
    brenic::Ref<PlimoEngine::Transform> get_Transform();
    void ApplyAll();
    void Add(brenic::Ref<ScreenAnchorEntry> entry);
    bool Remove(brenic::Ref<ScreenAnchorEntry> entry);
    void RemoveLast();

    brenic::Ref<PlimoEngine::Transform> cachedTransform;
    brenic::Ref<EntryList> entries;

private:
    // Every frame, so that a changed aspect ratio moves the pieces too.
    void Update() { ApplyAll(); }
};
} // namespace Marrowtide
