#pragma once

#include "Game/Core/TypedOperations.h"
#include "Game/Interface/HubScreen.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

// What the player unit's files share: its handlers made by method name, the HUD's panels found by type
// among the hub's sub-screens, and one-argument formats.

namespace Marrowtide
{
class PlayerUnit;

// The handler's argument count comes from the delegate's Invoke.
template <typename D, typename U>
brenic::Ref<D> PlayerUnitHandler(brenic::Ref<U> self, const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(brenic::Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<U>(), method, arguments));
}

template <typename T>
brenic::Ref<T> HudPanel(brenic::Ref<HubScreen> hud)
{
    if (!Exists(hud) || !hud->subScreens)
        return nullptr;
    for (int32_t i = 0; i < hud->subScreens->GetLength(); ++i)
        if (brenic::Ref<T> panel = brenic::As<T>(brenic::Ref<System::Object>((*hud->subScreens)[i])); Exists(panel))
            return panel;
    return nullptr;
}

inline brenic::Ref<System::String> FormatOne(const char* format, brenic::Ref<System::Object> argument)
{
    brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> args = brenic::NewArrayOf<brenic::Ref<System::Object>>(1);
    (*args)[0] = argument;
    return brenic::FormatComposite(brenic::Strings::FromUtf8(format), args);
}
} // namespace Marrowtide
