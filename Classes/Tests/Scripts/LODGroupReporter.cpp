// LODGroupReporter: in its destroyFrame-th update logs, for the first level-of-detail group of the scene,
// "LODGroupReporter: cached 1 visible False" (its cached renderers and whether the first of them was
// drawn), then destroys that renderer; in the next update it logs "LODGroupReporter: cached 0".

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class LODGroupReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LODGroupReporter, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        // With the default of 3, the third update logs and destroys and the fourth logs what is
        // left.
        destroyFrame = 3;
        updates = 0;
    }
    int32_t destroyFrame;

private:
    void Update();
    int32_t updates;
};

// Finds the group and its cached list anew in both reporting updates and keeps no pointer between
// them, so the second count shows the effect of the destruction.
void LODGroupReporter::Update()
{
    ++updates;
    // Lets just two updates through: for destroyFrame 3, updates 1 and 2 return here, as do 5 and
    // later.
    if (updates != destroyFrame && updates != destroyFrame + 1)
        return;
    dynamic_array<int32_t> groups(kMemTempAlloc);
    ::Object::FindInstanceIDsOfType(::LODGroup::GetClassTypeRecord(), groups);
    ::LODGroup* group = groups.empty() ? nullptr : static_cast<::LODGroup*>(::Object::IDToPointer(groups[0]));
    // Without a group in the scene nothing is logged.
    if (group == nullptr)
        return;
    const dynamic_array<::Renderer*>& cached = group->GetCachedRenderers();
    char line[96];
    // An empty list in the destroying update skips this block and is logged below as a plain count
    // of 0.
    if (updates == destroyFrame && !cached.empty())
    {
        ::Renderer* first = cached[0];
        // The line is built and logged while the renderer still exists, since first must not be
        // used after the destroy call.
        std::snprintf(line, sizeof(line), "LODGroupReporter: cached %d visible %s", int(cached.size()),
                      first->IsVisibleInScene() ? "True" : "False");
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
        DestroyObjectImmediateChecked(first, true);
        // Leaves the second count to the next update rather than logging it straight after the
        // destruction.
        return;
    }
    std::snprintf(line, sizeof(line), "LODGroupReporter: cached %d", int(cached.size()));
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::LODGroupReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests", "LODGroupReporter")
{
    // The updates to report in can be set from outside through this public field; updates is the
    // script's own counter.
    d.Field("destroyFrame", &PlimoPlayerTests::LODGroupReporter::destroyFrame, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::LODGroupReporter::updates);
}
