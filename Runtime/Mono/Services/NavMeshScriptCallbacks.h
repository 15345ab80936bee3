#pragma once

// The navigation stage's first step: NavMesh.Internal_CallOnNavMeshPreUpdate, which runs the managed
// pre-update event. What it throws is logged and the stage goes on.
namespace Scripting
{
void CallNavMeshPreUpdate();
} // namespace Scripting
