/*
 * Describes the record to the runtime as a value type, listing its four public fields in the order
 * the struct lays them out.
 */
#include "Game/Combat/DamageRecord.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::DamageRecord;
PLIMO_DESCRIBE_VALUE_TYPE(DamageRecord, kMarrowtideImage, "", "DamageRecord")
{
    d.Field("amount", &DamageRecord::amount, brenic::kFieldPublic)
        .Field("attackType", &DamageRecord::attackType, brenic::kFieldPublic)
        .Field("point", &DamageRecord::point, brenic::kFieldPublic)
        .Field("damageType", &DamageRecord::damageType, brenic::kFieldPublic);
}
