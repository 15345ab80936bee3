#pragma once

#include "Runtime/GfxDevice/GpuPrograms/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"

// A channel layout as the pipeline key names it: one object per distinct layout.
class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsInfo& channels);
    const MetalVertexLayout& GetLayout() const { return m_Layout; }

private:
    MetalVertexLayout m_Layout;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void ReleaseVertexDeclaration(VertexDeclaration* declaration) override;
};
