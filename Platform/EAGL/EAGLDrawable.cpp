/*
 * Gives a context's bound renderbuffer its storage and, at each present, hands its pixels to the
 * frame sink, the renderbuffer itself to a presenter, or both. Storage has to come first: it
 * records a framebuffer per context and renderbuffer, and a present without one returns false.
 * Records are copied out of a shared map under a mutex, so no GL call runs with the lock held.
 * Reads and fills go through a scoped binding that gives the caller's GL state back.
 */
#include "Platform/EAGL/EAGLDrawable.h"

#include "Platform/EAGL/EAGLFrameSink.h"

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
// The few GL calls the stand-in makes itself, looked up once.
struct DrawableGL
{
    PFNGLGETINTEGERVPROC getIntegerv;
    PFNGLGETBOOLEANVPROC getBooleanv;
    PFNGLISENABLEDPROC isEnabled;
    PFNGLENABLEPROC enable;
    PFNGLDISABLEPROC disable;
    PFNGLCOLORMASKPROC colorMask;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC getRenderbufferParameteriv;
    PFNGLREADPIXELSPROC readPixels;
    PFNGLCLEARBUFFERFVPROC clearBufferfv;
    PFNGLPIXELSTOREIPROC pixelStorei;
    PFNGLREADBUFFERPROC readBuffer;
};

// T is deduced from the slot, so the cast always yields the pointer type the table's field was
// declared with.
template <typename T>
void Load(T& slot, const char* name)
{
    slot = reinterpret_cast<T>(EAGLGetProcAddress(name));
}

const DrawableGL& GL()
{
    // Filled on the first call, which C++ makes thread-safe for a local static. The callers here
    // get this far only after IsCurrent has succeeded.
    static const DrawableGL gl = []
    {
        DrawableGL t;
        Load(t.getIntegerv, "glGetIntegerv");
        Load(t.getBooleanv, "glGetBooleanv");
        Load(t.isEnabled, "glIsEnabled");
        Load(t.enable, "glEnable");
        Load(t.disable, "glDisable");
        Load(t.colorMask, "glColorMask");
        Load(t.genFramebuffers, "glGenFramebuffers");
        Load(t.deleteFramebuffers, "glDeleteFramebuffers");
        Load(t.bindFramebuffer, "glBindFramebuffer");
        Load(t.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        Load(t.renderbufferStorage, "glRenderbufferStorage");
        Load(t.getRenderbufferParameteriv, "glGetRenderbufferParameteriv");
        Load(t.readPixels, "glReadPixels");
        Load(t.clearBufferfv, "glClearBufferfv");
        Load(t.pixelStorei, "glPixelStorei");
        Load(t.readBuffer, "glReadBuffer");
        return t;
    }();
    return gl;
}

// A drawable's own framebuffer bound for the scope, with every state the stand-in touches given back
// afterwards.
class PrivateFramebuffer
{
public:
    // The bindings are read before the last line, because binding to GL_FRAMEBUFFER replaces the
    // draw and the read binding together.
    explicit PrivateFramebuffer(GLuint framebuffer) : m_GL(GL())
    {
        m_GL.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_Draw);
        m_GL.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_Read);
        m_GL.getIntegerv(GL_PACK_ALIGNMENT, &m_PackAlignment);
        m_Scissor = m_GL.isEnabled(GL_SCISSOR_TEST);
        m_GL.getBooleanv(GL_COLOR_WRITEMASK, m_ColorMask);
        m_GL.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~PrivateFramebuffer()
    {
        // Restored one by one, since the caller may have had different framebuffers bound for
        // drawing and reading.
        m_GL.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_Draw));
        m_GL.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_Read));
        if (m_PackAlignment != 4)
            m_GL.pixelStorei(GL_PACK_ALIGNMENT, m_PackAlignment);
        // Scissoring is only ever switched off in this scope, so a test that was off at the start
        // needs nothing.
        if (m_Scissor)
            m_GL.enable(GL_SCISSOR_TEST);
        m_GL.colorMask(m_ColorMask[0], m_ColorMask[1], m_ColorMask[2], m_ColorMask[3]);
    }
    PrivateFramebuffer(const PrivateFramebuffer&) = delete;
    PrivateFramebuffer& operator=(const PrivateFramebuffer&) = delete;

    // Clears obey the scissor and the colour mask, so both are opened first or part of the
    // drawable would keep old pixels. The bytes become floats (255 gives 1.0, 0 gives 0.0), and
    // glClearBufferfv leaves the context's clear colour alone, which is why that is not saved.
    void FillWithMarker()
    {
        const GLfloat marker[4] = {kEAGLMarkerColor[0] / 255.0f, kEAGLMarkerColor[1] / 255.0f,
                                   kEAGLMarkerColor[2] / 255.0f, kEAGLMarkerColor[3] / 255.0f};
        m_GL.disable(GL_SCISSOR_TEST);
        m_GL.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_GL.clearBufferfv(GL_COLOR, 0, marker);
    }

    // RGBA rows are a multiple of 4 bytes, so alignment 4 adds no padding. With alignment 8, a row
    // 3 pixels wide would take 16 bytes instead of 12 and overrun a buffer of width * height * 4.
    void Read(int width, int height, uint8_t* rgba)
    {
        if (m_PackAlignment != 4)
            m_GL.pixelStorei(GL_PACK_ALIGNMENT, 4);
        m_GL.readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

private:
    const DrawableGL& m_GL;
    GLint m_Draw = 0;
    GLint m_Read = 0;
    GLint m_PackAlignment = 4;
    GLboolean m_Scissor = GL_FALSE;
    GLboolean m_ColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

// What a context's drawable renderbuffer has beside its storage: whether it keeps its contents over a
// present, and the framebuffer the stand-in reads and fills it through (framebuffers are not shared
// between contexts).
struct DrawableRecord
{
    // Copied from the layer when storage is given; a later change to the layer counts only after
    // the next storage call.
    bool retained = false;
    // 0 until storage with a non-zero size has been given; a present refuses such a drawable.
    GLuint framebuffer = 0;
};
std::mutex s_DrawablesMutex;
std::unordered_map<uint64_t, DrawableRecord> s_Drawables;

// Renderbuffer names are unique only within a context's own namespace, so the context is part of
// the key. Names below 2^20 stay clear of its bits: context 0x1000 with renderbuffer 5 gives
// 0x100000005.
uint64_t DrawableKey(EAGLNativeContext context, GLint renderbuffer)
{
    return (reinterpret_cast<uintptr_t>(context) << 20) ^ static_cast<uint64_t>(renderbuffer);
}

// Returns a copy; an unknown drawable comes back as the default record, with framebuffer 0.
DrawableRecord FindDrawable(EAGLNativeContext context, GLint renderbuffer)
{
    std::lock_guard<std::mutex> lock(s_DrawablesMutex);
    const auto found = s_Drawables.find(DrawableKey(context, renderbuffer));
    return found != s_Drawables.end() ? found->second : DrawableRecord();
}

EAGLPresenter s_Presenter = nullptr;
void* s_PresenterUser = nullptr;

// The null test matters when no context is current, as null would otherwise compare equal.
bool IsCurrent(EAGLNativeContext context)
{
    return context != nullptr && EAGLGetCurrentContext() == context;
}
} // namespace

void EAGLSetPresenter(EAGLPresenter presenter, void* user)
{
    s_Presenter = presenter;
    s_PresenterUser = user;
}

EAGLPresenter EAGLGetPresenter(void** user)
{
    if (user != nullptr)
        *user = s_PresenterUser;
    return s_Presenter;
}

// Rounds to the nearest pixel, halves away from zero: 333 points at scale 1.5 are 499.5, so 500
// pixels, where a plain cast would give 499.
int EAGLDrawableWidth(const EAGLLayer& layer)
{
    return static_cast<int>(std::lround(layer.width * layer.scale));
}

int EAGLDrawableHeight(const EAGLLayer& layer)
{
    return static_cast<int>(std::lround(layer.height * layer.scale));
}

bool EAGLRenderbufferStorageFromDrawable(EAGLNativeContext context, const EAGLLayer* layer)
{
    if (!IsCurrent(context))
        return false;
    const DrawableGL& gl = GL();
    GLint renderbuffer = 0;
    gl.getIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    if (renderbuffer == 0)
        return false;
    // A null layer gives a 0 x 0 size, which releases the renderbuffer's image.
    const int width = layer != nullptr ? EAGLDrawableWidth(*layer) : 0;
    const int height = layer != nullptr ? EAGLDrawableHeight(*layer) : 0;
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);

    DrawableRecord record = FindDrawable(context, renderbuffer);
    if (layer == nullptr)
    {
        // Framebuffer names belong to one context, so this relies on the IsCurrent check above.
        if (record.framebuffer != 0)
            gl.deleteFramebuffers(1, &record.framebuffer);
        std::lock_guard<std::mutex> lock(s_DrawablesMutex);
        s_Drawables.erase(DrawableKey(context, renderbuffer));
        return true;
    }
    record.retained = layer->retainedBacking;
    // Made once and kept when the drawable is resized, since the attachment follows the
    // renderbuffer's name. Zero sizes are skipped because an attachment without area leaves a
    // framebuffer incomplete. Only the draw binding is changed here, so only that one is saved.
    if (record.framebuffer == 0 && width > 0 && height > 0)
    {
        GLint draw = 0;
        gl.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        gl.genFramebuffers(1, &record.framebuffer);
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, record.framebuffer);
        gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   static_cast<GLuint>(renderbuffer));
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    }
    {
        std::lock_guard<std::mutex> lock(s_DrawablesMutex);
        s_Drawables[DrawableKey(context, renderbuffer)] = record;
    }
    if (record.framebuffer != 0)
    {
        PrivateFramebuffer framebuffer(record.framebuffer);
        framebuffer.FillWithMarker();
    }
    return true;
}

bool EAGLPresentRenderbuffer(EAGLNativeContext context)
{
    if (!IsCurrent(context))
        return false;
    const DrawableGL& gl = GL();
    GLint renderbuffer = 0;
    gl.getIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    if (renderbuffer == 0)
        return false;
    const DrawableRecord record = FindDrawable(context, renderbuffer);
    if (record.framebuffer == 0)
        return false;
    // The record holds no size, so GL is asked for the size of the current storage.
    GLint width = 0;
    GLint height = 0;
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    // A presenter overrides the sink's keep-every-frame setting. The value is reused after the
    // read to decide on the marker.
    const bool everyFrame = s_Presenter == nullptr && EAGLFrameSinkKeepsEveryFrame();
    if (everyFrame || EAGLFrameSinkWantsNextFrame())
    {
        // This scope ends before the presenter runs, so the presenter finds the caller's
        // framebuffer bindings. BeginFrame sizes the buffer before the pixels are written, and
        // EndFrame then counts the frame.
        PrivateFramebuffer framebuffer(record.framebuffer);
        framebuffer.Read(width, height, EAGLFrameSinkBeginFrame(width, height));
        EAGLFrameSinkEndFrame();
    }
    else
    {
        EAGLFrameSinkCountFrame(width, height);
    }
    if (s_Presenter != nullptr)
    {
        s_Presenter(s_PresenterUser, context, static_cast<unsigned>(renderbuffer), width, height);
        EAGLSetCurrentContext(context);
        // A screen's drawable holds nothing defined after a present: the marker is for the frame sink.
        return true;
    }
    // The sink has counted this present by now, so the question is about the following one. With
    // frame 5 wanted, present 4 is only counted, but it leaves the marker in place for frame 5.
    if (!record.retained && (everyFrame || EAGLFrameSinkWantsNextFrame()))
    {
        PrivateFramebuffer framebuffer(record.framebuffer);
        framebuffer.FillWithMarker();
    }
    return true;
}
