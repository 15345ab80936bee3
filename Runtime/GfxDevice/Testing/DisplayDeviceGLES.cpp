/*
 * Builds a GLES device that draws to an in-memory display, for tests. Creation makes a
 * renderbuffer over an EAGL layer, wraps it as the device's screen surfaces and keeps everything
 * in one static record, which the present hook and the release function then use. Only one display
 * can exist at a time, and it must be released while its device is still alive.
 */
#include "Runtime/GfxDevice/Testing/DisplayDeviceGLES.h"

#include "Platform/EAGL/EAGLDrawable.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

// One source for both stages: VERTEX or FRAGMENT has to be defined to select a half, and the
// #version line must stay first.
const char kTintedTexturePass[] = "#version 300 es\n"
                                  "#ifdef VERTEX\n"
                                  "in vec4 in_POSITION0;\n"
                                  "in vec2 in_TEXCOORD0;\n"
                                  "out vec2 v_UV;\n"
                                  "void main() { gl_Position = in_POSITION0; v_UV = in_TEXCOORD0; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform sampler2D _MainTex;\n"
                                  "uniform vec4 _Tint;\n"
                                  "in vec2 v_UV;\n"
                                  "out vec4 fragColor;\n"
                                  "void main() { fragColor = texture(_MainTex, v_UV) * _Tint; }\n"
                                  "#endif\n";

namespace
{
struct Display
{
    GfxDeviceGLES* device = nullptr;
    GLuint drawable = 0;
    EAGLLayer layer;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
};
Display s_Display;
// Edge length in pixels of the square display; kept outside the record so that a release does not
// reset it.
int s_DisplaySize = 64;

void PresentDrawable(const PlimoFrameStats&)
{
    typedef void(GL_APIENTRY * BindFunc)(GLenum, GLuint);
    // EAGL presents the renderbuffer that is bound, so the drawable is bound again in case drawing
    // left another one there.
    reinterpret_cast<BindFunc>(EAGLGetProcAddress("glBindRenderbuffer"))(GL_RENDERBUFFER, s_Display.drawable);
    EAGLPresentRenderbuffer(EAGLGetCurrentContext());
}
} // namespace

void SetDisplayDeviceSize(int size)
{
    // Read when a device is made; an existing display keeps its size.
    s_DisplaySize = size;
}

GfxDevice* MakeDisplayDeviceGLES(int)
{
    GfxDeviceGLES* device = PLIMO_NEW(GfxDeviceGLES, kMemGfxDevice)(kMemGfxDevice);
    // On failure the device is deleted before the static record is touched, so a later release
    // does not find a dangling pointer.
    if (!device->Init(kContextLevelES30))
    {
        PLIMO_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    CallLayerGLES& layer = device->GetCallLayer();
    s_Display.device = device;
    s_Display.layer.width = s_Display.layer.height = s_DisplaySize;
    layer.GL().glGenRenderbuffers(1, &s_Display.drawable);
    // The storage call below works on the bound renderbuffer, so the binding must come first.
    layer.GL().glBindRenderbuffer(GL_RENDERBUFFER, s_Display.drawable);
    EAGLRenderbufferStorageFromDrawable(EAGLGetCurrentContext(), &s_Display.layer);
    const ContextNameGLES framebuffer = layer.GenFramebuffer();
    layer.BindFramebuffer(kFramebufferDraw, framebuffer);
    layer.GL().glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         s_Display.drawable);
    const DisplaySurfaceDescGLES desc = {s_DisplaySize, s_DisplaySize, 1, 1, true};
    // Colour wraps the real drawable; depth is only a record with no renderbuffer given to it.
    s_Display.color =
        WrapDisplaySurface(*device, nullptr, true, kTexDim2D, 0, s_Display.drawable, GL_RGBA8, 0, desc);
    s_Display.depth = CreateDisplaySurfaceRecord(*device, false, desc);
    device->AttachDisplaySurfaces(s_Display.color, s_Display.depth, framebuffer.name);
    return device;
}

void InstallDisplayPresentHook()
{
    AppControllerGraphicsHooks hooks;
    // The other callback stays null, and installing this set replaces any hooks already there.
    hooks.callbackPresent = &PresentDrawable;
    SetAppControllerGraphicsHooks(hooks);
}

void RemoveDisplayPresentHook()
{
    SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
}

void ReleaseDisplayDeviceGLES()
{
    // Makes a second release, or one after a failed creation, do nothing.
    if (s_Display.device == nullptr)
        return;
    for (RenderSurfaceGLES* surface : {s_Display.color, s_Display.depth})
    {
        RenderSurfaceHandle handle(surface);
        s_Display.device->DestroyRenderSurface(handle);
    }
    // Goes after the surfaces, since the colour surface wraps this renderbuffer.
    s_Display.device->GetCallLayer().GL().glDeleteRenderbuffers(1, &s_Display.drawable);
    s_Display = Display();
}

void BindProgramWithValues(GfxDevice& device, const GpuProgram* program,
                           const GpuProgramParameters* parameters, const ShaderPropertySheet& material)
{
    // Six slots indexed by shader stage: the program sits in slot 1, and the remaining slots are
    // null through aggregate initialisation.
    const GpuProgram* programs[6] = {nullptr, program};
    const GpuProgramParameters* sets[6] = {nullptr, parameters};
    // A client device takes the property sheet itself; for other devices the values are laid out
    // here first.
    if (GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&device))
    {
        client->SetShaders(programs, sets, &material, nullptr);
        return;
    }
    dynamic_array<uint8_t> values(kMemTempAlloc);
    parameters->PrepareValues(GetBuiltinShaderValues(device), &material, nullptr, values, 0, nullptr,
                              nullptr);
    // The pointer is taken only after PrepareValues, because filling the array can move its
    // storage.
    const uint8_t* buffers[6] = {nullptr, values.data()};
    device.GetThreadableDevice()->SetShadersThreadable(programs, sets, buffers);
    // Cleared last, once the built-in values have been read and handed over.
    device.ClearMatrixChangeFlags();
}
