#include "Game/Characters/CharacterBody.h"
#include "Game/Characters/Creature.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Shows the creature named target as the fog of war does when it comes into sight, sends it distance units ahead along z at walkAtFrame through its own mover, as
// its behaviours do; logs, each frame of the walk, the mover's speed fraction and the body's "StepCurve",
// then its arrival; with dieAfter, kills it (Creature::Die) that many frames after arriving and quits 60
// frames later, else quits 20 frames after arriving.
class CreatureWalkLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(CreatureWalkLog, PE::MonoBehaviour)
public:
    void Ctor()
    {
        walkAtFrame = 10;
        distance = 4.0f;
        dieAfter = -1;
        arrivedAt = -1;
    }
    Ref<System::String> target;
    int32_t walkAtFrame;
    float distance;
    int32_t dieAfter;

private:
    Ref<M::Creature> creature;
    Ref<M::CharacterBody> body;
    int32_t arrivedAt;

    void Start()
    {
        Ref<PE::GameObject> owner = PE::GameObject::Find(target);
        if (owner)
        {
            creature = owner->GetComponent<M::Creature>();
            body = owner->GetComponent<M::CharacterBody>();
        }
        if (!creature || !body || !creature->mover)
            LogLine("walk log: no moving creature " + std::string(brenic::Strings::ToUtf8(target).c_str()));
        else
            creature->SetVisible(true); // in sight, as the fog of war shows it
    }

    void Update()
    {
        if (!creature || !body || !creature->mover)
            return;
        const int32_t frame = PE::Time::get_frameCount();
        if (frame == walkAtFrame)
        {
            Ref<M::NavMover::PointList> path = brenic::New<M::NavMover::PointList>();
            const PE::Vector3 at = creature->get_transform()->get_position();
            path->Add(PE::Vector3::New(at.x, at.y, at.z + distance));
            LogLine(std::string("walk log: walking at frame ") + std::to_string(frame) +
                    (creature->mover->FollowPath(path) ? "" : " refused"));
            return;
        }
        if (frame < walkAtFrame || arrivedAt >= 0)
        {
            if (arrivedAt >= 0 && dieAfter >= 0 && frame == arrivedAt + dieAfter)
            {
                LogLine("walk log: dies at frame " + std::to_string(frame));
                creature->Die();
            }
            if (arrivedAt >= 0 && frame > arrivedAt + (dieAfter >= 0 ? dieAfter + 60 : 20))
                PE::Application::Quit();
            return;
        }
        const float curve = body->animator->GetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("StepCurve")));
        char line[128];
        std::snprintf(line, sizeof line, "walk log: frame %d speed %.3f curve %.3f", frame,
                      static_cast<double>(creature->mover->get_SpeedFraction()), static_cast<double>(curve));
        LogLine(line);
        if (!creature->mover->IsMoving())
        {
            arrivedAt = frame;
            const PE::Vector3 at = creature->get_transform()->get_position();
            LogLine("walk log: arrived at frame " + std::to_string(frame) + " z " + FloatText(at.z));
        }
    }
};

PLIMO_DESCRIBE(CreatureWalkLog, kMarrowtideTestsImage, "", "CreatureWalkLog")
{
    d.Field("target", &CreatureWalkLog::target, brenic::kFieldPublic);
    d.Field("walkAtFrame", &CreatureWalkLog::walkAtFrame, brenic::kFieldPublic);
    d.Field("distance", &CreatureWalkLog::distance, brenic::kFieldPublic);
    d.Field("dieAfter", &CreatureWalkLog::dieAfter, brenic::kFieldPublic);
    d.Field("creature", &CreatureWalkLog::creature)
        .Field("body", &CreatureWalkLog::body)
        .Field("arrivedAt", &CreatureWalkLog::arrivedAt);
}
