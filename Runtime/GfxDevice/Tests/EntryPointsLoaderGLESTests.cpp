/*
 * Checks which driver function LoadGLEntryPoints puts into each tested slot when a driver exports
 * only certain names. FakeExports gives a listed name an address of its own, so comparing pointers
 * tells which name filled a slot, and no GL function behind those addresses has to exist. RowCases
 * holds the situations as data; the first test loads every case twice, once normally and once with
 * extensions switched off, and CheckSlots compares the result. The second test exports every
 * slot's own name at context level none, to separate slots filled by plain lookup from those that
 * wait for an alternative.
 */
#include "Runtime/GfxDevice/Testing/FakeDriverGLES.h"
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/opengles/EntryPointsLoaderGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// A driver's exports: each listed name has an address of its own, never called; the fake driver's query
// functions stand for the three names the extension queries need.
class FakeExports
{
public:
    // Copies the driver's function table for the three query functions. A name listed twice still
    // has one address, because the map keeps one entry per key.
    FakeExports(const FakeDriverGLES& driver, const std::vector<std::string>& names)
        : m_Queries(driver.Table())
    {
        for (const std::string& name : names)
            m_Addresses[name] = 0;
    }

    // The resolver carries a pointer to this object, so the object must stay alive and in place
    // while the loader uses it.
    GLProcResolver Resolver() { return GLProcResolver{&Lookup, this}; }

    const void* Address(const std::string& name) const
    {
        const auto found = m_Addresses.find(name);
        // The address of the map's own char is the identity of the name. std::map does not move
        // its elements on later inserts, so the address stays the same for the life of the object.
        // An unlisted name gives null, which is how a driver without that export is played.
        return found == m_Addresses.end() ? nullptr : &found->second;
    }

private:
    // Static, so that it can be passed as a plain function pointer; the object comes back through
    // user.
    static void* Lookup(const char* name, void* user)
    {
        FakeExports* self = static_cast<FakeExports*>(user);
        // The three query names are tested before the map, so they resolve to the fake driver even
        // when a test lists them among its exports. Through them the loader can read the
        // extensions that the test has set.
        if (std::strcmp(name, "glGetString") == 0)
            return reinterpret_cast<void*>(self->m_Queries.glGetString);
        if (std::strcmp(name, "glGetStringi") == 0)
            return reinterpret_cast<void*>(self->m_Queries.glGetStringi);
        if (std::strcmp(name, "glGetIntegerv") == 0)
            return reinterpret_cast<void*>(self->m_Queries.glGetIntegerv);
        return const_cast<void*>(self->Address(name));
    }

    EntryPointsGLES m_Queries;
    std::map<std::string, char> m_Addresses;
};

// Lets the tables name slots as strings. The returned pointer is only compared, never called.
const void* SlotByName(const EntryPointsGLES& gl, const std::string& name)
{
// Expands to one if per entry, comparing the name with the slot's spelling and returning that
// member's value. Further macro arguments are swallowed by the ellipsis. The same macro is passed
// for all three parameters of the entry list, so slots are found whichever of the three an entry
// uses.
#define PLIMO_GLES_SLOT_LOOKUP(slot, ...)                                                                    \
    if (name == #slot)                                                                                       \
        return reinterpret_cast<const void*>(gl.slot);
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_SLOT_LOOKUP, PLIMO_GLES_SLOT_LOOKUP, PLIMO_GLES_SLOT_LOOKUP)
#undef PLIMO_GLES_SLOT_LOOKUP
    ADD_FAILURE() << "no slot " << name;
    // Null alone would look like an empty slot and match an expected "". The failure reported
    // above is what makes a misspelled slot name visible.
    return nullptr;
}

// One situation for the loader: a context level, what the driver advertises and exports, and the
// slots to look at afterwards. Slots that are absent from the maps are not checked.
struct RowCase
{
    // Used only in failure messages. Several cases may share a number, as the three for row 13 do
    // with different levels.
    int row;
    GLContextLevel level;
    // Advertised extensions and exported names are separate on purpose: a driver may export a
    // function without advertising its extension, or the other way round.
    std::vector<std::string> extensions;
    std::vector<std::string> exports;
    // Expected slot contents, by the exported name that should fill it ("" for empty), with the
    // extensions advertised and with "no-extensions" on the command line.
    std::map<std::string, std::string> expected;
    // Equal to the map above where the choice does not depend on an extension, and mostly empty
    // names where it does.
    std::map<std::string, std::string> expectedWithoutExtensions;
};

// Level alone can change the result. Row 13 exports both glTexBufferEXT and glTexBuffer three
// times: ES 3.1 takes the EXT function, GL 4.3 takes the plain one, and ES 3.0 leaves the slot
// empty. Row 28 shows a level acting as a gate: at ES 2.0 the multiview slot stays empty although
// the extension is advertised and the function exported. A slot's name therefore does not say
// which function it holds: in row 10 the KHR debug slots hold the plain desktop functions.
const std::vector<RowCase>& RowCases()
{
    // For extension rows the advertised name selects the function, not the mere presence of an
    // export. Row 16 exports both the EXT and NV forms of glDrawBuffers, but advertises only
    // GL_NV_draw_buffers, so the NV one is expected. In row 22, with both copy-image extensions
    // advertised, the OES branch is taken and finds no OES export, so the slot stays empty instead
    // of falling back to EXT. Row 20 differs: under its one extension glUnmapBuffer takes the OES
    // export and falls back to the EXT one when that is missing.
    static const std::vector<RowCase> cases = {
        {1,
         kContextLevelGL32,
         {"GL_ARB_draw_buffers_blend"},
         {"glBlendFuncSeparateiARB", "glBlendEquationiARB", "glBlendEquationSeparateiARB"},
         {{"glBlendFuncSeparatei", "glBlendFuncSeparateiARB"},
          {"glBlendEquationi", "glBlendEquationiARB"},
          {"glBlendEquationSeparatei", "glBlendEquationSeparateiARB"}},
         {{"glBlendFuncSeparatei", ""}, {"glBlendEquationi", ""}, {"glBlendEquationSeparatei", ""}}},
        // The core function is there too, but the EXT one replaces it.
        {2,
         kContextLevelES30,
         {},
         {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT"},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT"}},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT"}}},
        {3,
         kContextLevelES20,
         {},
         {"glFramebufferTexture2DMultisampleEXT"},
         {{"glFramebufferTexture2DMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"}},
         {{"glFramebufferTexture2DMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"}}},
        // An IMG-only driver ends with IMG.
        {4,
         kContextLevelES20,
         {},
         {"glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG"},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleIMG"},
          {"glFramebufferTexture2DMultisampleEXT", "glFramebufferTexture2DMultisampleIMG"}},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleIMG"},
          {"glFramebufferTexture2DMultisampleEXT", "glFramebufferTexture2DMultisampleIMG"}}},
        {6,
         kContextLevelES20,
         {},
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE"},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleAPPLE"},
          {"glResolveMultisampleFramebufferAPPLE", "glResolveMultisampleFramebufferAPPLE"}},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleAPPLE"},
          {"glResolveMultisampleFramebufferAPPLE", "glResolveMultisampleFramebufferAPPLE"}}},
        {8,
         kContextLevelES20,
         {},
         {"glRenderbufferStorageMultisampleNV"},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleNV"}},
         {{"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleNV"}}},
        // Debug entries: KHR names on ES levels, plain ones on desktop levels, neither at level 0.
        {9,
         kContextLevelES31AEP,
         {},
         {"glDebugMessageControlKHR", "glObjectLabelKHR", "glPopDebugGroupKHR", "glObjectLabel"},
         {{"glDebugMessageControlKHR", "glDebugMessageControlKHR"},
          {"glObjectLabelKHR", "glObjectLabelKHR"},
          {"glPopDebugGroupKHR", "glPopDebugGroupKHR"}},
         {{"glDebugMessageControlKHR", "glDebugMessageControlKHR"},
          {"glObjectLabelKHR", "glObjectLabelKHR"},
          {"glPopDebugGroupKHR", "glPopDebugGroupKHR"}}},
        {10,
         kContextLevelGL32,
         {},
         {"glDebugMessageCallbackKHR", "glDebugMessageCallback", "glGetObjectLabel", "glPushDebugGroup"},
         {{"glDebugMessageCallbackKHR", "glDebugMessageCallback"},
          {"glGetObjectLabelKHR", "glGetObjectLabel"},
          {"glPushDebugGroupKHR", "glPushDebugGroup"}},
         {{"glDebugMessageCallbackKHR", "glDebugMessageCallback"},
          {"glGetObjectLabelKHR", "glGetObjectLabel"},
          {"glPushDebugGroupKHR", "glPushDebugGroup"}}},
        {9,
         kContextLevelNone,
         {},
         {"glDebugMessageInsertKHR", "glDebugMessageInsert"},
         {{"glDebugMessageInsertKHR", ""}},
         {{"glDebugMessageInsertKHR", ""}}},
        {11,
         kContextLevelNone,
         {},
         {"glPushGroupMarkerEXT", "glPopGroupMarkerEXT", "glLabelObjectEXT", "glGetObjectLabelEXT"},
         {{"glPushGroupMarkerEXT", "glPushGroupMarkerEXT"},
          {"glPopGroupMarkerEXT", "glPopGroupMarkerEXT"},
          {"glLabelObjectEXT", "glLabelObjectEXT"},
          {"glGetObjectLabelEXT", "glGetObjectLabelEXT"}},
         {{"glPushGroupMarkerEXT", "glPushGroupMarkerEXT"},
          {"glPopGroupMarkerEXT", "glPopGroupMarkerEXT"},
          {"glLabelObjectEXT", "glLabelObjectEXT"},
          {"glGetObjectLabelEXT", "glGetObjectLabelEXT"}}},
        // Query entries: the core name wins where it exists; the NV result entry is the last resort.
        {12,
         kContextLevelES20,
         {},
         {"glGenQueries", "glGenQueriesEXT", "glBeginQueryEXT", "glGetQueryObjectui64vNV"},
         {{"glGenQueries", "glGenQueries"},
          {"glBeginQuery", "glBeginQueryEXT"},
          {"glGetQueryObjectui64v", "glGetQueryObjectui64vNV"}},
         {{"glGenQueries", "glGenQueries"},
          {"glBeginQuery", "glBeginQueryEXT"},
          {"glGetQueryObjectui64v", "glGetQueryObjectui64vNV"}}},
        {13,
         kContextLevelES31,
         {},
         {"glTexBufferEXT", "glTexBuffer"},
         {{"glTexBufferEXT", "glTexBufferEXT"}},
         {{"glTexBufferEXT", "glTexBufferEXT"}}},
        {13,
         kContextLevelGL43,
         {},
         {"glTexBufferEXT", "glTexBuffer"},
         {{"glTexBufferEXT", "glTexBuffer"}},
         {{"glTexBufferEXT", "glTexBuffer"}}},
        {13,
         kContextLevelES30,
         {},
         {"glTexBufferEXT", "glTexBuffer"},
         {{"glTexBufferEXT", ""}},
         {{"glTexBufferEXT", ""}}},
        {14,
         kContextLevelES20,
         {"GL_OES_texture_3D"},
         {"glTexImage3DOES", "glTexSubImage3DOES"},
         {{"glTexImage3D", "glTexImage3DOES"}, {"glTexSubImage3D", "glTexSubImage3DOES"}},
         {{"glTexImage3D", ""}, {"glTexSubImage3D", ""}}},
        {15,
         kContextLevelES20,
         {"GL_OES_vertex_array_object"},
         {"glBindVertexArrayOES", "glGenVertexArraysOES"},
         {{"glBindVertexArray", "glBindVertexArrayOES"}, {"glGenVertexArrays", "glGenVertexArraysOES"}},
         {{"glBindVertexArray", ""}, {"glGenVertexArrays", ""}}},
        {16,
         kContextLevelES20,
         {"GL_NV_draw_buffers"},
         {"glDrawBuffersEXT", "glDrawBuffersNV"},
         {{"glDrawBuffers", "glDrawBuffersNV"}},
         {{"glDrawBuffers", ""}}},
        {17,
         kContextLevelES20,
         {"GL_NV_read_buffer"},
         {"glReadBufferNV"},
         {{"glReadBuffer", "glReadBufferNV"}},
         {{"glReadBuffer", ""}}},
        {18,
         kContextLevelES20,
         {"GL_NV_framebuffer_blit"},
         {"glBlitFramebufferNV"},
         {{"glBlitFramebuffer", "glBlitFramebufferNV"}},
         {{"glBlitFramebuffer", ""}}},
        {19,
         kContextLevelES20,
         {"GL_EXT_discard_framebuffer"},
         {"glDiscardFramebufferEXT"},
         {{"glInvalidateFramebuffer", "glDiscardFramebufferEXT"}},
         {{"glInvalidateFramebuffer", ""}}},
        {20,
         kContextLevelES20,
         {"GL_EXT_map_buffer_range"},
         {"glMapBufferRangeEXT", "glFlushMappedBufferRangeEXT", "glUnmapBufferOES", "glUnmapBufferEXT"},
         {{"glMapBufferRange", "glMapBufferRangeEXT"},
          {"glFlushMappedBufferRange", "glFlushMappedBufferRangeEXT"},
          {"glUnmapBuffer", "glUnmapBufferOES"}},
         {{"glMapBufferRange", ""}, {"glUnmapBuffer", ""}}},
        {20,
         kContextLevelES20,
         {"GL_EXT_map_buffer_range"},
         {"glUnmapBufferEXT"},
         {{"glUnmapBuffer", "glUnmapBufferEXT"}},
         {{"glUnmapBuffer", ""}}},
        {21,
         kContextLevelES20,
         {"GL_OES_get_program_binary"},
         {"glGetProgramBinaryOES", "glProgramBinaryOES"},
         {{"glGetProgramBinary", "glGetProgramBinaryOES"}, {"glProgramBinary", "glProgramBinaryOES"}},
         {{"glGetProgramBinary", ""}, {"glProgramBinary", ""}}},
        // The EXT extension is asked only when the OES one is absent, even if only its entry exists.
        {22,
         kContextLevelES30,
         {"GL_OES_copy_image", "GL_EXT_copy_image"},
         {"glCopyImageSubDataEXT"},
         {{"glCopyImageSubData", ""}},
         {{"glCopyImageSubData", ""}}},
        {22,
         kContextLevelES30,
         {"GL_EXT_copy_image"},
         {"glCopyImageSubDataOES", "glCopyImageSubDataEXT"},
         {{"glCopyImageSubData", "glCopyImageSubDataEXT"}},
         {{"glCopyImageSubData", ""}}},
        {23,
         kContextLevelES31,
         {"GL_EXT_tessellation_shader"},
         {"glPatchParameteriEXT"},
         {{"glPatchParameteri", "glPatchParameteriEXT"}},
         {{"glPatchParameteri", ""}}},
        {24,
         kContextLevelES30,
         {"GL_OES_draw_elements_base_vertex"},
         {"glDrawElementsBaseVertexOES", "glDrawElementsInstancedBaseVertexOES",
          "glDrawElementsBaseVertexEXT"},
         {{"glDrawElementsBaseVertex", "glDrawElementsBaseVertexOES"},
          {"glDrawElementsInstancedBaseVertex", "glDrawElementsInstancedBaseVertexOES"}},
         {{"glDrawElementsBaseVertex", ""}, {"glDrawElementsInstancedBaseVertex", ""}}},
        {25,
         kContextLevelGL45,
         {"GL_EXT_sparse_texture"},
         {"glTexPageCommitmentEXT"},
         {{"glTexPageCommitmentARB", "glTexPageCommitmentEXT"}},
         {{"glTexPageCommitmentARB", ""}}},
        {26,
         kContextLevelES20,
         {"GL_EXT_texture_storage"},
         {"glTexStorage2DEXT", "glTexStorage3DEXT"},
         {{"glTexStorage2D", "glTexStorage2DEXT"}, {"glTexStorage3D", "glTexStorage3DEXT"}},
         {{"glTexStorage2D", ""}, {"glTexStorage3D", ""}}},
        {27,
         kContextLevelES30,
         {"GL_NV_blend_equation_advanced"},
         {"glBlendBarrierKHR", "glBlendBarrierNV"},
         {{"glBlendBarrierKHR", "glBlendBarrierNV"}},
         {{"glBlendBarrierKHR", ""}}},
        {28,
         kContextLevelES30,
         {"GL_OVR_multiview", "GL_OVR_multiview_multisampled_render_to_texture"},
         {"glFramebufferTextureMultiviewOVR", "glFramebufferTextureMultisampleMultiviewOVR"},
         {{"glFramebufferTextureMultiviewOVR", "glFramebufferTextureMultiviewOVR"},
          {"glFramebufferTextureMultisampleMultiviewOVR", "glFramebufferTextureMultisampleMultiviewOVR"}},
         {{"glFramebufferTextureMultiviewOVR", ""}, {"glFramebufferTextureMultisampleMultiviewOVR", ""}}},
        {28,
         kContextLevelES20,
         {"GL_OVR_multiview"},
         {"glFramebufferTextureMultiviewOVR"},
         {{"glFramebufferTextureMultiviewOVR", ""}},
         {{"glFramebufferTextureMultiviewOVR", ""}}},
        {29,
         kContextLevelGL45,
         {"GL_ARB_direct_state_access"},
         {"glGetTextureParameteriv"},
         {{"glGetTextureParameteriv", "glGetTextureParameteriv"}},
         {{"glGetTextureParameteriv", "glGetTextureParameteriv"}}},
    };
    // The list is a function-local static, built on the first call, so the reference stays good
    // for the loops that walk it.
    return cases;
}

// Compares only the listed slots. The case and mode serve the failure message, which must tell
// apart two loads of the same row.
void CheckSlots(const EntryPointsGLES& gl, const FakeExports& exports,
                const std::map<std::string, std::string>& expected, const RowCase& c, const char* mode)
{
    for (const auto& [slot, name] : expected)
    {
        // An empty name asks for a null slot. Any other name must also be among the case's
        // exports, because Address returns null for an unlisted one and the check would then ask
        // for an empty slot.
        const void* want = name.empty() ? nullptr : exports.Address(name);
        // EXPECT rather than ASSERT, so one wrong slot does not hide the others in the same row.
        EXPECT_EQ(SlotByName(gl, slot), want)
            << "row " << c.row << " level " << c.level << " " << mode << ": " << slot << " should hold "
            << (name.empty() ? "nothing" : name);
    }
}
} // namespace

TEST(LoadGLEntryPoints, AlternativeRowsWithAndWithoutExtensions)
{
    for (const RowCase& c : RowCases())
    {
        FakeDriverGLES driver;
        // Set before the loads below, since the loader reads the extensions through the driver's
        // query functions.
        driver.extensions = c.extensions;
        FakeExports exports(driver, c.exports);
        {
            // Each load gets a table of its own, so a slot filled with extensions on cannot carry
            // over into the load with them off.
            EntryPointsGLES gl;
            LoadGLEntryPoints(gl, c.level, exports.Resolver());
            CheckSlots(gl, exports, c.expected, c, "with extensions");
        }
        {
            // The driver still advertises the same extensions here; only the switch differs. It
            // has to be in place before the load, and its block ends before the next case, whose
            // first load needs extensions again.
            ScopedCommandLine line({"-no-extensions"});
            EntryPointsGLES gl;
            LoadGLEntryPoints(gl, c.level, exports.Resolver());
            // Row 1 shows the difference: glBlendFuncSeparatei held the ARB function in the first
            // load and must be null here, though the driver still exports it.
            CheckSlots(gl, exports, c.expectedWithoutExtensions, c, "no-extensions");
        }
    }
}

// Every core name is looked up and kept as answered; extension-named slots and the compressed 3-D slot
// are left to the alternatives.
TEST(LoadGLEntryPoints, FirstPassTakesEveryCoreNameAndNothingElse)
{
    FakeDriverGLES driver;
    std::vector<std::string> names;
// Collects the spelling of each slot, so the driver exports a function under every slot's own
// name.
#define PLIMO_GLES_NAME(slot, ...) names.push_back(#slot);
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_NAME, PLIMO_GLES_NAME, PLIMO_GLES_NAME)
#undef PLIMO_GLES_NAME
    FakeExports exports(driver, names);
    EntryPointsGLES gl;
    // Level none keeps the rows that need a certain level out of the result.
    LoadGLEntryPoints(gl, kContextLevelNone, exports.Resolver());
    EXPECT_EQ(SlotByName(gl, "glClear"), exports.Address("glClear"));
    // This name also has a row among the alternatives, tied to direct state access, yet the plain
    // lookup already fills it. That is why row 29 expects the same function with extensions off.
    EXPECT_EQ(SlotByName(gl, "glGetTextureParameteriv"), exports.Address("glGetTextureParameteriv"));
    // The driver does export these names, so null means the loader left the slot alone, not that
    // the lookup failed.
    EXPECT_EQ(SlotByName(gl, "glTexPageCommitmentARB"), nullptr);
    EXPECT_EQ(SlotByName(gl, "glBlendBarrierKHR"), nullptr);
    EXPECT_EQ(SlotByName(gl, "glTexBufferEXT"), nullptr);
    // Spelled like a core function, without a suffix, but still expected to stay empty after the
    // plain lookup.
    EXPECT_EQ(SlotByName(gl, "glCompressedTexImage3D"), nullptr);
    // Always-rows keep what the driver exports under the slot's own name.
    EXPECT_EQ(SlotByName(gl, "glLabelObjectEXT"), exports.Address("glLabelObjectEXT"));
}
