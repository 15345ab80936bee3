/*
 * Registers the ExchangeInfo value type and its four public fields with the runtime's type
 * description, each under its C++ name; it contains no trading logic of its own.
 */
#include "Game/Items/ExchangeInfo.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::ExchangeInfo;
PLIMO_DESCRIBE_VALUE_TYPE(ExchangeInfo, kMarrowtideImage, "", "ExchangeInfo")
{
    d.Field("requireItem", &ExchangeInfo::requireItem, brenic::kFieldPublic)
        .Field("requireCount", &ExchangeInfo::requireCount, brenic::kFieldPublic)
        .Field("offerItem", &ExchangeInfo::offerItem, brenic::kFieldPublic)
        .Field("offerCount", &ExchangeInfo::offerCount, brenic::kFieldPublic);
}
