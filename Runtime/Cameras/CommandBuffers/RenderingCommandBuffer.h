#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <cstdint>

class RenderTexture;
class ShaderPropertySheet;
class SharedMaterialData;

// A temporary render texture a buffer took under a property name while it ran.
struct TempRTPair
{
    int32_t nameID;
    RenderTexture* texture;
};

// A recorded list of rendering commands that cameras and lights replay at fixed points of their render.
// The render loops own the stream's meaning and execution; the buffer is the data they read and the
// resources one execution leaves behind until the owner's render ends.
class RenderingCommandBuffer : public ThreadSharedObject<RenderingCommandBuffer>
{
public:
    enum
    {
        kBuiltinTextureCount = 20,
    };

    // One reference for the caller; the name is used in messages.
    static RenderingCommandBuffer* Create(MemLabelIdentifier label, const char* name);
    // A new buffer with the same stream, node-draw count, property blocks (one more reference each),
    // temporaries and name; the built-in table starts empty.
    RenderingCommandBuffer* Clone() const;

    const char* GetName() const { return m_Name.c_str(); }

    // 64-byte aligned so pointer-sized and matrix fields read aligned.
    dynamic_array<uint8_t, 64> stream;
    // Commands that take a render node (draw renderer, draw mesh and the two instanced draws).
    uint32_t nodeDrawCount = 0;
    // Per-draw property sheets referred to by index; one reference held on each.
    dynamic_array<ShaderPropertySheet*> propertyBlocks;
    // Materials prepared while running, one reference each; empty outside an execution.
    dynamic_array<SharedMaterialData*> acquiredMaterials;
    RenderTexture* builtinTextures[kBuiltinTextureCount] = {};
    dynamic_array<TempRTPair> ownTemporaries;
    // The temporaries of the running execution (an external list or ownTemporaries); null outside one.
    dynamic_array<TempRTPair>* activeTempRTs = nullptr;

    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

private:
    RenderingCommandBuffer(MemLabelIdentifier label, const char* name);
    // Drops the property blocks, and whatever the last replay took that was not released after it.
    ~RenderingCommandBuffer() override;

    core::string m_Name;
};
