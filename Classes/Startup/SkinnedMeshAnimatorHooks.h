#pragma once

struct SkinnedMeshHooks;

// The skinned renderers' reach into the animation module: the animator above a renderer, its skeleton
// indices and evaluation fence, and the job that turns its pose into bone matrices. Each answers as
// without an animator while the module is absent.
void FillSkinnedMeshAnimatorHooks(SkinnedMeshHooks& hooks);
