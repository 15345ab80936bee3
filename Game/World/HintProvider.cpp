/*
 * Asks the game flow for a cache once and keeps the answer, so that later hints stay on the same
 * target.
 */
#include "Game/World/HintProvider.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/World/ItemCache.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<ItemCache> HintProvider::GetTarget()
{
    if (asked)
        return target;
    Ref<GameFlow> flow = GameFlow::get_Instance();
    Ref<SaveData> save = SaveData::get_Instance();
    // Returns before asked is set, so a question that comes too early is put again next time.
    if (!Exists(flow) || !Exists(save))
        return nullptr;
    // Covers a null answer as well: once no cache was found, none is looked for again.
    asked = true;
    target = flow->NearestUnhintedCache(save->get_CharacterPosition());
    return target;
}
} // namespace Marrowtide

using Marrowtide::HintProvider;
PLIMO_DESCRIBE(HintProvider, kMarrowtideImage, "", "HintProvider")
{
    d.Field("target", &HintProvider::target).Field("asked", &HintProvider::asked);
    d.Method("GetTarget", &HintProvider::GetTarget);
}
