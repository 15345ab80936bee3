/*
 * Puts the two store links of one edition into the preferences and opens them from there. The
 * constructor fills both arrays from the built-in tables, and Start picks one entry of each by
 * index and stores it. The open calls are static and read only the preferences, so they need no
 * component at hand, but Start must have stored the links at some time before.
 */
#include "Game/Menu/StoreLinks.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::PlayerPrefs;
namespace PE = PlimoEngine;

namespace
{
// One index picks from both tables, so they must list the editions in the same order.
constexpr const char* kFirstLinks[Marrowtide::StoreLinks::kEditions] = {
    "https://store.marrowtide.example/rate/phone", "https://store.marrowtide.example/rate/tablet",
    "https://store.marrowtide.example/rate/desktop", "https://store.marrowtide.example/rate/console"};
constexpr const char* kSecondLinks[Marrowtide::StoreLinks::kEditions] = {
    "https://store.marrowtide.example/more/phone", "https://store.marrowtide.example/more/tablet",
    "https://store.marrowtide.example/more/desktop", "https://store.marrowtide.example/more/console"};

// Takes the table by reference with its length in the type, so a table declared with another
// length than kEditions does not compile.
Ref<brenic::Array<Ref<System::String>>> LinkArray(const char* const (&links)[Marrowtide::StoreLinks::kEditions])
{
    Ref<brenic::Array<Ref<System::String>>> array = brenic::NewArrayOf<Ref<System::String>>(
        Marrowtide::StoreLinks::kEditions);
    for (int32_t i = 0; i < Marrowtide::StoreLinks::kEditions; ++i)
        (*array)[i] = brenic::Strings::FromUtf8(links[i]);
    return array;
}
} // namespace

namespace Marrowtide
{
// Each component gets arrays of its own, so a change to one leaves the others as they were.
void StoreLinks::Ctor()
{
    firstLinks = LinkArray(kFirstLinks);
    secondLinks = LinkArray(kSecondLinks);
}

// Overwrites whatever an earlier start stored: index 2 stores the third entry of both arrays, the
// desktop links.
void StoreLinks::Start()
{
    set_LinkA((*firstLinks)[index]);
    set_LinkB((*secondLinks)[index]);
}

Ref<System::String> StoreLinks::get_LinkA()
{
    return PlayerPrefs::GetString(brenic::Strings::FromUtf8(kLinkAKey));
}

void StoreLinks::set_LinkA(Ref<System::String> value)
{
    PlayerPrefs::SetString(brenic::Strings::FromUtf8(kLinkAKey), value);
}

Ref<System::String> StoreLinks::get_LinkB()
{
    return PlayerPrefs::GetString(brenic::Strings::FromUtf8(kLinkBKey));
}

void StoreLinks::set_LinkB(Ref<System::String> value)
{
    PlayerPrefs::SetString(brenic::Strings::FromUtf8(kLinkBKey), value);
}

// The rating prompt opens this link when the player accepts; the title's link button opens the
// other one.
void StoreLinks::OpenLinkA()
{
    PE::Application::OpenURL(get_LinkA());
}

void StoreLinks::OpenLinkB()
{
    PE::Application::OpenURL(get_LinkB());
}
} // namespace Marrowtide

using Marrowtide::StoreLinks;
PLIMO_DESCRIBE(StoreLinks, kMarrowtideImage, "", "StoreLinks")
{
    d.Field("firstLinks", &StoreLinks::firstLinks, brenic::kFieldPublic)
        .Field("secondLinks", &StoreLinks::secondLinks, brenic::kFieldPublic)
        .Field("index", &StoreLinks::index, brenic::kFieldPublic);
    d.Method("get_LinkA", &StoreLinks::get_LinkA);
    d.Method("set_LinkA", &StoreLinks::set_LinkA);
    d.Method("get_LinkB", &StoreLinks::get_LinkB);
    d.Method("set_LinkB", &StoreLinks::set_LinkB);
    d.Method("OpenLinkA", &StoreLinks::OpenLinkA);
    d.Method("OpenLinkB", &StoreLinks::OpenLinkB);
    d.Method("Start", &StoreLinks::Start);
}
