/*
 * Draws a texture over the current viewport with one triangle and a GLSL program put together as
 * text for the context level. InitBlitProgram has to come first: it fills the BlitProgramGLES with
 * the program, uniform locations, buffers and render states that DrawBlit reads. DrawBlitFull and
 * DrawBlitRegion both end in DrawBlit and differ in the texture coordinates they pass and, for a
 * region, in the viewport they set around it. ReleaseBlitProgram empties the struct, after which
 * it can be initialised again.
 */
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/ShaderObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"

#include <cstdio>
#include <cstring>

namespace
{
// DECLARE_FRAG_COLOR is left undefined at this level, so the #ifdef in kFragmentFormat drops the
// output declaration; gl_FragColor is built in.
const char* const kDefinesLevel1 = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n"
                                   "#define VARYING_OUT varying\n#define FRAG_COLOR gl_FragColor\n"
                                   "#define SAMPLE_TEXTURE_2D texture2D\n";
const char* const kDefines = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
                             "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
                             "#define SAMPLE_TEXTURE_2D texture\n";
// Takes the version, then the defines: GLSL wants #version ahead of all other code. vertex.xy is
// already a clip-space position and vertex.zw the texture coordinate. The corner at x = 3 carries
// u = 2, so at the visible edge x = 1 u is exactly 1.
const char* const kVertexFormat =
    "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\n"
    "uniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid main()\n{\n"
    "    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
    "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
// Takes four strings in order: version, defines, an optional helper function and the colour
// expression. The helper sits before main because GLSL needs a function declared before it is
// called.
const char* const kFragmentFormat =
    "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n"
    "#ifdef DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\n"
    "uniform sampler2D tex;\n%svoid main()\n{\n"
    "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
// step chooses per channel: below 0.00313 it yields 0 and mix takes the straight part, from there
// on it yields 1 and mix takes the power curve. So 0.001 becomes 0.01292 and 0.5 becomes about
// 0.735.
const char* const kLinearToSRGB =
    "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * "
    "1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n";

// One triangle over the viewport whose texture coordinates run 0..1 over the visible part.
const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
const uint16_t kIndices[3] = {0, 1, 2};

// The viewport and scissor of the device, put back when the scope ends however it ends.
class SavedViewportAndScissor
{
public:
    // Reads the state when constructed, so it must be created before the first change to the
    // viewport or scissor.
    explicit SavedViewportAndScissor(GfxDeviceGLES& device)
        : m_Device(device), m_Viewport(device.GetViewport()), m_Scissor(device.GetScissorRect()),
          m_ScissorEnabled(device.IsScissorEnabled())
    {
    }
    ~SavedViewportAndScissor()
    {
        m_Device.SetViewport(m_Viewport);
        // A scissor that was off needs no call, because DrawBlitRegion leaves it off.
        if (m_ScissorEnabled)
            m_Device.SetScissorRect(m_Scissor);
    }
    // A copy would put the state back a second time, at the end of its own scope.
    SavedViewportAndScissor(const SavedViewportAndScissor&) = delete;
    SavedViewportAndScissor& operator=(const SavedViewportAndScissor&) = delete;

private:
    GfxDeviceGLES& m_Device;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled;
};
} // namespace

void MakeBlitShaderSources(GLContextLevel level, BlitAlphaModeGLES alphaMode, bool linearToSRGB,
                           core::string& vertex, core::string& fragment)
{
    const char* version = IsContextLevelDesktop(level) ? "#version 150"
                          : level == kContextLevelES20 ? ""
                                                       : "#version 300 es";
    const char* defines = level == kContextLevelES20 ? kDefinesLevel1 : kDefines;
    const bool keepAlpha = alphaMode == kBlitAlphaKeep;
    // Only rgb goes through the conversion; a kept alpha passes unchanged, as it is not a colour
    // value.
    const char* color =
        linearToSRGB ? (keepAlpha ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)")
                     : (keepAlpha ? "c" : "vec4(c.rgb, 1.0)");
    vertex = Format(kVertexFormat, version, defines);
    fragment = Format(kFragmentFormat, version, defines, linearToSRGB ? kLinearToSRGB : "", color);
}

bool InitBlitProgram(GfxDeviceGLES& device, BlitProgramGLES& blit, BlitAlphaModeGLES alphaMode,
                     bool linearToSRGB)
{
    // The program name doubles as the "already built" mark.
    if (blit.program != 0)
        return true;
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    core::string vertexSource;
    core::string fragmentSource;
    MakeBlitShaderSources(device.GetContextLevel(), alphaMode, linearToSRGB, vertexSource, fragmentSource);
    uint32_t vertexShader = CreateShader(layer, 0, vertexSource.c_str());
    uint32_t fragmentShader = CreateShader(layer, 4, fragmentSource.c_str());
    blit.program = CreateProgramWithShaders(layer, vertexShader, 0, 0, 0, fragmentShader);
    // An attribute binding takes effect at the next link, so it must precede LinkProgram. DrawBlit
    // feeds the vertices to this same location 0.
    gl.glBindAttribLocation(blit.program, 0, "vertex");
    LinkProgram(layer, blit.program);
    // The linked program keeps its own executable, so the shader objects are no longer needed.
    DeleteShader(layer, vertexShader);
    DeleteShader(layer, fragmentShader);
    // Uniform locations are assigned by linking and can only be queried after it.
    blit.textureLocation = gl.glGetUniformLocation(blit.program, "tex");
    blit.uvOffsetAndScaleLocation = gl.glGetUniformLocation(blit.program, "uvOffsetAndScale");

    if (blit.program != 0)
    {
        blit.vertexBuffer =
            CreateBufferObject(layer, kBufferSlotArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
        blit.indexBuffer =
            CreateBufferObject(layer, kBufferSlotElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    }

    GfxDepthState depth = {};
    blit.depthState = device.CreateDepthState(depth);
    GfxStencilState stencil = {};
    stencil.readMask = 0xFF;
    stencil.writeMask = 0xFF;
    stencil.front.func = 8;
    stencil.back.func = 8;
    blit.stencilState = device.CreateStencilState(stencil);
    GfxBlendState blend = {};
    for (GfxRenderTargetBlendState& target : blend.renderTarget)
    {
        target.writeMask = 15;
        // Source times one plus destination times zero: the blit replaces what the target held
        // instead of mixing with it.
        target.srcBlend = kBlendOne;
        target.dstBlend = kBlendZero;
        target.srcBlendAlpha = kBlendOne;
        target.dstBlendAlpha = kBlendZero;
    }
    blit.blendState = device.CreateBlendState(blend);
    GfxRasterState raster = {};
    blit.rasterState = device.CreateRasterState(raster);
    return blit.program != 0;
}

void ReleaseBlitProgram(CallLayerGLES& layer, BlitProgramGLES& blit)
{
    if (blit.program != 0)
        DeleteProgram(layer, blit.program);
    if (blit.vertexBuffer != 0)
        DeleteBufferObject(layer, blit.vertexBuffer);
    if (blit.indexBuffer != 0)
        DeleteBufferObject(layer, blit.indexBuffer);
    // Back to the defaults, so a second release deletes nothing and the next InitBlitProgram
    // builds anew, possibly with other modes.
    blit = BlitProgramGLES();
}

void DrawBlit(BlitProgramGLES& blit, GfxDeviceGLES& device, TextureID texture,
              const float uvOffsetAndScale[4])
{
    CallLayerGLES& layer = device.GetCallLayer();
    DeviceStateGLES& state = device.GetDeviceState();
    // The program has to be current before the glUniform calls below, since they write to
    // whichever program is in use.
    SetProgramState(state, layer, blit.program, false, 0, 0);
    layer.EnableVertexAttribute(0, blit.vertexBuffer, 0, 4, 0, nullptr);
    layer.BindElementArrayBuffer(blit.indexBuffer);

    uint32_t name = 0;
    uint32_t target = GL_TEXTURE_2D;
    if (const TextureRecordGLES* record = FindTextureRecord(texture))
    {
        name = record->name;
        target = record->target;
    }
    SetTextureState(state, layer, name, target, 0, 0xFFFFFFFFu);
    // The sampler reads from texture unit 0, the unit the texture was just set on.
    layer.GL().glUniform1i(blit.textureLocation, 0);
    layer.GL().glUniform4fv(blit.uvOffsetAndScaleLocation, 1, uvOffsetAndScale);

    device.SetBlendState(blit.blendState);
    device.SetDepthState(blit.depthState);
    device.SetStencilState(blit.stencilState, 0);
    device.SetRasterState(blit.rasterState);
    layer.DrawIndexed(0, 0, 3, 0, 1);
    // Unbinds the blit's index buffer after the draw. The program, texture and render states set
    // above are not put back here.
    layer.BindElementArrayBuffer(0);
}

void DrawBlitFull(BlitProgramGLES& blit, GfxDeviceGLES& device, TextureID texture)
{
    // Offset 0 and scale 1 leave the vertex coordinates as they are, which shows the whole
    // texture.
    const float full[4] = {0, 0, 1, 1};
    DrawBlit(blit, device, texture, full);
}

void DrawBlitRegion(BlitProgramGLES& blit, GfxDeviceGLES& device, int sourceWidth, int sourceHeight,
                    TextureID texture, const RectInt& source, const RectInt& destination)
{
    // Both source sizes must be non-zero. A source with x = 64 and width = 128 in a texture 256
    // wide gives offset 0.25 and scale 0.5, so u runs from 0.25 to 0.75.
    const float invWidth = 1.0f / static_cast<float>(sourceWidth);
    const float invHeight = 1.0f / static_cast<float>(sourceHeight);
    const float uv[4] = {static_cast<float>(source.x) * invWidth, static_cast<float>(source.y) * invHeight,
                         static_cast<float>(source.width) * invWidth,
                         static_cast<float>(source.height) * invHeight};
    SavedViewportAndScissor saved(device);
    // The triangle covers whatever the viewport is, so setting the viewport to the destination is
    // what places and scales the image.
    device.SetViewport(destination);
    device.DisableScissor();
    DrawBlit(blit, device, texture, uv);
}
