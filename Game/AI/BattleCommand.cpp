/*
 * Registers the two value types with the runtime's reflection, field by field under their C++
 * names; a field added to either struct needs an entry here to be known there.
 */
#include "Game/AI/BattleCommand.h"

#include "Game/Characters/Character.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::BattleCommand;
using Marrowtide::Pose;

PLIMO_DESCRIBE_VALUE_TYPE(BattleCommand, kMarrowtideImage, "", "BattleCommand")
{
    d.Field("type", &BattleCommand::type, brenic::kFieldPublic)
        .Field("path", &BattleCommand::path, brenic::kFieldPublic)
        .Field("target", &BattleCommand::target, brenic::kFieldPublic);
}

PLIMO_DESCRIBE_VALUE_TYPE(Pose, kMarrowtideImage, "", "Pose")
{
    d.Field("position", &Pose::position, brenic::kFieldPublic)
        .Field("rotation", &Pose::rotation, brenic::kFieldPublic);
}
