/*
 * Puts the effect classes through one short run and reports what they do through LogLine. Start
 * launches both projectiles, shows the path marks and spawns the first flash; after that the
 * arrival handlers and LateUpdate carry the run on. The two projectiles finish differently: the
 * bolt is destroyed in its own handler, while the arc is kept and watched until its object goes
 * inactive. The flags boltIn and arcBack bring those results together in LateUpdate, which decides
 * when to quit.
 */
#include "Game/Effects/ArcProjectile.h"
#include "Game/Effects/FlipbookEffect.h"
#include "Game/Effects/PooledEffect.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Effects/StraightProjectile.h"
#include "Game/Effects/TimedEffect.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/TargetingReticle.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

// Drives the effects scene: an arc and a straight projectile launched at the start, a path of three points
// with one reachable, a pooled flash spawned, seen back in the pool, spawned again and despawned; the scene's
// own flipbook plays by itself. It writes each arrival, the path's mark prefabs and the pool's reuse, marks a
// spot with the reticle, and quits with the flipbook's frame once both projectiles are in.
class CombatEffectsScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(CombatEffectsScript, PE::MonoBehaviour)
public:
    Ref<M::MarkerPool> markers;
    Ref<M::ArcProjectile> arcPrefab;
    Ref<M::StraightProjectile> boltPrefab;
    Ref<M::TimedEffect> flashPrefab;
    Ref<M::FlipbookEffect> flipbook;
    Ref<M::TargetingReticle> reticle;

    // The arc is neither destroyed nor unsubscribed here. Keeping the reference lets LateUpdate
    // see its object go inactive, and arc stays null until this call.
    void OnArcArrived(Ref<M::ArcProjectile> projectile)
    {
        arc = projectile;
        LogLine("Arc arrived at frame " + std::to_string(PE::Time::get_frameCount()) + " at " + Where(projectile->get_Position()));
    }

    void OnBoltArrived(Ref<M::StraightProjectile> projectile)
    {
        LogLine("Bolt arrived at frame " + std::to_string(PE::Time::get_frameCount()) + " at " + Where(projectile->get_Position()));
        // This delegate is a new one, not the object added in Start, so the removal relies on
        // delegates being matched by target and method.
        projectile->remove_Arrived(Handler<M::StraightProjectile::ProjectileHandler>("OnBoltArrived"));
        PE::Object::Destroy(projectile->get_gameObject());
        // The bolt's object has just been given up to Destroy, so LateUpdate gets a flag to test
        // instead of the projectile.
        boltIn = true;
    }

private:
    static std::string Where(Vector3 p) { return FloatText(p.x) + " " + FloatText(p.y) + " " + FloatText(p.z); }

    // FindMethod looks the handler up by its name and its one argument, so the text passed in must
    // match a d.Method entry in the description below.
    template <typename D>
    Ref<D> Handler(const char* method)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<CombatEffectsScript>(), method, 1));
    }

    void Start()
    {
        Ref<M::ArcProjectile> thrown = M::ArcProjectile::Launch(arcPrefab, Vector3::New(0, 0, 0),
                                                                PE::Quaternion::get_identity(), Vector3::New(4, 0, 0));
        thrown->get_gameObject()->SetActive(true);
        // Launch has to return the instance before a handler can go on it; an arrival raised
        // before this line would go unheard and leave arc null.
        thrown->add_Arrived(Handler<M::ArcProjectile::ProjectileHandler>("OnArcArrived"));
        Ref<M::StraightProjectile> bolt =
            M::StraightProjectile::Launch(boltPrefab, Vector3::New(0, 0.5f, -2), Vector3::New(0, 0.5f, 2));
        bolt->get_gameObject()->SetActive(true);
        bolt->add_Arrived(Handler<M::StraightProjectile::ProjectileHandler>("OnBoltArrived"));

        Ref<M::MarkerPool::PointList> path = brenic::New<M::MarkerPool::PointList>();
        for (float x : {0.0f, 1.0f, 2.0f})
            path->Add(Vector3::New(x, 0, 1));
        markers->ShowPath(path, 1);
        std::string looks;
        Ref<M::MarkerPool::MarkerList> shown = markers->get_ActiveMarkers();
        for (int32_t i = 0; i < shown->get_Count(); ++i)
        {
            Ref<M::QuadSprite> mark = shown->get_Item(i);
            // The separator comes before each mark but the first, and wrapping it in std::string
            // makes the following + join text instead of adding two pointers.
            looks += std::string(i ? ", " : "") + brenic::Strings::ToUtf8(mark->get_gameObject()->get_name()).c_str() + " at " +
                     Where(mark->get_Position()) + (mark->get_Visible() ? "" : " hidden");
        }
        LogLine("Path marks " + looks);

        flash = M::PooledEffect::Spawn(Ref<M::PooledEffect>(flashPrefab), Vector3::New(1, 0, 1), PE::Quaternion::get_identity());
        LogLine("Flash spawned");
        reticle->ShowMark(Vector3::New(2, 0, 1));
    }

    void LateUpdate()
    {
        // flash is used without a null test, so Start must have spawned it by now. An inactive
        // object is taken as returned to the pool.
        if (!reused && !flash->get_gameObject()->get_activeSelf())
        {
            // The id has to be read before the next Spawn, because its result overwrites flash.
            // Equal ids mean the same object was handed out again.
            const int32_t first = flash->get_gameObject()->GetInstanceID();
            LogLine("Flash back in the pool at frame " + std::to_string(PE::Time::get_frameCount()));
            flash = M::PooledEffect::Spawn(Ref<M::PooledEffect>(flashPrefab), Vector3::New(1, 0, 1),
                                           PE::Quaternion::get_identity());
            // Marks the check as done, even when the log says new, so the despawn below doesn't
            // start it over on the next frame.
            reused = true;
            LogLine(std::string("Flash spawned again ") +
                    (flash->get_gameObject()->GetInstanceID() == first ? "reused" : "new"));
            M::PooledEffect::Despawn(flash);
            LogLine(std::string("Flash despawned ") + (flash->get_gameObject()->get_activeSelf() ? "active" : "inactive"));
        }
        if (arc && !arcBack && !arc->get_gameObject()->get_activeSelf())
        {
            arcBack = true;
            LogLine("Arc back in the pool");
        }
        // With the bolt in at frame 20 and the arc back at 35, the run still goes on to frame 60;
        // with the arc back at 80, it ends at 80.
        if (quitting || !boltIn || !arcBack || PE::Time::get_frameCount() < 60)
            return;
        quitting = true;
        LogLine("Flipbook frame " + std::to_string(flipbook->get_Frame()) + " of " + std::to_string(flipbook->get_LastFrame()));
        PE::Application::Quit();
    }

    Ref<M::PooledEffect> flash;
    Ref<M::ArcProjectile> arc;
    // None of the flags has an initialiser, and the logic counts on them starting false.
    bool reused;
    bool boltIn;
    bool arcBack;
    bool quitting;

    friend struct brenic::Describe<CombatEffectsScript>;
};

PLIMO_DESCRIBE(CombatEffectsScript, kMarrowtideTestsImage, "", "CombatEffectsScript")
{
    d.Field("markers", &CombatEffectsScript::markers, brenic::kFieldPublic)
        .Field("arcPrefab", &CombatEffectsScript::arcPrefab, brenic::kFieldPublic)
        .Field("boltPrefab", &CombatEffectsScript::boltPrefab, brenic::kFieldPublic)
        .Field("flashPrefab", &CombatEffectsScript::flashPrefab, brenic::kFieldPublic)
        .Field("flipbook", &CombatEffectsScript::flipbook, brenic::kFieldPublic)
        .Field("reticle", &CombatEffectsScript::reticle, brenic::kFieldPublic)
        .Field("flash", &CombatEffectsScript::flash)
        .Field("arc", &CombatEffectsScript::arc)
        .Field("reused", &CombatEffectsScript::reused)
        .Field("boltIn", &CombatEffectsScript::boltIn)
        .Field("arcBack", &CombatEffectsScript::arcBack)
        .Field("quitting", &CombatEffectsScript::quitting);
    d.Method("OnArcArrived", &CombatEffectsScript::OnArcArrived);
    d.Method("OnBoltArrived", &CombatEffectsScript::OnBoltArrived);
}
