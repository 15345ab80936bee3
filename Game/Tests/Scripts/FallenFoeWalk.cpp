#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Player/GameMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <string>

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// A battle won at close quarters, then a walk: the foe (the raider, or the beast when it is the one
// felled) is brought to stand by the hero and the other hostile 30 units off, out of his reach; a battle
// with the foe begins, and in the hero's first turn the foe is felled, which ends the battle. Once the run
// is back in play, a tap on the ground a few units off walks the hero there. It writes the modes it sees,
// where the hero stood at the tap, and how far he went and the mode then.
class FallenFoeWalk : public PE::MonoBehaviour
{
    PLIMO_CLASS(FallenFoeWalk, PE::MonoBehaviour)
public:
    Ref<M::NpcCharacter> foe;
    Ref<M::Creature> beast;
    bool beastFelled;
    Ref<M::PlayerUnit> player;
    int32_t actAtFrame;
    int32_t quitAtFrame;

    void Awake()
    {
        if (M::SaveData::get_SaveIndex() == 0)
            M::SaveData::StartNewGame(0, true);
    }
    void Update()
    {
        ++frames;
        Ref<M::PlayerCharacter> hero = player->get_Character();
        Ref<M::EncounterManager> encounter = M::EncounterManager::get_Instance();
        if (!Exists(hero) || !Exists(encounter))
            return;
        const int32_t mode = encounter->get_Mode();
        Ref<M::Combatant> felled = beastFelled ? Ref<M::Combatant>(beast) : Ref<M::Combatant>(foe);
        Ref<M::Combatant> aside = beastFelled ? Ref<M::Combatant>(foe) : Ref<M::Combatant>(beast);
        if (frames == actAtFrame)
        {
            const PE::Vector3 at = hero->get_Position();
            felled->set_Position(PE::Vector3::New(at.x + 0.6f, at.y, at.z));
            aside->set_Position(PE::Vector3::New(at.x + 30.0f, at.y, at.z));
            if (beastFelled)
                player->StartBattleWith(beast);
            else
                player->StartBattleWith(foe);
        }
        else if (felled->IsAlive() && mode == 2 && frames > actAtFrame + 200)
        {
            LogLine("Battle " + std::to_string(mode) + ", the foe felled");
            felled->TakeHit(M::DamageRecord::New(1000.0f, 0, felled->get_Position(), 0));
        }
        else if (!felled->IsAlive() && mode == 1 && tappedAt == 0)
        {
            tappedAt = frames;
            start = hero->get_Position();
            LogLine("Back in play " + std::to_string(mode) + " at " + FloatText(start.x) + " " + FloatText(start.z));
            player->get_CurrentMode()->OnGroundTapped(PE::Vector3::New(start.x - 4.0f, start.y, start.z));
        }
        else if (tappedAt > 0 && frames == tappedAt + 150)
        {
            const PE::Vector3 now = hero->get_Position();
            const float dx = now.x - start.x, dz = now.z - start.z;
            LogLine("Walked " + FloatText(std::sqrt(dx * dx + dz * dz)) + " in mode " + std::to_string(mode));
        }
        if (frames == quitAtFrame)
            PE::Application::Quit();
    }

    PE::Vector3 start;
    int32_t frames;
    int32_t tappedAt;

    friend struct brenic::Describe<FallenFoeWalk>;
};

PLIMO_DESCRIBE(FallenFoeWalk, kMarrowtideTestsImage, "", "FallenFoeWalk")
{
    d.Field("foe", &FallenFoeWalk::foe, brenic::kFieldPublic)
        .Field("beast", &FallenFoeWalk::beast, brenic::kFieldPublic)
        .Field("beastFelled", &FallenFoeWalk::beastFelled, brenic::kFieldPublic)
        .Field("player", &FallenFoeWalk::player, brenic::kFieldPublic)
        .Field("actAtFrame", &FallenFoeWalk::actAtFrame, brenic::kFieldPublic)
        .Field("quitAtFrame", &FallenFoeWalk::quitAtFrame, brenic::kFieldPublic)
        .Field("start", &FallenFoeWalk::start)
        .Field("frames", &FallenFoeWalk::frames)
        .Field("tappedAt", &FallenFoeWalk::tappedAt);
    d.Method("Awake", &FallenFoeWalk::Awake);
    d.Method("Update", &FallenFoeWalk::Update);
}
