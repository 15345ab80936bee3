/*
 * Subscribes to the maze builder's built event and, when it fires, has the occlusion manager
 * collect its occluders.
 */
#include "Game/World/MazeOccluders.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/World/Maze/MazeBuilder.h"
#include "Game/World/OcclusionManager.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void MazeOccluders::Awake()
{
    // The handler is looked up by name and parameter count, so the string must match the OnBuilt
    // entry described below. Subscribing in Awake puts it in place before the builder's start.
    builder->add_Built(brenic::NewDelegate<MazeBuilder::BuiltHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<MazeOccluders>(), "OnBuilt", 1)));
}

void MazeOccluders::OnBuilt(Ref<MazeBuilder>)
{
    manager->CollectOccluders();
}
} // namespace Marrowtide

using Marrowtide::MazeOccluders;
PLIMO_DESCRIBE(MazeOccluders, kMarrowtideImage, "", "MazeOccluders")
{
    d.Field("builder", &MazeOccluders::builder, brenic::kFieldPublic)
        .Field("manager", &MazeOccluders::manager, brenic::kFieldPublic);
    d.Method("OnBuilt", &MazeOccluders::OnBuilt);
}
