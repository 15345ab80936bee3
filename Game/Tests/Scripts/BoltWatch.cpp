/*
 * Polls the scene every frame for projectiles, logs each one the first time it turns up, and hooks
 * a handler that logs its arrival. The list of bolts already met ties the frames together: it
 * decides which search results are new.
 */
#include "Game/Effects/StraightProjectile.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using Marrowtide::StraightProjectile;

// Writes each copy of the prefab that appears in the scene and, after whoever subscribed before it, each
// one's arrival.
class BoltWatch : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(BoltWatch, PlimoEngine::MonoBehaviour)
public:
    using BoltList = System::Collections::Generic::List<Ref<StraightProjectile>>;

    void Ctor() { seen = brenic::New<BoltList>(); }
    void OnArrived(Ref<StraightProjectile>) { LogLine("Bolt arrived"); }

    Ref<StraightProjectile> prefab;

private:
    void Update()
    {
        auto bolts = PlimoEngine::Object::FindObjectsOfType<StraightProjectile>();
        for (int32_t i = 0; i < bolts->GetLength(); ++i)
        {
            Ref<StraightProjectile> bolt = (*bolts)[i];
            // Skips the prefab, should the search return it, and bolts met in an earlier frame.
            // Without the second test each frame would add another OnArrived to the same bolt, and
            // one arrival would be logged many times.
            if (bolt == prefab || seen->Contains(bolt))
                continue;
            seen->Add(bolt);
            LogLine("Bolt launched");
            bolt->add_Arrived(brenic::NewDelegate<StraightProjectile::ProjectileHandler>(
                Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<BoltWatch>(), "OnArrived", 1)));
        }
    }

    Ref<BoltList> seen;

    friend struct brenic::Describe<BoltWatch>;
};

PLIMO_DESCRIBE(BoltWatch, kMarrowtideTestsImage, "", "BoltWatch")
{
    d.Field("prefab", &BoltWatch::prefab, brenic::kFieldPublic).Field("seen", &BoltWatch::seen);
    // Update looks this handler up by the name "OnArrived" with one argument, so the two must
    // change together.
    d.Method("OnArrived", &BoltWatch::OnArrived);
}
