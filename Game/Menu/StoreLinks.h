#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// The two store links of the running edition, chosen by the scene's index when the component starts and
// kept in the preferences for the buttons that open them.

namespace Marrowtide
{
class StoreLinks : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(StoreLinks, PlimoEngine::MonoBehaviour)
public:
    static constexpr int32_t kEditions = 4;
    static constexpr const char* kLinkAKey = "LinkA";
    static constexpr const char* kLinkBKey = "LinkB";

    void Ctor();
    static brenic::Ref<System::String> get_LinkA();
    static void set_LinkA(brenic::Ref<System::String> value);
    static brenic::Ref<System::String> get_LinkB();
    static void set_LinkB(brenic::Ref<System::String> value);
    static void OpenLinkA();
    static void OpenLinkB();

    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> firstLinks;
    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> secondLinks;
    int32_t index;

private:
    // An index outside the editions raises the runtime's IndexOutOfRangeException.
    void Start();
};
} // namespace Marrowtide
