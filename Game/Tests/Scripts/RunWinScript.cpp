#include "Game/Audio/MusicPlayer.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/ItemListPanel.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Items/CollectionChest.h"
#include "Game/Items/Item.h"
#include "Game/Items/LootChest.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/ItemCache.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;

// The run played to its win as a person plays it, by taps alone: the warden walks from strongbox to
// strongbox of the rooms the run hid its key items in, the nearest by way first, opening each with two taps
// and closing its panel, then back to the collection chest, which takes them as he comes near. Each walk
// taps the way ahead, at most nine units along the navigation's path, so that every tap lands in the view.
// It writes the encounter's modes, each opened box with what the warden then carries, the run's state once
// the chest completed the collection, then where the chest's lid stands once its swing is over and when the
// music starts to fade; a battle on the way, which it does not fight, ends the run.
class RunWinScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunWinScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    Ref<M::EncounterManager> manager;
    Ref<M::TransferScreen> transfer;

private:
    using BoxList = System::Collections::Generic::List<Ref<M::LootChest>>;

    static std::string Text(Ref<System::String> text)
    {
        return text ? brenic::Strings::ToUtf8(text).c_str() : "";
    }
    static std::string Carried(Ref<M::PlayerCharacter> warden)
    {
        Ref<M::PlayerUnit::ItemList> items = warden->GetItems();
        std::string line;
        for (int32_t i = 0; items && i < items->get_Count(); ++i)
            if (Ref<M::Item> item = items->get_Item(i); Exists(item))
                line += (line.empty() ? "" : ", ") + Text(item->title);
        return line.empty() ? "none" : line;
    }
    static float FlatDistance(PE::Vector3 a, PE::Vector3 b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
    template <typename D>
    Ref<D> Handler(const char* method)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<RunWinScript>(), method, 2));
    }
    void Tap(PE::Vector3 world, float delay)
    {
        taps->ScheduleTap(MarrowtideTests::HudPointOver(hudCamera, world), delay);
    }
    void Wait(float seconds) { waitUntil = PE::Time::get_time() + seconds; }
    void Fail(const std::string& why)
    {
        LogLine(why);
        step = kDone;
        PE::Application::Quit();
    }

    // The nearest point of the navigation to the given one (a box stands off the walkable ground).
    static PE::Vector3 OnTheGround(PE::Vector3 at)
    {
        AI::NavMeshHit hit;
        return AI::NavMesh::SamplePosition(at, hit, 3.0f, -1) ? hit.get_position() : at;
    }
    // The length of the navigation's way between the points, or -1 when there is none.
    float WayLength(PE::Vector3 from, PE::Vector3 to)
    {
        if (!AI::NavMesh::CalculatePath(from, OnTheGround(to), -1, path) ||
            path->get_status() != AI::NavMeshPathStatus::PathComplete)
            return -1.0f;
        Ref<brenic::Array<PE::Vector3>> corners = path->get_corners();
        float length = 0.0f;
        for (int32_t i = 1; i < corners->GetLength(); ++i)
            length += PE::Vector3::Distance((*corners)[i - 1], (*corners)[i]);
        return length;
    }
    // The point nine units along the way to the goal, or the goal itself when it is nearer.
    PE::Vector3 WayAhead(PE::Vector3 from, PE::Vector3 to)
    {
        if (WayLength(from, to) < 0.0f)
            return to;
        Ref<brenic::Array<PE::Vector3>> corners = path->get_corners();
        float left = 9.0f;
        for (int32_t i = 1; i < corners->GetLength(); ++i)
        {
            const PE::Vector3 a = (*corners)[i - 1], b = (*corners)[i];
            const float leg = PE::Vector3::Distance(a, b);
            if (leg >= left)
                return PE::Vector3::Lerp(a, b, left / leg);
            left -= leg;
        }
        return to;
    }

    void Awake()
    {
        path = brenic::New<AI::NavMeshPath>();
        boxes = brenic::New<BoxList>();
        manager->add_ModeChanged(Handler<M::EncounterManager::ModeHandler>("OnModeChanged"));
        LogLine("Run state at start " + std::to_string(M::SaveData::get_State()));
    }
    // The path's native record goes with the collection of the path, which a field would keep alive.
    void OnDestroy() { path = nullptr; }

    // The strongboxes of the caches the run hid its key items in, once the flow placed them.
    bool FindGoals()
    {
        Ref<M::GameFlow> flow = M::GameFlow::get_Instance();
        if (!Exists(flow) || !flow->usedCaches || flow->usedCaches->get_Count() == 0)
            return false;
        std::string line = "Key items hidden in";
        for (int32_t i = 0; i < flow->usedCaches->get_Count(); ++i)
        {
            Ref<M::LootChest> box = flow->usedCaches->get_Item(i)->GetComponentInParent<M::LootChest>();
            if (!Exists(box))
                continue;
            boxes->Add(box);
            line += " " + Text(box->containerId);
        }
        LogLine(line);
        chest = PE::Object::FindObjectOfType<M::CollectionChest>();
        if (!Exists(chest))
            Fail("No collection chest");
        return true;
    }
    // The box left to open that is nearest by the way, or the chest once none is left.
    void ChooseGoal(Ref<M::PlayerCharacter> warden)
    {
        const PE::Vector3 from = warden->get_transform()->get_position();
        box = nullptr;
        float best = 0.0f;
        for (int32_t i = 0; i < boxes->get_Count(); ++i)
        {
            const float way = WayLength(from, boxes->get_Item(i)->get_Position());
            if (way >= 0.0f && (!box || way < best))
            {
                box = boxes->get_Item(i);
                best = way;
            }
        }
        if (!box && boxes->get_Count() > 0)
        {
            Fail("No way to the strongboxes left");
            return;
        }
        goal = Exists(box) ? box->get_Position() : chest->get_Position();
        LogLine("Towards " + (Exists(box) ? Text(box->containerId) : std::string("the collection chest")));
        tapped = false;
        step = kWalking;
    }
    // Taps the way ahead once he nears where the last tap sent him (or gave up on it), so that he walks on
    // without stopping; true on arrival.
    bool WalkOn(Ref<M::PlayerCharacter> warden, float within)
    {
        const PE::Vector3 at = warden->get_transform()->get_position();
        if (FlatDistance(at, goal) < within)
            return true;
        if (tapped && FlatDistance(at, waypoint) > 2.5f && PE::Time::get_time() - walkStarted < 8.0f)
            return false;
        if (++walkTaps > 400)
        {
            Fail("The walk never arrived");
            return false;
        }
        waypoint = WayAhead(at, goal);
        Tap(waypoint, 0.05f);
        tapped = true;
        walkStarted = PE::Time::get_time();
        Wait(0.3f);
        return false;
    }

    // Two taps on the box: the first frames it, the second walks him up to it and opens it.
    void TapTheBox(Ref<M::PlayerCharacter> warden)
    {
        const PE::Vector3 at = warden->get_transform()->get_position(), to = box->get_Position();
        char line[128];
        std::snprintf(line, sizeof line, "Tap %s at %.1f %.1f, the warden at %.1f %.1f",
                      Text(box->containerId).c_str(), to.x, to.z, at.x, at.z);
        LogLine(line);
        Tap(to, 0.05f);
        Tap(to, 0.6f);
        openStarted = PE::Time::get_time();
        Wait(1.0f);
        step = kOpening;
    }

    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        if (!Exists(warden) || step == kDone)
            return;
        if (!warden->IsAlive())
        {
            Fail("The warden is down");
            return;
        }
        if (PE::Time::get_time() < waitUntil)
            return;
        switch (step)
        {
        case kFinding:
            if (FindGoals())
                ChooseGoal(warden);
            break;
        case kWalking:
            if (!WalkOn(warden, Exists(box) ? 3.5f : 1.0f))
                break;
            if (!Exists(box))
            {
                step = kHandingIn;
                break;
            }
            // Taps land where the camera shows the box, so he stands and the camera settles first.
            if (Ref<M::NavMover> mover = warden->mover; mover->IsMoving() || !mover->IsQueueEmpty())
                break;
            if (!settled)
            {
                settled = true;
                Wait(1.0f);
                break;
            }
            settled = false;
            TapTheBox(warden);
            break;
        case kOpening:
            if (transfer->containerItems != box->items)
            {
                if (PE::Time::get_time() - openStarted > 40.0f)
                {
                    const PE::Vector3 at = warden->get_transform()->get_position();
                    char line[128];
                    std::snprintf(line, sizeof line, "The %s never opened, the warden at %.1f %.1f",
                                  Text(box->containerId).c_str(), at.x, at.z);
                    Fail(line);
                }
                break;
            }
            LogLine("Opened " + Text(box->containerId) + ", carried " + Carried(warden));
            MarrowtideTests::TapButtonCentre(transfer->closeButton);
            for (int32_t i = 0; i < boxes->get_Count(); ++i)
                if (boxes->get_Item(i) == box)
                    boxes->RemoveAt(i--);
            Wait(0.3f);
            ChooseGoal(warden);
            break;
        case kHandingIn:
            // The chest takes what he carries as he comes near and completes the collection.
            if (M::SaveData::get_State() >= 3)
            {
                Ref<M::ItemListPanel> notice = M::HubScreen::get_Instance()->completeNotice;
                LogLine("Collection complete: run state " + std::to_string(M::SaveData::get_State()) +
                        ", the notice " + Text(notice->GetHeader()) +
                        (notice->get_Active() ? " shown" : " hidden") + ", carried " + Carried(warden));
                step = kEnded;
                endedAt = PE::Time::get_time();
            }
            else if (PE::Time::get_time() - walkStarted > 20.0f)
                Fail("The collection chest never completed");
            break;
        case kEnded:
            ReportTheEnd();
            break;
        default:
            break;
        }
    }

    // Once its swing is over, where the chest's lid stands; and once, the music's fade as the run ends.
    void ReportTheEnd()
    {
        if (!lidReported && PE::Time::get_time() - endedAt > chest->lidDuration + 0.2f)
        {
            lidReported = true;
            if (!chest->lids || chest->lids->GetLength() == 0)
            {
                LogLine("The chest has no lid");
                return;
            }
            const PE::Quaternion lid = (*chest->lids)[0]->get_localRotation();
            char line[96];
            std::snprintf(line, sizeof line, "Lid %.0f degrees from shut and %.0f from open, in motion %d",
                          PE::Quaternion::Angle(lid, PE::Quaternion::Euler((*chest->closedAngles)[0])),
                          PE::Quaternion::Angle(lid, PE::Quaternion::Euler((*chest->openAngles)[0])),
                          chest->lidMotion);
            LogLine(line);
        }
        Ref<M::MusicPlayer> music = M::MusicPlayer::get_Instance();
        if (!Exists(music))
            return;
        char line[96];
        if (fadeStarted == 0.0f && music->get_FadeState() == M::MusicPlayer::kFadingOut)
        {
            fadeStarted = PE::Time::get_time();
            std::snprintf(line, sizeof line, "Music fading out from volume %.3f",
                          music->source->get_volume());
            LogLine(line);
        }
        // The scene leaves two seconds after the end began.
        else if (fadeStarted > 0.0f && !fadeReported && PE::Time::get_time() - fadeStarted >= 1.5f)
        {
            fadeReported = true;
            std::snprintf(line, sizeof line, "Music at volume %.3f 1.5 s into its fade, in mode %d, %s",
                          music->source->get_volume(), music->get_Mode(),
                          music->source->get_isPlaying() ? "playing" : "stopped");
            LogLine(line);
        }
    }

    void OnModeChanged(Ref<M::EncounterManager>, int32_t mode)
    {
        LogLine("Mode " + std::to_string(mode) + " (run state " + std::to_string(M::SaveData::get_State()) +
                ")");
        if (mode == 2)
            Fail("A battle started on the way");
    }
    static constexpr int32_t kFinding = 0, kWalking = 1, kOpening = 2, kHandingIn = 3, kEnded = 4, kDone = 5;

    Ref<AI::NavMeshPath> path;
    Ref<BoxList> boxes;
    Ref<M::LootChest> box;
    Ref<M::CollectionChest> chest;
    PE::Vector3 goal;
    PE::Vector3 waypoint;
    int32_t step;
    int32_t walkTaps;
    float waitUntil;
    float walkStarted;
    float openStarted;
    float endedAt;
    float fadeStarted;
    bool lidReported;
    bool fadeReported;
    bool tapped;
    bool settled;

    friend struct brenic::Describe<RunWinScript>;
};

PLIMO_DESCRIBE(RunWinScript, kMarrowtideTestsImage, "", "RunWinScript")
{
    d.Field("player", &RunWinScript::player, brenic::kFieldPublic)
        .Field("taps", &RunWinScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &RunWinScript::hudCamera, brenic::kFieldPublic)
        .Field("manager", &RunWinScript::manager, brenic::kFieldPublic)
        .Field("transfer", &RunWinScript::transfer, brenic::kFieldPublic)
        .Field("path", &RunWinScript::path)
        .Field("boxes", &RunWinScript::boxes)
        .Field("box", &RunWinScript::box)
        .Field("chest", &RunWinScript::chest)
        .Field("goal", &RunWinScript::goal)
        .Field("waypoint", &RunWinScript::waypoint)
        .Field("step", &RunWinScript::step)
        .Field("walkTaps", &RunWinScript::walkTaps)
        .Field("waitUntil", &RunWinScript::waitUntil)
        .Field("walkStarted", &RunWinScript::walkStarted)
        .Field("openStarted", &RunWinScript::openStarted)
        .Field("endedAt", &RunWinScript::endedAt)
        .Field("fadeStarted", &RunWinScript::fadeStarted)
        .Field("lidReported", &RunWinScript::lidReported)
        .Field("fadeReported", &RunWinScript::fadeReported)
        .Field("tapped", &RunWinScript::tapped)
        .Field("settled", &RunWinScript::settled);
    d.Method("Awake", &RunWinScript::Awake);
    d.Method("OnDestroy", &RunWinScript::OnDestroy);
    d.Method("Update", &RunWinScript::Update);
    d.Method("OnModeChanged", &RunWinScript::OnModeChanged);
}
