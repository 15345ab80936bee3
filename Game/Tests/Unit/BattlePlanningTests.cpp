/*
 * Checks two planning aids of a battle turn on their own: the bonus for repeated shots, and the
 * path preview with its point count and position. The streak case replays a table of shots against
 * one shared object, so each row depends on the rows before it. The preview case spawns one
 * preview from a prefab and reuses it for its whole table.
 */
#include "Game/Player/AimStreak.h"
#include "Game/Player/PathPreview.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The pieces of the player's battle turn that plan: the aim streak and the path preview.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameBattlePlanningTests
{
// The bonus grows by 0.05 per registered repeat and stops at 0.15, so the fourth and fifth shots
// read alike. Moving the target or the shooter sets it back to 0, and returning to an earlier spot
// does not restore it.
TEST(AimStreak, RepeatedShotsEarnRisingBonusesUntilEitherPointMoves)
{
    Ref<M::AimStreak> streak = brenic::New<M::AimStreak>();
    const PE::Vector3 spot = PE::Vector3::New(1, 0, 2);
    const PE::Vector3 enemy = PE::Vector3::New(5, 0, 5);
    const PE::Vector3 elsewhere = PE::Vector3::New(5, 0, 6);
    struct Shot
    {
        PE::Vector3 shooter, target;
        float bonus;
    };
    // The bonus is read before the shot registers, as the attack does.
    const Shot shots[] = {{spot, enemy, 0.0f},      {spot, enemy, 0.05f},         {spot, enemy, 0.10f},
                          {spot, enemy, 0.15f},     {spot, enemy, 0.15f},         {spot, elsewhere, 0.0f},
                          {spot, elsewhere, 0.05f}, {elsewhere, elsewhere, 0.0f}, {spot, elsewhere, 0.0f}};
    int shot = 0;
    for (const Shot& s : shots)
    {
        EXPECT_EQ(streak->GetBonus(s.shooter, s.target), s.bonus) << "shot " << shot;
        streak->Register(s.shooter, s.target);
        ++shot;
    }
}

struct PreviewScene
{
    std::vector<Ref<PE::GameObject>> made;
    // Backwards, so that the spawned preview goes before the prefab object it came from.
    ~PreviewScene()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
};

Ref<M::PathPreview::PointList> Path(int count)
{
    Ref<M::PathPreview::PointList> path = brenic::New<M::PathPreview::PointList>();
    // Points lie 0.5 apart, starting at 0.5, so item 1 is at x = 1.
    for (int i = 0; i < count; ++i)
        path->Add(PE::Vector3::New(0.5f * static_cast<float>(i + 1), 0, 0));
    return path;
}

TEST(PathPreview, ShowsAtMostTheCountedPointsAtTheEndPointAndSpawnsUnderThePrefabsName)
{
    PreviewScene scene;
    Ref<PE::GameObject> prefabObject = NewObject("Move preview");
    scene.made.push_back(prefabObject);
    Ref<M::PathPreview> preview = M::PathPreview::Spawn(prefabObject->AddComponent<M::PathPreview>());
    scene.made.push_back(preview->get_gameObject());
    EXPECT_EQ(std::string(brenic::Strings::ToUtf8(preview->get_gameObject()->get_name()).c_str()),
              "Move preview");
    EXPECT_TRUE(preview->cleared);

    struct Case
    {
        int pathLength, count, kept;
    };
    for (const Case c : {Case{6, 4, 4}, Case{3, 10, 3}, Case{5, 0, 0}, Case{0, 3, 0}})
    {
        // One point at another place goes in first, so anything left over from it would show in
        // the count, the cleared flag or the position.
        preview->Show(Path(6), 1, PE::Vector3::New(9, 0, 9));
        preview->Show(Path(c.pathLength), c.count, PE::Vector3::New(2, 0, 1));
        EXPECT_EQ(preview->points->get_Count(), c.kept) << c.pathLength << " " << c.count;
        EXPECT_EQ(preview->cleared, c.kept == 0) << c.pathLength << " " << c.count;
        EXPECT_EQ(preview->get_Position().x, 2.0f);
    }
    preview->SetPath(Path(4), 2);
    EXPECT_EQ(preview->points->get_Item(1).x, 1.0f);
    EXPECT_EQ(preview->get_Position().x, 2.0f) << "SetPath does not move";
    preview->Clear();
    EXPECT_TRUE(preview->cleared);
    EXPECT_EQ(preview->points->get_Count(), 0);
}
} // namespace GameBattlePlanningTests
