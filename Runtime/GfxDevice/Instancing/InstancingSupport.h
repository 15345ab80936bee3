#pragma once

class MemoryPool;

// Whether the capabilities allow instanced drawing, as last cached; the render loops read it when they
// set up a pass.
bool IsInstancingSupported();
// Refreshes the flag from the capabilities; runs whenever they have been computed.
void CacheInstancingSupport();

// The pools of the intermediate renderers that instanced and indirect mesh draws create; null outside
// the runtime's initialise and cleanup.
MemoryPool* GetInstancedMeshIntermediateRendererPool();
MemoryPool* GetIndirectMeshIntermediateRendererPool();
