#pragma once

#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Camera;
class CommandBufferEventLists;
struct RenderNodeQueue;
struct ShaderPassContext;

enum CommandBufferExecuteFlags : int32_t
{
    // Render targets, matrices, depth bias and the stencil flag stay as the buffer left them.
    kCommandBufferKeepDeviceState = 1 << 0,
};

// Replays one buffer on the current device. Every record is checked against the stream before it is
// used; the first that does not fit (or carries an unknown id) ends the replay, which then restores the
// device state like a complete one. Temporaries go to the external list when given, else to the buffer's
// own list; they stay until ReleaseCommandBufferTemporaries.
void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                          int32_t flags, dynamic_array<TempRTPair>* externalTemporaries);

// Every buffer of the event whose pass mask shares a bit with the mask, in attach order.
void RunCommandBufferEvent(const CommandBufferEventLists& lists, int event, int32_t mask,
                           ShaderPassContext& passContext, RenderNodeQueue& queue);

// After the owner's render: the temporaries each buffer kept go back to the pool and its acquired
// materials are released.
void ReleaseCommandBufferTemporaries(const CommandBufferEventLists& lists);

// The first pair of the running execution under the name; null (with an error) outside an execution.
TempRTPair* FindTempRTPair(RenderingCommandBuffer& buffer, int32_t nameID);

// A camera event inside the render loops: the camera's callbacks of the event's stage (forward opaque
// and transparent events only), then the event's command buffers with mask -1.
void InvokeCameraEvent(Camera& camera, int event, ShaderPassContext& passContext, RenderNodeQueue& queue);
// A camera event outside the loops (depth textures, skybox, image filters, the end of the render): its
// command buffers with a node queue made for the call, when the camera has any.
void RunCameraEventWithOwnQueue(Camera& camera, int event, ShaderPassContext& passContext);
