/*
 * Plans paths for squad members against one shared threat, filling a caller's point list and
 * answering with a bool that each plan uses in its own way. SetThreat has to run before the plans,
 * since they read the threat without a check. The plans enrol their member first, so that crowding
 * tests know it, and a zone moves between freeCover and assignedCover as members claim it or give
 * it up.
 */
#include "Game/Combat/SquadTactics.h"

#include "Game/Characters/Character.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Numbers.h"

#include <cstdio>

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
Ref<SquadTactics> SquadTactics::instance;

void SquadTactics::Ctor()
{
    gatherRadius = 12.0f;
    spacing = 1.0f;
    reserveRange = 15.0f;
    approachRange = 2.0f;
    assignedCover = brenic::New<CoverMap>();
    members = brenic::New<MemberList>();
    freeCover = brenic::New<CoverList>();
}

// Searches on first use and again whenever the cached reference compares equal to null.
Ref<SquadTactics> SquadTactics::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<SquadTactics>();
    return instance;
}

Ref<PathPlanner> SquadTactics::get_PathPlanner()
{
    if (PE::Object::op_Equality(planner, nullptr))
        planner = PathPlanner::get_Instance();
    return planner;
}

// Keeps the threat and the planner, and leaves the Destroyed handlers hooked. No zone is free
// afterwards, so PlanCoverMove answers false until SetThreat runs again.
void SquadTactics::Reset()
{
    freeCover->Clear();
    members->Clear();
    assignedCover->Clear();
}

// Zones are picked by where the threat stands at this moment; if it moves, the list stays as it is
// until the next call.
void SquadTactics::SetThreat(Ref<Character> value)
{
    threat = value;
    freeCover->Clear();
    Ref<brenic::Array<Ref<CoverZone>>> zones = get_PathPlanner()->get_CoverZones();
    const Vector3 centre = threat->get_Position();
    for (int32_t i = 0; i < zones->GetLength(); ++i)
        if (VectorUtil::IsWithinRangeXZ((*zones)[i]->get_Position(), centre, gatherRadius))
            freeCover->Add((*zones)[i]);
}

// Does not look for duplicates, which would also hook the event twice; Enrol checks first.
void SquadTactics::Register(Ref<Character> member)
{
    members->Add(member);
    // The handler is looked up by name and parameter count, so a rename of OnMemberRemoved must
    // reach this string too.
    member->add_Destroyed(brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(this),
        brenic::FindMethod(brenic::ClassOf<SquadTactics>(), "OnMemberRemoved", 1)));
}

void SquadTactics::Enrol(Ref<Character> member)
{
    if (!members->Contains(member))
        Register(member);
}

// Copes with a member that is no longer listed, as after Reset: IndexOf gives -1 and RemoveAt is
// skipped.
void SquadTactics::OnMemberRemoved(Ref<Combatant> removed)
{
    Ref<Character> member = brenic::CastClass<Character>(removed);
    const int32_t index = members->IndexOf(member);
    if (index >= 0)
        members->RemoveAt(index);
    assignedCover->Remove(member);
}

void SquadTactics::RemoveFrom(Ref<CoverList> list, Ref<CoverZone> zone)
{
    const int32_t index = list->IndexOf(zone);
    if (index >= 0)
        list->RemoveAt(index);
}

// Judges the shot as if the member stood at the given point, so plans can weigh places it has not
// reached. The member must hold a weapon.
float SquadTactics::HitValue(Ref<Character> member, Vector3 from)
{
    return member->GetCurrentWeapon()->GetHitChance(threat, from, member->GetSkill());
}

// Tries the held zone first, then the free ones in list order. True with an empty list means stay:
// the member is in its zone and has a good enough shot. True with points gives the way into a zone
// the member holds, and false leaves the list empty.
bool SquadTactics::PlanCoverMove(Ref<Character> member, Ref<PointList> out, float minValue)
{
    Enrol(member);
    out->Clear();
    const Vector3 position = member->get_Position();
    const Vector3 threatPosition = threat->get_Position();
    const float range = member->GetCurrentWeapon()->range;
    Ref<CoverZone> held = nullptr;
    if (assignedCover->TryGetValue(member, held))
    {
        if (held->Contains(position))
        {
            if (VectorUtil::IsWithinRangeXZ(threatPosition, position, range) &&
                HitValue(member, position) >= minValue)
                return true;
        }
        else
        {
            // On the way to its zone the member is judged by the cover point ahead, so it keeps
            // its claim between calls.
            const Vector3 point = held->GetCoverPoint(threatPosition);
            if (VectorUtil::IsWithinRangeXZ(point, threatPosition, range) &&
                HitValue(member, point) >= minValue)
            {
                Ref<PointList> path = get_PathPlanner()->GetPathTo(position, point, 0.5f);
                for (int32_t i = 0; i < path->get_Count(); ++i)
                    out->Add(path->get_Item(i));
                return out->get_Count() != 0;
            }
        }
        // Giving the zone back before the search puts it at the end of the list: the member may
        // claim it again, but after the others were tried.
        freeCover->Add(held);
        assignedCover->Remove(member);
    }
    for (int32_t i = 0; i < freeCover->get_Count(); ++i)
    {
        Ref<CoverZone> zone = freeCover->get_Item(i);
        // The dot test below works on signs: on a line with the threat at 0 and the member at 10,
        // a point at 4 gives 4 * -6 = -24 and stays, while one at 12 gives 12 * 2 = 24 and is
        // skipped.
        const Vector3 point = zone->GetCoverPoint(threatPosition);
        if (!VectorUtil::IsWithinRangeXZ(point, threatPosition, range))
            continue;
        // Only a point between the member and the threat.
        if (!(Vector3::Dot(Vector3::op_Subtraction(point, threatPosition),
                           Vector3::op_Subtraction(point, position)) < 0.0f))
            continue;
        if (HitValue(member, position) >= minValue)
        {
            Ref<PointList> path = get_PathPlanner()->GetPathTo(position, point, 0.5f);
            for (int32_t j = 0; j < path->get_Count(); ++j)
                out->Add(path->get_Item(j));
        }
        if (out->get_Count() != 0)
        {
            // Both collections change together, so that a claimed zone is not offered to the next
            // member.
            assignedCover->set_Item(member, zone);
            RemoveFrom(freeCover, zone);
            return true;
        }
    }
    return false;
}

// Stops at the first path point with a good enough shot in range. True means the list ends at that
// point; false leaves the whole path in it, so the caller can still move closer.
bool SquadTactics::PlanApproach(Ref<Character> member, Ref<PointList> out, float minValue)
{
    Enrol(member);
    out->Clear();
    const Vector3 threatPosition = threat->get_Position();
    Ref<PointList> path =
        get_PathPlanner()->GetPathTo(member->get_Position(), threatPosition, threat->radius);
    const float range = member->GetCurrentWeapon()->range;
    for (int32_t i = 0; i < path->get_Count(); ++i)
    {
        const Vector3 point = path->get_Item(i);
        out->Add(point);
        if (VectorUtil::IsWithinRangeXZ(threatPosition, point, range) && HitValue(member, point) >= minValue)
            return true;
    }
    return false;
}

// True means the walk was cut short with at least one point in the list. False can come with
// points too, when the steps or the path ran out, so the caller has to read the list either way.
bool SquadTactics::PlanAdvance(Ref<Character> member, int32_t steps, Ref<PointList> out)
{
    Enrol(member);
    out->Clear();
    const Vector3 position = member->get_Position();
    const Vector3 threatPosition = threat->get_Position();
    if (IsCrowded(member, position, spacing))
    {
        // The two unit vectors are added, so their angle sets the length: with 4 steps the factor
        // is 2, and the offset is 4 when they agree, about 2.83 at a right angle and 0 when they
        // are opposed.
        const Vector3 push = GetNearestMateOffset(member, spacing).get_normalized();
        const Vector3 toward = Vector3::op_Subtraction(threatPosition, position).get_normalized();
        const Vector3 goal =
            Vector3::op_Addition(position, Vector3::op_Multiply(Vector3::op_Addition(push, toward),
                                                                static_cast<float>(steps) * 0.5f));
        Ref<PointList> path = get_PathPlanner()->GetPathTo(position, goal, approachRange);
        const Vector3 offset = Vector3::op_Subtraction(goal, position);
        char line[160];
        std::snprintf(line, sizeof line, "Squad advance: crowded, offset (%.2f, %.2f, %.2f), %d points",
                      static_cast<double>(offset.x), static_cast<double>(offset.y),
                      static_cast<double>(offset.z), path->get_Count());
        PE::Debug::Log(Ref<System::Object>(brenic::Strings::FromUtf8(line)));
        // Steps below 1 must stop here, because the loop compares the count after adding and would
        // let one point through.
        if (steps < 1 || path->get_Count() == 0)
            return false;
        for (int32_t i = 0; i < path->get_Count(); ++i)
        {
            const Vector3 point = path->get_Item(i);
            if (!IsCrowded(member, point, spacing))
            {
                std::snprintf(line, sizeof line, "Squad advance: free of mates at point %d", i);
                PE::Debug::Log(Ref<System::Object>(brenic::Strings::FromUtf8(line)));
                return out->get_Count() != 0;
            }
            out->Add(point);
            if (out->get_Count() >= steps)
                return false;
        }
        return false;
    }
    Ref<PointList> path = get_PathPlanner()->GetPathWithin(position, threatPosition, approachRange);
    const float current = HitValue(member, position);
    if (steps < 1 || path->get_Count() == 0)
        return false;
    Ref<Weapon> threatWeapon = threat->GetCurrentWeapon();
    for (int32_t i = 0; i < path->get_Count() && i < steps; ++i)
    {
        const Vector3 point = path->get_Item(i);
        // A point has to beat the chance at the starting position, not at the point before, and
        // also the danger. With 0.4 at the start and 0.5 here, a danger of 0.3 keeps the point and
        // one of 0.6 ends the walk.
        const float value = HitValue(member, point);
        float danger = 0.0f;
        // An unarmed threat endangers no point.
        if (Exists(threatWeapon) && VectorUtil::IsWithinRangeXZ(point, threatPosition, threatWeapon->range))
            danger = threatWeapon->GetHitChanceThrough(nullptr, threatPosition, point, threat->GetSkill());
        if (!(value > current && value > danger && !IsCrowded(member, point, spacing)))
            return out->get_Count() != 0;
        out->Add(point);
    }
    return false;
}

bool SquadTactics::IsCrowded(Ref<Character> member, Vector3 point, float radius)
{
    for (int32_t i = 0; i < members->get_Count(); ++i)
    {
        Ref<Character> mate = members->get_Item(i);
        if (PE::Object::op_Inequality(mate, member) &&
            VectorUtil::IsWithinRangeXZ(mate->get_Position(), point, radius))
            return true;
    }
    return false;
}

Vector3 SquadTactics::GetNearestMateOffset(Ref<Character> member, float radius)
{
    Vector3 nearest{0.0f, 0.0f, 0.0f};
    float best = radius * radius;
    const Vector3 position = member->get_Position();
    for (int32_t i = 0; i < members->get_Count(); ++i)
    {
        Ref<Character> mate = members->get_Item(i);
        if (PE::Object::op_Equality(mate, member))
            continue;
        const Vector3 offset = Vector3::op_Subtraction(position, mate->get_Position());
        const float squared = Vector3::Dot(offset, offset);
        if (squared < best)
        {
            best = squared;
            nearest = offset;
        }
    }
    return nearest;
}

// The results are positions, not offsets from the centre. The first is the point itself and the
// height stays the same; a step of 45 gives 8 of them, and -45 gives 8 in the other direction.
Ref<SquadTactics::Offsets> SquadTactics::RingOffsets(Vector3 point, Vector3 centre, float step)
{
    // A step of 0 would ask for an unbounded ring.
    const float magnitude = PE::Mathf::Abs(step);
    const int32_t count = magnitude > 0.0f ? brenic::FloatToInt32(360.0f / magnitude) : 0;
    Ref<Offsets> ring = brenic::NewArrayOf<Vector3>(count);
    const PE::Quaternion turn = PE::Quaternion::Euler(Vector3::op_Multiply(Vector3::get_up(), step));
    Vector3 arm = Vector3::op_Subtraction(point, centre);
    for (int32_t i = 0; i < count; ++i)
    {
        (*ring)[i] = Vector3::op_Addition(centre, arm);
        arm = PE::Quaternion::op_Multiply(turn, arm);
    }
    return ring;
}
} // namespace Marrowtide

using Marrowtide::SquadTactics;
PLIMO_DESCRIBE(SquadTactics, kMarrowtideImage, "", "SquadTactics")
{
    d.Field("gatherRadius", &SquadTactics::gatherRadius, brenic::kFieldPublic)
        .Field("spacing", &SquadTactics::spacing, brenic::kFieldPublic)
        .Field("reserveRange", &SquadTactics::reserveRange, brenic::kFieldPublic)
        .Field("approachRange", &SquadTactics::approachRange, brenic::kFieldPublic)
        .Field("threat", &SquadTactics::threat, brenic::kFieldPublic)
        .Field("planner", &SquadTactics::planner)
        .Field("assignedCover", &SquadTactics::assignedCover)
        .Field("members", &SquadTactics::members)
        .Field("freeCover", &SquadTactics::freeCover);
    d.StaticField("instance", &SquadTactics::instance);
    d.Method("get_Instance", &SquadTactics::get_Instance);
    d.Method("get_PathPlanner", &SquadTactics::get_PathPlanner);
    d.Method("Reset", &SquadTactics::Reset);
    d.Method("SetThreat", &SquadTactics::SetThreat);
    d.Method("Register", &SquadTactics::Register);
    // Register asks for this name with one parameter, so the two strings must match.
    d.Method("OnMemberRemoved", &SquadTactics::OnMemberRemoved);
    d.Method("PlanCoverMove", &SquadTactics::PlanCoverMove);
    d.Method("PlanApproach", &SquadTactics::PlanApproach);
    d.Method("PlanAdvance", &SquadTactics::PlanAdvance);
    d.Method("IsCrowded", &SquadTactics::IsCrowded);
    d.Method("GetNearestMateOffset", &SquadTactics::GetNearestMateOffset);
    d.Method("RingOffsets", &SquadTactics::RingOffsets);
}
