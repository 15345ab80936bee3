/*
 * Holds pipeline and pass settings as reference-counted objects of two kinds: descriptors that the
 * caller fills in, and states that offer only getters. The attachment, slot and stencil objects
 * inside a descriptor exist from construction, so a caller can fetch one and edit its public
 * fields. AttachmentFormats is where pipelines and passes meet: a pipeline state stores one, and a
 * pass computes one from its textures. Setters that take objects go through Assign, and the
 * descriptors' destructors release what the fields then hold.
 */
#pragma once

// Pipeline and depth-stencil descriptors and states of the Metal-shaped layer, and the pass descriptor
// whose attachment formats a pipeline must match.

#include "Platform/Metal/MetalLibrary.h"
#include "Platform/Metal/MetalResources.h"

namespace mtl
{
// Sizes the colour arrays of pipelines and passes alike. Slot i of a pass is compared with slot i
// of a pipeline, so the arrays must keep the same length. Valid indices are 0 to 7.
const int kMaxColorAttachments = 8;

class RenderPipelineColorAttachmentDescriptor : public Object
{
public:
    const char* kindName() const override { return "RenderPipelineColorAttachmentDescriptor"; }
    // Invalid marks an unused slot. RenderPassDescriptor::formats() gives the same value for a
    // slot without a texture, so unused slots agree on both sides.
    PixelFormat pixelFormat = kPixelFormatInvalid;
    uint32_t writeMask = 15;
    bool blendingEnabled = false;
    uint32_t sourceRGBBlendFactor = 1, destinationRGBBlendFactor = 0;
    uint32_t sourceAlphaBlendFactor = 1, destinationAlphaBlendFactor = 0;
    uint32_t rgbBlendOperation = 0, alphaBlendOperation = 0;
};

class VertexAttributeDescriptor : public Object
{
public:
    const char* kindName() const override { return "VertexAttributeDescriptor"; }
    uint32_t format = 0;
    size_t offset = 0;
    // As in Metal, this selects the buffer and the layout slot of the same index. The attribute's
    // data for a vertex lies at vertex * stride + offset: with stride 20 and offset 12, vertex 2
    // is read at byte 52.
    size_t bufferIndex = 0;
};

class VertexBufferLayoutDescriptor : public Object
{
public:
    const char* kindName() const override { return "VertexBufferLayoutDescriptor"; }
    size_t stride = 0;
    // As in Metal, stepFunction and stepRate decide when the fetch moves on by one stride, per
    // vertex or per instance for example.
    uint32_t stepFunction = 1;
    size_t stepRate = 1;
};

class VertexDescriptor : public Object
{
public:
    // Indices run from 0 to 30. The accessors index the arrays directly, so the caller must stay
    // in that range.
    static const int kSlots = 31;
    VertexDescriptor();
    ~VertexDescriptor() override;
    // Autoreleased.
    static VertexDescriptor* vertexDescriptor();
    // The pointer is borrowed: unless the caller retains it, it is good only until the slot is
    // replaced or this descriptor is destroyed.
    VertexAttributeDescriptor* attribute(int index) const { return m_Attributes[index]; }
    VertexBufferLayoutDescriptor* layout(int index) const { return m_Layouts[index]; }
    // Stores a copy-in of the caller's descriptor at the index, as the platform's arrays do.
    void setAttribute(int index, VertexAttributeDescriptor* attribute) { Assign(m_Attributes[index], attribute); }
    void setLayout(int index, VertexBufferLayoutDescriptor* layout) { Assign(m_Layouts[index], layout); }
    const char* kindName() const override { return "VertexDescriptor"; }

private:
    // These arrays have no initialisers. The constructor has to fill every entry, because the
    // destructor releases every entry.
    VertexAttributeDescriptor* m_Attributes[kSlots];
    VertexBufferLayoutDescriptor* m_Layouts[kSlots];
};

class RenderPipelineDescriptor : public Object
{
public:
    RenderPipelineDescriptor();
    ~RenderPipelineDescriptor() override;
    // The destructor releases this field, so it must be changed through Assign and not by plain
    // assignment, which would upset the reference count.
    void setVertexFunction(Function* function) { Assign(m_VertexFunction, function); }
    void setFragmentFunction(Function* function) { Assign(m_FragmentFunction, function); }
    void setVertexDescriptor(VertexDescriptor* descriptor) { Assign(m_VertexDescriptor, descriptor); }
    Function* vertexFunction() const { return m_VertexFunction; }
    Function* fragmentFunction() const { return m_FragmentFunction; }
    VertexDescriptor* vertexDescriptor() const { return m_VertexDescriptor; }
    RenderPipelineColorAttachmentDescriptor* colorAttachment(int index) const { return m_Colors[index]; }
    // Replaces the slot's object, so a pointer fetched earlier with colorAttachment() no longer
    // refers to this pipeline's settings. RenderPipelineState's constructor reads every slot, so a
    // slot must not be left null when a state is made.
    void setColorAttachment(int index, RenderPipelineColorAttachmentDescriptor* color)
    {
        Assign(m_Colors[index], color);
    }
    const char* kindName() const override { return "RenderPipelineDescriptor"; }

    PixelFormat depthAttachmentPixelFormat = kPixelFormatInvalid;
    PixelFormat stencilAttachmentPixelFormat = kPixelFormatInvalid;
    size_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;

private:
    Function* m_VertexFunction = nullptr;
    Function* m_FragmentFunction = nullptr;
    // Null until it is set, unlike the colour slots, so users of vertexDescriptor() must expect
    // null.
    VertexDescriptor* m_VertexDescriptor = nullptr;
    RenderPipelineColorAttachmentDescriptor* m_Colors[kMaxColorAttachments];
};

// What a pipeline was made for: the formats and sample count a pass must have to use it.
struct AttachmentFormats
{
    // Indexed like the colour slots of the descriptors. Both places that fill this struct in the
    // pipeline code write all eight entries.
    PixelFormat colors[kMaxColorAttachments] = {};
    PixelFormat depth = kPixelFormatInvalid;
    PixelFormat stencil = kPixelFormatInvalid;
    size_t sampleCount = 1;
};

// A colour attachment's blending as a pipeline was made with it.
struct ColorBlendSettings
{
    // These defaults repeat those of RenderPipelineColorAttachmentDescriptor field by field,
    // leaving out the pixel format, which AttachmentFormats carries. A change to one set of
    // defaults belongs in the other too.
    uint32_t writeMask = 15;
    bool blendingEnabled = false;
    uint32_t sourceRGBBlendFactor = 1, destinationRGBBlendFactor = 0;
    uint32_t sourceAlphaBlendFactor = 1, destinationAlphaBlendFactor = 0;
    uint32_t rgbBlendOperation = 0, alphaBlendOperation = 0;
};

class RenderPipelineState : public Object
{
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& descriptor);
    ~RenderPipelineState() override;
    // Returns a reference into the state, so it is valid only as long as the state is.
    const AttachmentFormats& formats() const { return m_Formats; }
    // What the pipeline was made with, so a pipeline's blending and vertex fetch can be checked.
    const ColorBlendSettings& blend(int index) const { return m_Blend[index]; }
    bool alphaToCoverageEnabled() const { return m_AlphaToCoverage; }
    const VertexDescriptor* vertexDescriptor() const { return m_VertexDescriptor; }
    Function* vertexFunction() const { return m_VertexFunction; }
    Function* fragmentFunction() const { return m_FragmentFunction; }
    const char* kindName() const override { return "RenderPipelineState"; }

private:
    AttachmentFormats m_Formats;
    ColorBlendSettings m_Blend[kMaxColorAttachments];
    bool m_AlphaToCoverage;
    Function* m_VertexFunction;
    Function* m_FragmentFunction;
    VertexDescriptor* m_VertexDescriptor;
};

class ComputePipelineDescriptor : public Object
{
public:
    ~ComputePipelineDescriptor() override { Release(m_Function); }
    void setComputeFunction(Function* function) { Assign(m_Function, function); }
    Function* computeFunction() const { return m_Function; }
    const char* kindName() const override { return "ComputePipelineDescriptor"; }

private:
    Function* m_Function = nullptr;
};

class ComputePipelineState : public Object
{
public:
    // Retains the function, so the state can outlive the descriptor the function came from. The
    // thread limit is stored as given, without a check.
    ComputePipelineState(Function* function, size_t maxThreads)
        : m_Function(Retain(function)), m_MaxThreads(maxThreads)
    {
    }
    ~ComputePipelineState() override { Release(m_Function); }
    size_t maxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }
    const char* kindName() const override { return "ComputePipelineState"; }

private:
    Function* m_Function;
    size_t m_MaxThreads;
};

// Stencil settings of one face. DepthStencilDescriptor holds two of these, so front and back can
// differ.
class StencilDescriptor : public Object
{
public:
    const char* kindName() const override { return "StencilDescriptor"; }
    uint32_t stencilCompareFunction = 7;
    uint32_t stencilFailureOperation = 0, depthFailureOperation = 0, depthStencilPassOperation = 0;
    // All eight low bits are set, so by default a whole 8-bit stencil value takes part in both the
    // comparison and the write.
    uint32_t readMask = 0xFF, writeMask = 0xFF;
};

class DepthStencilDescriptor : public Object
{
public:
    // Each face gets its own object, so editing the front settings leaves the back ones alone.
    // Both getters return non-null until a setter is given null.
    DepthStencilDescriptor() : m_Front(new StencilDescriptor()), m_Back(new StencilDescriptor()) {}
    ~DepthStencilDescriptor() override
    {
        Release(m_Front);
        Release(m_Back);
    }
    StencilDescriptor* frontFaceStencil() const { return m_Front; }
    StencilDescriptor* backFaceStencil() const { return m_Back; }
    // Null sets the face's stencil back to off.
    void setFrontFaceStencil(StencilDescriptor* descriptor) { Assign(m_Front, descriptor); }
    void setBackFaceStencil(StencilDescriptor* descriptor) { Assign(m_Back, descriptor); }
    const char* kindName() const override { return "DepthStencilDescriptor"; }
    uint32_t depthCompareFunction = 7;
    bool depthWriteEnabled = false;

private:
    StencilDescriptor* m_Front;
    StencilDescriptor* m_Back;
};

class DepthStencilState : public Object
{
public:
    explicit DepthStencilState(const DepthStencilDescriptor& descriptor);
    ~DepthStencilState() override;
    uint32_t depthCompareFunction() const { return m_DepthCompare; }
    bool depthWriteEnabled() const { return m_DepthWrite; }
    // Null when the face's stencil is off.
    const StencilDescriptor* frontFaceStencil() const { return m_Front; }
    const StencilDescriptor* backFaceStencil() const { return m_Back; }
    const char* kindName() const override { return "DepthStencilState"; }

private:
    uint32_t m_DepthCompare;
    bool m_DepthWrite;
    StencilDescriptor* m_Front;
    StencilDescriptor* m_Back;
};

// A plain aggregate without default values: a local ClearColor declared without braces holds
// indeterminate numbers.
struct ClearColor
{
    double red, green, blue, alpha;
};

// Common part of the colour, depth and stencil attachments. It holds a reference to the target and
// to the resolve texture, and its destructor releases both for the derived classes, which need
// none of their own.
class RenderPassAttachmentDescriptor : public Object
{
public:
    ~RenderPassAttachmentDescriptor() override
    {
        Release(m_Texture);
        Release(m_ResolveTexture);
    }
    void setTexture(Texture* texture) { Assign(m_Texture, texture); }
    void setResolveTexture(Texture* texture) { Assign(m_ResolveTexture, texture); }
    Texture* texture() const { return m_Texture; }
    Texture* resolveTexture() const { return m_ResolveTexture; }
    const char* kindName() const override { return "RenderPassAttachmentDescriptor"; }

    // These choose which image of the texture is drawn to. RenderPassDescriptor::formats() doesn't
    // consult them, since format and sample count are the same for the whole texture.
    size_t level = 0, slice = 0, depthPlane = 0;
    // As in Metal, the derived classes' clear values matter only once this is set to clear, which
    // is not the default.
    uint32_t loadAction = kLoadActionDontCare;
    uint32_t storeAction = kStoreActionStore;

private:
    Texture* m_Texture = nullptr;
    // As in Metal, receives the resolved samples of a multisample target. It plays no part in
    // formats(), which looks at the main texture only.
    Texture* m_ResolveTexture = nullptr;
};

class RenderPassColorAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    const char* kindName() const override { return "RenderPassColorAttachmentDescriptor"; }
    // Opaque black: alpha starts at 1, not 0.
    ClearColor clearColor = {0, 0, 0, 1};
};

class RenderPassDepthAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    const char* kindName() const override { return "RenderPassDepthAttachmentDescriptor"; }
    // 1.0 is the far end of Metal's 0 to 1 depth range.
    double clearDepth = 1.0;
};

class RenderPassStencilAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    const char* kindName() const override { return "RenderPassStencilAttachmentDescriptor"; }
    uint32_t clearStencil = 0;
};

// The attachment objects are made in the constructor and have no setters, so they stay the same
// for the descriptor's life. That is why formats() reads through them without null checks; only
// their textures may be null.
class RenderPassDescriptor : public Object
{
public:
    RenderPassDescriptor();
    ~RenderPassDescriptor() override;
    // Autoreleased.
    static RenderPassDescriptor* renderPassDescriptor();
    RenderPassColorAttachmentDescriptor* colorAttachment(int index) const { return m_Colors[index]; }
    RenderPassDepthAttachmentDescriptor* depthAttachment() const { return m_Depth; }
    RenderPassStencilAttachmentDescriptor* stencilAttachment() const { return m_Stencil; }
    // The formats and sample count of the attached textures.
    AttachmentFormats formats() const;
    const char* kindName() const override { return "RenderPassDescriptor"; }

private:
    RenderPassColorAttachmentDescriptor* m_Colors[kMaxColorAttachments];
    RenderPassDepthAttachmentDescriptor* m_Depth;
    RenderPassStencilAttachmentDescriptor* m_Stencil;
};
} // namespace mtl
