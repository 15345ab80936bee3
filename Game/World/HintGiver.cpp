/*
 * Picks what the giver says from the state of the provider's cache and shows it on the speech
 * panel. A first hint is worded from the player's saved position and facing, then recorded on the
 * cache.
 */
#include "Game/World/HintGiver.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/SpeechPanel.h"
#include "Game/Interface/TextLines.h"
#include "Game/World/HintProvider.h"
#include "Game/World/ItemCache.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void HintGiver::Talk(Ref<Character> listener)
{
    // A missing provider is treated like one that has no cache left.
    Ref<ItemCache> cache = Exists(provider) ? provider->GetTarget() : nullptr;
    if (!Exists(cache))
        speechPanel->text = TextLines::Get("NothingLeft");
    else if (ItemCache::IsHinted(cache))
        speechPanel->text = TextLines::Get("AlreadyPointed");
    else
    {
        Ref<SaveData> save = SaveData::get_Instance();
        speechPanel->SetText(cache->HintText(save->get_CharacterPosition(), save->get_Forward()));
        // The mark is stored, so the next talk about this cache takes the branch above instead of
        // giving the direction again.
        cache->MarkHinted();
    }
    speechPanel->Show(listener);
}
} // namespace Marrowtide

using Marrowtide::HintGiver;
PLIMO_DESCRIBE(HintGiver, kMarrowtideImage, "", "HintGiver")
{
    d.Field("provider", &HintGiver::provider, brenic::kFieldPublic)
        .Field("speechPanel", &HintGiver::speechPanel, brenic::kFieldPublic);
    d.Method("Talk", &HintGiver::Talk);
}
