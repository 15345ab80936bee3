#pragma once

#include <cstddef>

class Camera;
class Object;
class ScriptableRenderContext;

// The render loops' hand-over of cameras to the managed render pipeline: one call of
// RenderPipelineManager.DoRenderLoop_Internal with the asset's object, the cameras' objects and the native
// context; what it raises is logged by the call.
bool IsScriptingRuntimeAvailable();
void CallRenderPipeline(Object* pipelineAsset, Camera* const* cameras, size_t count, ScriptableRenderContext& context);
