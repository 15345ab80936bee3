/*
 * Drives a FogOfWar object through small scenes and compares what it answers, marks dirty and
 * paints with worked numbers. Tests either register Participant doubles, whose answers they set
 * and whose reads are counted, or attach real components that list themselves with the fog during
 * a frame. Scene builds the fog and, given vertices, its overlay mesh; RunFrames then lets starts,
 * updates and repaints happen, so component fields are filled before the first frame. Announced
 * moves reach a static handler that raises the global movedHeard, which a new Scene sets back to
 * zero.
 */
#include "Game/Characters/Character.h"
#include "Game/Characters/Combatant.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/FogConcealed.h"
#include "Game/World/FogOfWar.h"
#include "Game/World/FogRevealer.h"
#include "Game/World/NavMover.h"
#include "Game/World/SightWatcher.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The fog: its registry of revealers, the near square that marks the overlay for repainting, the
// revealed-point queries, the overlay's vertex alphas and whole steps, and the components that list
// themselves (revealers, watchers) or only ask (concealed combatants).

using brenic::Ref;
using Marrowtide::FogOfWar;
using Marrowtide::IFogRevealer;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameFogOfWarTests
{
Vector3 V(float x, float y, float z)
{
    return Vector3::New(x, y, z);
}

// A participant whose answers the case sets; it counts the overlay's reads of its fog flag and the
// radius reads of the revealed-point tests.
class Participant : public System::Object, public IFogRevealer
{
    PLIMO_CLASS(Participant, System::Object)
public:
    bool ClearsFog() override
    {
        ++fogReads;
        return clears;
    }
    bool IsRevealing() override { return revealing; }
    Vector3 GetPosition() override { return position; }
    float GetRadius() override
    {
        ++radiusReads;
        return radius;
    }

    bool clears;
    bool revealing;
    Vector3 position;
    float radius;
    // NewParticipant sets neither counter, so a test counts from the object's initial zero or
    // writes zero itself before the stretch it measures.
    int32_t fogReads;
    int32_t radiusReads;
};

Ref<IFogRevealer> NewParticipant(Vector3 position, float radius, bool clears = true, bool revealing = true)
{
    Ref<Participant> made = brenic::New<Participant>();
    made->position = position;
    made->radius = radius;
    made->clears = clears;
    made->revealing = revealing;
    return brenic::As<IFogRevealer>(made);
}

Participant* Of(Ref<IFogRevealer> participant)
{
    // The static_cast checks nothing, so the argument has to come from NewParticipant. A
    // SightWatcher is an IFogRevealer too, but has none of these fields.
    return static_cast<Participant*>(brenic::As<System::Object>(participant).Get());
}

// Counts what it is told to show, beside keeping the flag.
class SeenCombatant : public M::Combatant
{
    PLIMO_CLASS(SeenCombatant, M::Combatant)
public:
    void SetVisible(bool value) override
    {
        // Counts calls, not changes: a repeated call with the value already held still adds one,
        // which lets a test tell "left alone" from "set again to the same".
        ++visibilityCalls;
        M::Combatant::SetVisible(value);
    }
    int32_t visibilityCalls;
};

int movedHeard = 0;

// The delegate made in Scene has no target object, so the handler is static and can leave its
// count only in a global.
class FogLog : public System::Object
{
    PLIMO_CLASS(FogLog, System::Object)
public:
    static void OnMoved(Ref<FogOfWar>) { ++movedHeard; }
};

// A fog at the origin, with an overlay when vertices are given; objects made through it go at the end.
struct Scene
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<FogOfWar> fog;

    explicit Scene(const std::vector<Vector3>& overlay = {}, bool withColors = true)
    {
        // The count outlives a scene, so it starts over here; a test that loops over cases with a
        // new Scene each time reads a count per case.
        movedHeard = 0;
        Ref<PE::GameObject> object = Made("Fog", V(0, 0, 0));
        fog = object->AddComponent<FogOfWar>();
        // The null target goes with a static method, and the 1 is the number of parameters
        // FindMethod matches beside the name. The name has to stay the one listed in FogLog's
        // description.
        fog->add_Moved(brenic::NewDelegate<FogOfWar::FogHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<FogLog>(), "OnMoved", 1)));
        // Without vertices the fog gets no mesh filter or renderer. That is enough for tests of
        // the registry, the dirty flag and the point queries.
        if (overlay.empty())
            return;
        Ref<PE::Mesh> mesh = PE::Mesh::New();
        Ref<brenic::Array<Vector3>> vertices = brenic::NewArrayOf<Vector3>(int32_t(overlay.size()));
        for (size_t k = 0; k < overlay.size(); ++k)
            (*vertices)[int32_t(k)] = overlay[k];
        mesh->set_vertices(vertices);
        // Leaving the colours out gives a mesh with vertices but no colour array, the case in
        // which the fog has to supply the colours itself.
        if (withColors)
            mesh->set_colors(brenic::NewArrayOf<PE::Color>(int32_t(overlay.size())));
        fog->meshFilter = object->AddComponent<PE::MeshFilter>();
        fog->meshFilter->set_sharedMesh(mesh);
        fog->overlayRenderer = object->AddComponent<PE::MeshRenderer>();
    }
    ~Scene()
    {
        // Last made goes first. The fog's object was made in the constructor and so outlives the
        // objects whose components listed themselves with it. The test before the decrement also
        // makes an empty list end at once instead of wrapping around.
        for (size_t i = made.size(); i-- > 0;)
            PE::Object::DestroyImmediate(made[i]);
    }
    Ref<PE::GameObject> Made(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    std::vector<float> Alphas()
    {
        // Reads the mesh the fog holds in its own field, not the one handed to the mesh filter.
        // Scene does not fill that field, so a frame has to run before this is called.
        Ref<brenic::Array<PE::Color>> colors = fog->mesh->get_colors();
        std::vector<float> alphas;
        for (int32_t k = 0; k < colors->GetLength(); ++k)
            alphas.push_back((*colors)[k].a);
        return alphas;
    }
    template <typename T>
    Ref<T> Combatant(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = Made(name, at);
        Ref<T> combatant = object->AddComponent<T>();
        // Set after AddComponent but before a frame has run, so the value is there when the
        // combatant starts.
        combatant->maxHealth = 10;
        return combatant;
    }
    // A mover that walks nowhere: at speed 0 it stays in its walking state where it is.
    Ref<M::NavMover> Mover(Ref<PE::GameObject> object, bool walking)
    {
        Ref<M::NavMover> mover = object->AddComponent<M::NavMover>();
        // State 1 is walking and 0 is standing; tests switch between them later with SetState to
        // start or stop the reporting of moves.
        mover->SetState(walking ? 1 : 0);
        return mover;
    }
};

TEST(FogOfWar, RevealedPointsAreStrictlyInsideTheThreeDimensionalRadiusOfARevealingParticipant)
{
    Scene scene;
    scene.fog->Register(NewParticipant(V(0, 0, 0), 3.0f));
    // Its radius of 50 would cover all the points below, so the cases expected to be false also
    // show that a participant which is not revealing is passed over.
    scene.fog->Register(NewParticipant(V(20, 0, 0), 50.0f, true, false));
    struct Case
    {
        Vector3 point;
        bool revealed;
    };
    // A point at exactly 3 is outside. (2, 2.5, 0) is only 2 away on the ground, but 4 + 6.25 =
    // 10.25 exceeds 9, so the height counts as well.
    for (const Case& c : {Case{V(3.0f, 0, 0), false}, Case{V(2.99f, 0, 0), true}, Case{V(0, 0, -2.9f), true},
                          Case{V(2, 2.5f, 0), false}, Case{V(25, 0, 0), false}})
        EXPECT_EQ(scene.fog->IsInsideAny(c.point), c.revealed) << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(FogOfWar, RegistrationMarksTheOverlayDirtyOnlyInsideTheNearSquareAndListsAParticipantOnce)
{
    struct Case
    {
        Vector3 at;
        bool near;
    };
    // The square reaches 10 to either side of the fog along x and z, edge excluded. The last case
    // is about 14 away on the ground and 40 up and is still near: it is a square, not a circle,
    // and the height is ignored.
    for (const Case& c : {Case{V(10, 0, 0), false}, Case{V(9.9f, 0, 0), true}, Case{V(0, 0, -10), false},
                          Case{V(-9.9f, 40, 9.9f), true}})
    {
        Scene scene;
        Ref<IFogRevealer> participant = NewParticipant(c.at, 1);
        EXPECT_EQ(scene.fog->Register(participant), c.near) << c.at.x << "," << c.at.z;
        EXPECT_EQ(scene.fog->dirty, c.near) << c.at.x << "," << c.at.z;
        // No frame runs here that could clear the flag, so it is cleared by hand; otherwise the
        // mark left by Register would hide what Notify and Unregister do.
        scene.fog->dirty = false;
        EXPECT_EQ(scene.fog->Notify(participant), c.near);
        EXPECT_EQ(scene.fog->dirty, c.near);
        scene.fog->dirty = false;
        EXPECT_EQ(scene.fog->Unregister(participant), c.near);
        EXPECT_EQ(scene.fog->dirty, c.near);
        // A false result from Unregister says that the overlay is unaffected, not that the
        // participant stayed: the far ones are gone from the list too.
        EXPECT_EQ(scene.fog->revealers->get_Count(), 0);
    }
    Scene scene;
    Ref<IFogRevealer> twice = NewParticipant(V(1, 0, 1), 1);
    scene.fog->Register(twice);
    scene.fog->Register(twice);
    EXPECT_EQ(scene.fog->revealers->get_Count(), 1);
    // One removal undoes both registrations. The point asked next is the participant's own
    // position, which a leftover entry would reveal.
    scene.fog->Unregister(twice);
    EXPECT_FALSE(scene.fog->IsInsideAny(V(1, 0, 1)));
}

TEST(FogOfWar, MovesAreAnnouncedWhenNotZeroAndDirtyTheOverlayOnlyNearIt)
{
    struct Case
    {
        Vector3 at, delta;
        bool dirty;
        int heard;
    };
    // A purely vertical move counts as a move, and a far one is announced though the overlay stays
    // as it is. Only the zero delta is dropped altogether.
    for (const Case& c : {Case{V(1, 0, 1), V(0, 0, 0), false, 0}, Case{V(1, 0, 1), V(0, 0.5f, 0), true, 1},
                          Case{V(30, 0, 0), V(1, 0, 0), false, 1}})
    {
        Scene scene;
        scene.fog->OnMoved(c.at, c.delta);
        EXPECT_EQ(scene.fog->dirty, c.dirty) << c.at.x;
        EXPECT_EQ(movedHeard, c.heard) << c.at.x;
    }
}

TEST(FogOfWar, AllPointsAreRevealedForAnEmptyListAndTheWalkStartsAtTheLastPoint)
{
    Scene scene;
    Ref<IFogRevealer> participant = NewParticipant(V(0, 0, 0), 3);
    scene.fog->Register(participant);
    // The empty list passes even though nothing was tested: no point fails, so the answer is true.
    auto points = brenic::New<FogOfWar::PointList>();
    EXPECT_TRUE(scene.fog->AreAllRevealed(points));
    points->Add(V(1, 0, 0));
    points->Add(V(2, 0, 0));
    EXPECT_TRUE(scene.fog->AreAllRevealed(points));
    points->Add(V(8, 0, 0));
    // The two earlier walks read the radius as well, so the count starts over. With a single
    // participant each tested point costs one radius read; a walk from the front would pass 1 and
    // 2 first and read it three times.
    Of(participant)->radiusReads = 0;
    EXPECT_FALSE(scene.fog->AreAllRevealed(points));
    EXPECT_EQ(Of(participant)->radiusReads, 1) << "the unrevealed last point ends the walk at once";
}

TEST(FogOfWar, OverlayAlphasClearInsideTheRadiusRampOverTheFadeAndKeepTheLowestOfAllRevealers)
{
    // Radius 5, fade 1, fog alpha 0.8: clear to 4, half at 4.5, fog at 5.5 inside the square and outside
    // the square; the vertex at (9, 0) is cleared only by the second revealer.
    Scene scene({V(3.9f, 0, 0), V(4.5f, 0, 0), V(5.5f, 0, 0), V(5.5f, 0, 5.5f), V(9, 0, 0), V(-4.5f, 0, 0)});
    // The three colour channels differ from one another and from zero, so a repaint that touched
    // them would show in the check of green below.
    scene.fog->fogColor = PE::Color::New(0.1f, 0.2f, 0.3f, 0.8f);
    scene.fog->Register(NewParticipant(V(0, 0, 0), 5));
    scene.fog->Register(NewParticipant(V(9.5f, 0, 0), 2));
    // Points only: leaves the overlay alone.
    Ref<IFogRevealer> pointsOnly = NewParticipant(V(-4.5f, 0, 0), 3, false, true);
    // It sits exactly on the last vertex. Were it allowed to clear the overlay, that vertex would
    // read 0 instead of the 0.4 it gets from the first revealer.
    scene.fog->Register(pointsOnly);
    // Outside the overlay's square: skipped before its vertices.
    Ref<IFogRevealer> far = NewParticipant(V(0, 0, 12), 30);
    scene.fog->Register(far);
    RunFrames(1);
    const std::vector<float> alphas = scene.Alphas();
    // The second vertex is 4.5 from the first revealer: (4.5 - 4) / 1 x 0.8 = 0.4. The fifth is 9
    // from the first, which alone would leave 0.8, but 0.5 from the second, within its clear 2 -
    // 1, and the lower value stays.
    const std::vector<float> expected{0.0f, 0.4f, 0.8f, 0.8f, 0.0f, 0.4f};
    ASSERT_EQ(alphas.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(alphas[k], expected[k], 1e-5f) << "vertex " << k;
    Ref<brenic::Array<PE::Color>> colors = scene.fog->mesh->get_colors();
    EXPECT_NEAR((*colors)[0].g, 0.2f, 1e-6f) << "only alpha changes";
    // The point is exactly 5 from the first revealer, so not inside it, and 0.5 from the
    // points-only one, which answers. The far participant is registered after that one, so this
    // query ends before its radius is read and the zero below still speaks for the repaint.
    EXPECT_TRUE(scene.fog->IsInsideAny(V(-5, 0, 0)));
    EXPECT_EQ(Of(far)->radiusReads, 0);
}

TEST(FogOfWar, AnOverlayWithoutOneColourPerVertexIsPaintedFromFogColouredVertices)
{
    Scene scene({V(0, 0, 0), V(1, 0, 0), V(6, 0, 0)}, false);
    scene.fog->Register(NewParticipant(V(0, 0, 0), 3));
    RunFrames(1);
    // Radius 3 with a fade of 1 is clear up to 2, which covers the first two vertices; the third
    // at 6 keeps the full fog alpha. No vertex lies on the ramp, so exact comparison works.
    EXPECT_EQ(scene.Alphas(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST(FogOfWar, TheOverlayFollowsItsTargetInWholeStepsAndRepaintsOncePerStep)
{
    Scene scene({V(0, 0, 0), V(2, 0, 0)});
    Ref<PE::GameObject> target = scene.Made("Target", V(0, 0, 0));
    // A bare GameBehaviour is enough here, since the test moves nothing but its transform.
    scene.fog->followTarget = target->AddComponent<M::GameBehaviour>();
    Ref<IFogRevealer> participant = NewParticipant(V(2, 0, 0), 1.5f);
    scene.fog->Register(participant);
    RunFrames(2);
    EXPECT_EQ(scene.Alphas(), (std::vector<float>{1.0f, 0.0f}));
    // The paints of the first two frames are not part of the count; from here one read of the fog
    // flag stands for one repaint.
    Of(participant)->fogReads = 0;

    target->get_transform()->set_position(V(2.5f, 0, 0.9f));
    RunFrames(3);
    // The offset of 2.5 gives two whole steps and leaves the half over. The vertices now stand at
    // world x 2 and 4, so the first lies on the participant and the second is 2 away, outside 1.5:
    // the alphas swap.
    EXPECT_EQ(scene.fog->get_Position().x, 2.0f);
    EXPECT_EQ(scene.fog->get_Position().z, 0.0f) << "within one step along z";
    // Three frames ran, yet the flag was read once: the frames after the step found nothing to
    // repaint.
    EXPECT_EQ(Of(participant)->fogReads, 1);
    EXPECT_EQ(scene.Alphas(), (std::vector<float>{0.0f, 1.0f})) << "the pattern stays fixed to the world";

    target->get_transform()->set_position(V(-1.5f, 0, -3.2f));
    RunFrames(1);
    // Steps are cut towards zero: from x 2 to -1.5 is -3.5, so three steps lead to -1, and along z
    // -3.2 gives -3. Rounding down would end at -2 and -4.
    EXPECT_EQ(scene.fog->get_Position().x, -1.0f);
    EXPECT_EQ(scene.fog->get_Position().z, -3.0f);
    // Both axes moved in the same frame and still cost a single repaint.
    EXPECT_EQ(Of(participant)->fogReads, 2);
}

TEST(FogRevealer, ListsItselfOnceFromStartWhileEnabledAndLeavesOnDisablingOrItsCombatantsEnd)
{
    Scene scene;
    Ref<M::Combatant> combatant = scene.Combatant<M::Combatant>("Scout", V(1, 0, 0));
    Ref<M::FogRevealer> revealer = combatant->get_gameObject()->AddComponent<M::FogRevealer>();
    // Both references are set before the first frame, because the revealer lists itself when it
    // starts.
    revealer->combatant = combatant;
    revealer->mover = scene.Mover(combatant->get_gameObject(), false);
    RunFrames(1);
    EXPECT_TRUE(combatant->get_Visible());
    EXPECT_EQ(scene.fog->revealers->get_Count(), 1);
    struct Case
    {
        Vector3 point;
        bool revealed;
    };
    // The combatant stands at x 1 and the radius is not set here, so these points, 2.9 and 3 away,
    // pin the default radius at 3 with its edge excluded.
    for (const Case& c : {Case{V(3.9f, 0, 0), true}, Case{V(4, 0, 0), false}})
        EXPECT_EQ(scene.fog->IsInsideAny(c.point), c.revealed) << c.point.x;

    // Repeating the cycle would expose an entry left behind on disabling or added twice on
    // enabling, as the count would drift from 0 and 1.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        revealer->set_enabled(false);
        EXPECT_EQ(scene.fog->revealers->get_Count(), 0) << cycle;
        revealer->set_enabled(true);
        EXPECT_EQ(scene.fog->revealers->get_Count(), 1) << cycle;
    }
    // The revealer is still enabled here, so it is the combatant's end alone that takes it off the
    // list.
    combatant->RaiseDestroyed();
    EXPECT_EQ(scene.fog->revealers->get_Count(), 0);

    revealer->set_enabled(false);
    revealer->set_enabled(true);
    // Whatever the toggling after the combatant's end did to the list is not checked; the rule is
    // that nothing is left once the component is destroyed.
    PE::Object::DestroyImmediate(revealer);
    EXPECT_EQ(scene.fog->revealers->get_Count(), 0) << "a destroyed revealer is no longer read";
    EXPECT_FALSE(scene.fog->IsInsideAny(V(1, 0, 0)));
}

TEST(FogRevealer, ReportsItsMovesOnlyWhileItsMoverWalks)
{
    Scene scene;
    Ref<M::Combatant> combatant = scene.Combatant<M::Combatant>("Scout", V(1, 0, 0));
    Ref<M::FogRevealer> revealer = combatant->get_gameObject()->AddComponent<M::FogRevealer>();
    revealer->combatant = combatant;
    revealer->mover = scene.Mover(combatant->get_gameObject(), false);
    RunFrames(1);
    combatant->get_transform()->set_position(V(2, 0, 0));
    RunFrames(2);
    EXPECT_EQ(movedHeard, 0) << "carried while standing";
    // The mover was standing when the combatant went from 1 to 2, so that move is still unreported
    // and comes out as one report in the first walking frame.
    revealer->mover->SetState(1);
    scene.fog->dirty = false;
    RunFrames(1);
    EXPECT_EQ(movedHeard, 1) << "the move since the last report";
    EXPECT_TRUE(scene.fog->dirty);
    RunFrames(2);
    EXPECT_EQ(movedHeard, 1) << "no movement, no report";
    combatant->get_transform()->set_position(V(3, 0, 0));
    RunFrames(1);
    EXPECT_EQ(movedHeard, 2);
}

TEST(FogConcealed, ShowsItsCombatantOnTheFirstFrameInARevealedSpotAndOnlyOnChanges)
{
    Scene scene;
    Ref<IFogRevealer> source = NewParticipant(V(0, 0, 0), 3);
    scene.fog->Register(source);
    Ref<SeenCombatant> enemy = scene.Combatant<SeenCombatant>("Enemy", V(2.9f, 0, 0));
    Ref<M::FogConcealed> concealed = enemy->get_gameObject()->AddComponent<M::FogConcealed>();
    concealed->combatant = enemy;
    RunFrames(1);
    EXPECT_TRUE(enemy->get_Visible());
    // These are calls 2 to 26. The sight is asked again on calls 11 and 21, finds no change and so
    // makes no further SetVisible call.
    RunFrames(25);
    EXPECT_EQ(enemy->visibilityCalls, 1);

    // Out of sight: hidden on the next counted frame, the 31st call.
    Of(source)->position = V(-5, 0, 0);
    // Calls 27 to 30 fall between two counted frames, so the combatant stays shown although the
    // source is already 7.9 away.
    RunFrames(4);
    EXPECT_TRUE(enemy->get_Visible());
    RunFrames(1);
    EXPECT_FALSE(enemy->get_Visible());
    EXPECT_EQ(enemy->visibilityCalls, 2);

    // A controller change asks at once.
    Of(source)->position = V(3, 0, 0);
    // No frame runs between this call and the check, so the answer can't come from a counted
    // frame. The source at 3 is 0.1 away and the combatant is shown again.
    enemy->SetController(nullptr);
    EXPECT_TRUE(enemy->get_Visible());
    EXPECT_EQ(enemy->visibilityCalls, 3);
    RunFrames(10);
    EXPECT_EQ(enemy->visibilityCalls, 3);
}

// A combatant handed to its unit before the concealment starts has no change of controller left to hide it:
// the start looks at once, hiding it under the fog and leaving it shown where it is revealed.
TEST(FogConcealed, ACombatantAlreadyControlledIsHiddenUnderTheFogFromTheStart)
{
    const struct
    {
        float x;
        bool visible;
    } cases[] = {{6, false}, {2, true}};
    for (const auto& c : cases)
    {
        Scene scene;
        Ref<IFogRevealer> source = NewParticipant(V(0, 0, 0), 3);
        scene.fog->Register(source);
        Ref<SeenCombatant> enemy = scene.Combatant<SeenCombatant>("Enemy", V(c.x, 0, 0));
        // The combatant serves as its own controller; what matters is that one is set before the
        // concealment exists.
        enemy->SetController(Ref<System::Object>(enemy));
        // Taken after SetController, so that calls made by it are not charged to the concealment.
        const int callsBefore = enemy->visibilityCalls;
        Ref<M::FogConcealed> concealed = enemy->get_gameObject()->AddComponent<M::FogConcealed>();
        concealed->combatant = enemy;
        RunFrames(1);
        EXPECT_EQ(enemy->get_Visible(), c.visible) << c.x;
        // Twelve frames take in a counted one, which must confirm the first answer without another
        // call.
        RunFrames(12);
        EXPECT_EQ(enemy->get_Visible(), c.visible) << c.x;
        EXPECT_EQ(enemy->visibilityCalls, callsBefore + 1) << c.x;
    }
}

// With labels only, a person's labels (his plate and bubble) are hidden under the fog from the start and
// come back with the sight on the next counted frame, while his own visibility, which the battles read, is
// never touched.
TEST(FogConcealed, LabelsOnlyTakeAPersonsLabelsUnderTheFogAndLeaveHimAsHeIs)
{
    Scene scene;
    Ref<IFogRevealer> source = NewParticipant(V(0, 0, 0), 3);
    scene.fog->Register(source);
    Ref<M::Character> person = scene.Combatant<M::Character>("Elder", V(6, 0, 0));
    person->labels = scene.Made("Labels", V(6, 2, 0));
    // Recorded before the concealment is added, to be compared with the value after the labels
    // went off, on and off again.
    const bool visible = person->get_Visible();
    Ref<M::FogConcealed> concealed = person->get_gameObject()->AddComponent<M::FogConcealed>();
    concealed->combatant = person;
    concealed->labelsOnly = true;
    RunFrames(1);
    EXPECT_FALSE(person->labels->get_activeSelf()) << "under the fog from the first frame";
    Of(source)->position = V(4, 0, 0);
    // Ten frames hold exactly one counted frame: calls 2 to 11 include the 11th, and the next ten,
    // 12 to 21, the 21st.
    RunFrames(10);
    EXPECT_TRUE(person->labels->get_activeSelf()) << "in sight";
    Of(source)->position = V(-5, 0, 0);
    RunFrames(10);
    EXPECT_FALSE(person->labels->get_activeSelf()) << "out of sight again";
    EXPECT_EQ(person->get_Visible(), visible);
}

TEST(SightWatcher, AppearsByWhatIsSeenRetestsOneFrameInTenAndReportsMovesWhileForcedVisible)
{
    Scene scene;
    Ref<IFogRevealer> source = NewParticipant(V(0, 0, 0), 3);
    scene.fog->Register(source);
    Ref<SeenCombatant> enemy = scene.Combatant<SeenCombatant>("Enemy", V(6, 0, 0));
    Ref<M::SightWatcher> watcher = enemy->get_gameObject()->AddComponent<M::SightWatcher>();
    watcher->character = enemy;
    watcher->agent = scene.Mover(enemy->get_gameObject(), false);
    RunFrames(1);
    enemy->SetController(nullptr);
    EXPECT_FALSE(enemy->get_Visible());
    // The watcher is on the list beside the source even while unseen; it then answers no to both
    // clearing and revealing, so its entry has no effect.
    EXPECT_EQ(scene.fog->revealers->get_Count(), 2);
    Ref<IFogRevealer> asParticipant = brenic::As<IFogRevealer>(watcher);
    EXPECT_FALSE(asParticipant->ClearsFog());
    EXPECT_FALSE(asParticipant->IsRevealing());

    // Seen on the 11th call: four calls so far, so on the seventh frame from now.
    RunFrames(3);
    // The offset to the enemy is 2.5 and 1.5, so 6.25 + 2.25 = 8.5, just under 9: seen, but not
    // before the counted frame.
    Of(source)->position = V(3.5f, 0, -1.5f);
    RunFrames(6);
    EXPECT_FALSE(enemy->get_Visible());
    scene.fog->dirty = false;
    RunFrames(1);
    EXPECT_TRUE(enemy->get_Visible());
    EXPECT_TRUE(asParticipant->ClearsFog()) << "a seen enemy has the fog cleared around it";
    EXPECT_TRUE(scene.fog->dirty) << "its change is near the overlay";
    // The point is about 0.8 from the enemy but 3.7 from the source, so it could be revealed only
    // by the watcher itself.
    EXPECT_FALSE(scene.fog->IsInsideAny(V(6.6f, 0, 0.5f))) << "it reveals nothing";

    // Forced visible: shown however far the source goes, its moves reported while it walks.
    Of(source)->position = V(-20, 0, 0);
    watcher->SetForcedVisible(true);
    // Long enough to include a counted frame, which would hide the enemy if forcing did not
    // outrank sight.
    RunFrames(12);
    EXPECT_TRUE(enemy->get_Visible());
    watcher->agent->SetState(1);
    enemy->get_transform()->set_position(V(7, 0, 0));
    RunFrames(1);
    EXPECT_EQ(movedHeard, 1);
    watcher->SetForcedVisible(false);
    EXPECT_FALSE(enemy->get_Visible()) << "handed back to sight at once";
    RunFrames(12);
    EXPECT_EQ(movedHeard, 1);

    enemy->RaiseDestroyed();
    // The one left is the source.
    EXPECT_EQ(scene.fog->revealers->get_Count(), 1);
}
} // namespace GameFogOfWarTests

using GameFogOfWarTests::FogLog;
using GameFogOfWarTests::Participant;
using GameFogOfWarTests::SeenCombatant;

PLIMO_DESCRIBE(Participant, kGameUnitTestImage, "GameFogOfWarTests", "Participant")
{
    // Lists the interface with the runtime, so that a Participant can be converted to IFogRevealer
    // and back.
    d.Implements<Marrowtide::IFogRevealer>();
    d.Field("clears", &Participant::clears)
        .Field("revealing", &Participant::revealing)
        .Field("position", &Participant::position)
        .Field("radius", &Participant::radius)
        .Field("fogReads", &Participant::fogReads)
        .Field("radiusReads", &Participant::radiusReads);
    d.Method("ClearsFog", &Participant::ClearsFog);
    d.Method("IsRevealing", &Participant::IsRevealing);
    d.Method("GetPosition", &Participant::GetPosition);
    d.Method("GetRadius", &Participant::GetRadius);
}

PLIMO_DESCRIBE(SeenCombatant, kGameUnitTestImage, "GameFogOfWarTests", "SeenCombatant")
{
    d.Field("visibilityCalls", &SeenCombatant::visibilityCalls);
    d.Method("SetVisible", &SeenCombatant::SetVisible);
}

PLIMO_DESCRIBE(FogLog, kGameUnitTestImage, "GameFogOfWarTests", "FogLog")
{
    // Scene looks the handler up by this name.
    d.Method("OnMoved", &FogLog::OnMoved);
}
