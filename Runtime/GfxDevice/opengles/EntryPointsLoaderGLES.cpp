/*
 * Fills a table of GL function pointers in two passes over one shared lookup helper. The first
 * pass writes the slots of the core list, overwriting what they held, null answers included. The
 * second goes through extension and vendor spellings, mostly filling slots that are still null, so
 * the order of its lines is the order of preference. The passes can't be swapped: the extension
 * queries of the second call GL through the table's own slots, which the first has to load.
 */
#include "Runtime/GfxDevice/opengles/EntryPointsLoaderGLES.h"

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

namespace
{
// Binds the table to one way of resolving names, so the passes state just slot, name and policy:
// overwrite (Core), overwrite when found (Replace) or fill when empty (Fill).
class EntryPointLoader
{
public:
    // Both arguments are kept by reference, so they must outlive the loader. LoadGLEntryPoints
    // meets this by making the loader a local; even a defaulted resolver lives until that call has
    // returned.
    EntryPointLoader(EntryPointsGLES& gl, const GLProcResolver& resolver) : m_GL(gl), m_Resolver(resolver) {}

    void* Find(const char* name, bool core) const
    {
        // A caller's lookup takes over completely: its null answer is final, the platform
        // functions are not tried after it, and the core flag has no effect.
        if (m_Resolver.lookup != nullptr)
            return m_Resolver.lookup(name, m_Resolver.user);
        // The flag picks the platform lookup: Core passes true, while Replace and Fill pass false,
        // even for unsuffixed names such as glObjectLabel.
        return core ? GetGLCoreProcAddress(name) : GetGLProcAddress(name);
    }

    // First pass: the slot gets whatever the lookup answers, null included.
    template <typename Function>
    void Core(Function& slot, const char* name) const
    {
        // Writing null matters when a table is loaded again: a pointer from an earlier load can't
        // survive here, and the empty slot lets a later Fill act.
        slot = reinterpret_cast<Function>(Find(name, true));
    }

    // An alternative that replaces the slot whenever the name exists.
    template <typename Function>
    bool Replace(Function& slot, const char* name) const
    {
        void* function = Find(name, false);
        // Null leaves the slot alone, so trying a name the driver lacks can't lose a function
        // found earlier.
        if (function != nullptr)
            slot = reinterpret_cast<Function>(function);
        return function != nullptr;
    }

    // An alternative tried only while the slot is still empty.
    template <typename Function>
    void Fill(Function& slot, const char* name) const
    {
        // The first name that resolves wins and later names for the same slot are not even looked
        // up. A slot that already holds a pointer before loading therefore keeps it, unless Core
        // or Replace writes it.
        if (slot == nullptr)
            Replace(slot, name);
    }

    // This form asks at the level in the global capabilities, not at the level given to
    // LoadGLEntryPoints, so those capabilities must hold the right level before loading starts.
    bool Has(const char* extension) const { return QueryExtension(m_GL, extension); }

private:
    EntryPointsGLES& m_GL;
    const GLProcResolver& m_Resolver;
};

// Expands the entry point list with a loading macro for its first kind of entry and an empty one
// for the other two. Skipped entries keep their value, and the slot's own name doubles as the GL
// name looked up.
void LoadCoreNames(EntryPointsGLES& gl, const EntryPointLoader& load)
{
#define PLIMO_GLES_LOAD_CORE(name, ...) load.Core(gl.name, #name);
#define PLIMO_GLES_SKIP(name, ...)
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_LOAD_CORE, PLIMO_GLES_SKIP, PLIMO_GLES_SKIP)
#undef PLIMO_GLES_LOAD_CORE
#undef PLIMO_GLES_SKIP
}

// Nearly everything here is a Fill, so moving a line changes which driver function wins when
// several are exported. Some groups depend on an advertised extension, some on the level, and
// others just on whether the name resolves.
void LoadAlternatives(EntryPointsGLES& gl, const EntryPointLoader& load, GLContextLevel level)
{
    if (load.Has("GL_ARB_draw_buffers_blend"))
    {
        load.Fill(gl.glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        load.Fill(gl.glBlendEquationi, "glBlendEquationiARB");
        load.Fill(gl.glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }

    // Multisampling: what the driver exports, the EXT entry winning over the core one.
    load.Replace(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    load.Fill(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleEXT");
    // The vendor names are fallbacks in the order IMG, APPLE, NV. For example, a driver with
    // neither the core nor the EXT name that exports APPLE and NV gets APPLE, and the NV line then
    // finds the slot taken.
    load.Fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    load.Fill(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleIMG");
    load.Fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    load.Fill(gl.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    load.Fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    // The same slots serve both API families because KHR_debug suffixes its functions with KHR on
    // ES and leaves them bare on desktop GL. A level in neither family gets no debug names from
    // this block.
    if (IsContextLevelES(level))
    {
        load.Fill(gl.glDebugMessageControlKHR, "glDebugMessageControlKHR");
        load.Fill(gl.glDebugMessageCallbackKHR, "glDebugMessageCallbackKHR");
        load.Fill(gl.glDebugMessageInsertKHR, "glDebugMessageInsertKHR");
        load.Fill(gl.glObjectLabelKHR, "glObjectLabelKHR");
        load.Fill(gl.glGetObjectLabelKHR, "glGetObjectLabelKHR");
        load.Fill(gl.glPushDebugGroupKHR, "glPushDebugGroupKHR");
        load.Fill(gl.glPopDebugGroupKHR, "glPopDebugGroupKHR");
    }
    else if (IsContextLevelDesktop(level))
    {
        load.Fill(gl.glDebugMessageControlKHR, "glDebugMessageControl");
        load.Fill(gl.glDebugMessageCallbackKHR, "glDebugMessageCallback");
        load.Fill(gl.glDebugMessageInsertKHR, "glDebugMessageInsert");
        load.Fill(gl.glObjectLabelKHR, "glObjectLabel");
        load.Fill(gl.glGetObjectLabelKHR, "glGetObjectLabel");
        load.Fill(gl.glPushDebugGroupKHR, "glPushDebugGroup");
        load.Fill(gl.glPopDebugGroupKHR, "glPopDebugGroup");
    }

    // These markers and the queries below need no advertised extension; a name that resolves is
    // enough.
    load.Fill(gl.glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    load.Fill(gl.glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    load.Fill(gl.glLabelObjectEXT, "glLabelObjectEXT");
    load.Fill(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT");

    load.Fill(gl.glGenQueries, "glGenQueriesEXT");
    load.Fill(gl.glDeleteQueries, "glDeleteQueriesEXT");
    load.Fill(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    load.Fill(gl.glBeginQuery, "glBeginQueryEXT");
    load.Fill(gl.glEndQuery, "glEndQueryEXT");
    // Comes after the EXT spelling of the same slot, so the NV name is used when both the core and
    // EXT lookups gave null.
    load.Fill(gl.glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    // The slot carries the EXT name, but on the desktop range it holds the unsuffixed function. At
    // levels outside both conditions this step leaves it untouched.
    if (level == kContextLevelES31 || level == kContextLevelES31AEP)
        load.Fill(gl.glTexBufferEXT, "glTexBufferEXT");
    else if (IsContextLevelInRange(level, kContextLevelGL43, kContextLevelGL45))
        load.Fill(gl.glTexBufferEXT, "glTexBuffer");

    if (load.Has("GL_OES_texture_3D"))
    {
        load.Fill(gl.glTexImage3D, "glTexImage3DOES");
        load.Fill(gl.glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (load.Has("GL_OES_vertex_array_object"))
    {
        load.Fill(gl.glBindVertexArray, "glBindVertexArrayOES");
        load.Fill(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES");
        load.Fill(gl.glGenVertexArrays, "glGenVertexArraysOES");
    }
    // In this and the later either-or pairs the advertised extension decides, not the lookup
    // result: when both are advertised the second name is not tried, even if the first resolves to
    // null.
    if (load.Has("GL_EXT_draw_buffers"))
        load.Fill(gl.glDrawBuffers, "glDrawBuffersEXT");
    else if (load.Has("GL_NV_draw_buffers"))
        load.Fill(gl.glDrawBuffers, "glDrawBuffersNV");
    if (load.Has("GL_NV_read_buffer"))
        load.Fill(gl.glReadBuffer, "glReadBufferNV");
    if (load.Has("GL_NV_framebuffer_blit"))
        load.Fill(gl.glBlitFramebuffer, "glBlitFramebufferNV");
    // Discarding takes the same arguments as invalidating: target, count, attachments.
    if (load.Has("GL_EXT_discard_framebuffer"))
        load.Fill(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (load.Has("GL_EXT_map_buffer_range"))
    {
        load.Fill(gl.glMapBufferRange, "glMapBufferRangeEXT");
        load.Fill(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // Two spellings for one slot: the EXT name is reached when the OES one is absent.
        load.Fill(gl.glUnmapBuffer, "glUnmapBufferOES");
        load.Fill(gl.glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (load.Has("GL_OES_get_program_binary"))
    {
        load.Fill(gl.glGetProgramBinary, "glGetProgramBinaryOES");
        load.Fill(gl.glProgramBinary, "glProgramBinaryOES");
    }
    if (load.Has("GL_OES_copy_image"))
        load.Fill(gl.glCopyImageSubData, "glCopyImageSubDataOES");
    else if (load.Has("GL_EXT_copy_image"))
        load.Fill(gl.glCopyImageSubData, "glCopyImageSubDataEXT");
    if (load.Has("GL_OES_tessellation_shader"))
        load.Fill(gl.glPatchParameteri, "glPatchParameteriOES");
    else if (load.Has("GL_EXT_tessellation_shader"))
        load.Fill(gl.glPatchParameteri, "glPatchParameteriEXT");
    // Both functions are taken from the same extension family, the OES one being preferred.
    if (load.Has("GL_OES_draw_elements_base_vertex"))
    {
        load.Fill(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        load.Fill(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (load.Has("GL_EXT_draw_elements_base_vertex"))
    {
        load.Fill(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        load.Fill(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (load.Has("GL_ARB_sparse_texture"))
        load.Fill(gl.glTexPageCommitmentARB, "glTexPageCommitmentARB");
    else if (load.Has("GL_EXT_sparse_texture"))
        load.Fill(gl.glTexPageCommitmentARB, "glTexPageCommitmentEXT");
    if (load.Has("GL_EXT_texture_storage"))
    {
        load.Fill(gl.glTexStorage2D, "glTexStorage2DEXT");
        load.Fill(gl.glTexStorage3D, "glTexStorage3DEXT");
    }
    if (load.Has("GL_KHR_blend_equation_advanced"))
        load.Fill(gl.glBlendBarrierKHR, "glBlendBarrierKHR");
    else if (load.Has("GL_NV_blend_equation_advanced"))
        load.Fill(gl.glBlendBarrierKHR, "glBlendBarrierNV");
    // The multisampled variant is nested because it is considered only where plain multiview is
    // advertised, and both need an ES3 level.
    if (IsContextLevelES3(level) && load.Has("GL_OVR_multiview"))
    {
        load.Fill(gl.glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (load.Has("GL_OVR_multiview_multisampled_render_to_texture"))
            load.Fill(gl.glFramebufferTextureMultisampleMultiviewOVR,
                      "glFramebufferTextureMultisampleMultiviewOVR");
    }
    if (load.Has("GL_ARB_direct_state_access"))
        load.Fill(gl.glGetTextureParameteriv, "glGetTextureParameteriv");
}
} // namespace

void LoadGLEntryPoints(EntryPointsGLES& gl, GLContextLevel level, const GLProcResolver& resolver)
{
    const EntryPointLoader load(gl, resolver);
    // Must come first: Has reads glGetString, glGetIntegerv and glGetStringi from this table, and
    // with those slots null every extension test answers false.
    LoadCoreNames(gl, load);
    LoadAlternatives(gl, load, level);
}
