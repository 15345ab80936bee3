#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/RenderStateRecordsGLES.h"

#include <cstdint>

// How engine values reach GL. The constant tables are indexed by the engine value; the tables that
// depend on the level and the capabilities live in TranslationTablesGLES, filled once per device.

// Texture dimensions 2 (2D) to 7 (buffer).
enum
{
    kTexDimFirst = 2,
    kTexDimLast = 7,
    kTexDimCount = kTexDimLast - kTexDimFirst + 1,
};

extern const uint32_t kTextureTargetByDimensionGLES[kTexDimCount];
extern const uint32_t kTextureSwizzleGLES[6];
extern const uint32_t kSRGBDecodeGLES[2];
extern const uint32_t kBlendFactorGLES[11];
extern const uint32_t kBlendOperationGLES[36];
extern const uint32_t kStencilOperationGLES[8];
extern const uint32_t kCompareFunctionGLES[9];
// Quads (2) have no GL mode: 0 stands in and callers convert them before drawing.
extern const uint32_t kTopologyGLES[6];
extern const uint32_t kShaderStageGLES[6];
extern const uint32_t kClearMaskGLES[4];
extern const uint32_t kReadDrawBufferGLES[11];
// Mode 3 only where the capabilities report mirror-once; the texture code uses 2 otherwise.
extern const uint32_t kWrapModeGLES[4];
extern const uint32_t kMagFilterGLES[3];
extern const uint32_t kMinFilterGLES[3];
extern const uint32_t kMinFilterMipmapGLES[3];
extern const uint32_t kBufferTargetGLES[10];
// The capabilities the call layer's enable bits stand for, by bit.
extern const uint32_t kEnableCapabilityGLES[17];
extern const uint32_t kMemoryBarrierBitGLES[13];

// One graphics format as GL takes it. At level 1 the texture code passes the format as the internal
// format too, as OpenGL ES 2.0 asks.
struct FormatDescGLES
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t flags;
};
enum
{
    // Allocate with immutable storage (glTexStorage*).
    kFormatFlagTextureStorage = 1 << 0,
};

struct VertexFormatDescGLES
{
    uint32_t type;
    uint32_t flags;
};
enum
{
    kVertexFormatFlagInteger = 1 << 0,
    kVertexFormatFlagNormalized = 1 << 1,
};

enum FramebufferKindGLES
{
    kFramebufferDraw = 0,
    kFramebufferRead = 1,
};

enum
{
    kLabelObjectTypeCount = 10,
    kSamplerTypeCount = 19,
};

struct SamplerTypeDimensionGLES
{
    uint32_t samplerType;
    int32_t dimension;
};

// Each dimension has only its primary target: no driver offers alternative targets, so there is no
// table of them.
struct TranslationTablesGLES
{
    uint32_t framebufferTargets[2] = {};
    // Sorted by sampler type.
    SamplerTypeDimensionGLES samplerTypes[kSamplerTypeCount] = {};
    int32_t samplerTypeCount = 0;
    FormatDescGLES formats[kGraphicsFormatCount] = {};
    VertexFormatDescGLES vertexFormats[kVertexFormatCount] = {};
    uint32_t labelObjectTypes[kLabelObjectTypeCount] = {};
};

void FillTranslationTables(TranslationTablesGLES& tables, const GraphicsCaps& caps, GLContextLevel level);

// Out-of-range engine values answer an empty entry (0, or -1 for dimensions).
const FormatDescGLES& GetFormatDesc(const TranslationTablesGLES& tables, GraphicsFormat format);
int32_t GetTextureDimension(const TranslationTablesGLES& tables, uint32_t target);
int32_t GetTextureTargetCount(const TranslationTablesGLES& tables, int32_t dimension);
uint32_t GetTextureTarget(const TranslationTablesGLES& tables, int32_t dimension, int32_t index);
int32_t GetSamplerTypeDimension(const TranslationTablesGLES& tables, uint32_t samplerType);
const VertexFormatDescGLES& GetVertexFormatGL(const TranslationTablesGLES& tables, int32_t vertexFormat);
uint32_t GetLabelObjectType(const TranslationTablesGLES& tables, int32_t index);
uint32_t GetFramebufferTarget(const TranslationTablesGLES& tables, FramebufferKindGLES kind);

// The graphics format a GL internal format stands for; 8 for anything not listed.
GraphicsFormat GraphicsFormatFromGLInternalFormat(uint32_t internalFormat);

// The GL record of a blend or stencil description: the description itself, its GL enums and, for blending,
// each target's operation class and whether blending is on at all. Engine values past the tables' ends
// convert as the defaults (GL_ONE, GL_FUNC_ADD, GL_KEEP, GL_ALWAYS) rather than read outside them.
BlendStateGLES ConvertBlendDescription(const GfxBlendState& desc);
StencilStateGLES ConvertStencilDescription(const GfxStencilState& desc);
