/*
 * Works out what the current OpenGL ES or desktop GL context can do and records it in
 * GraphicsCaps. DetectCapsGLES builds a short-lived CapsDetector whose Run first settles the
 * context level, then reads the driver strings, then derives the feature fields, and last turns
 * those into a usage mask per graphics format. The steps share the level, the flags derived from
 * it and the caps object itself, so each one relies on what earlier steps stored. Most decisions
 * follow one pattern: a feature counts as present when the level guarantees it, or when an
 * extension offers it and the force-clamped argument is not given. The free functions at the end
 * take the same inputs as parameters and so can answer without a detector.
 */
#include "Runtime/GfxDevice/opengles/CapsGLES.h"

#include "Platform/Device/PlatformDevice.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#ifndef GL_MAX_TRANSFORM_FEEDBACK_BUFFERS
// Desktop GL defines this name but the OpenGL ES headers do not, so a fallback keeps the transform
// feedback query compiling against either.
#define GL_MAX_TRANSFORM_FEEDBACK_BUFFERS 0x8E70
#endif

namespace
{
const uint32_t kDefaultChannelsMask = 134;
const int kMinBufferSize = 64;
// Compared with a strict greater-than, so generation 18 is the first that counts as newer.
const int kNewerDeviceGeneration = 17;
// Index into vertexFormatDimensionMask of the one vertex format that OpenGL ES 2.0 may lack.
const int kHalfVertexFormat = 1;

// Format usage bits: sample, load/store, render.
const uint32_t kSample = 2;
const uint32_t kLoadStore = 4;
const uint32_t kRender = 8;

// Case-sensitive substring search. A null text counts as not containing anything, while part must
// not be null.
bool Contains(const char* text, const char* part)
{
    return text != nullptr && std::strstr(text, part) != nullptr;
}

// Turns a condition into a mask that can be ORed with others: the given bits when it holds,
// otherwise 0, which adds nothing.
uint32_t Bits(bool condition, uint32_t bits)
{
    return condition ? bits : 0u;
}

// Rounds physical memory up to a power of two and takes a quarter: 3000 MB becomes 4096 and yields
// 1024, while exactly 4096 also yields 1024. An unknown size, reported as 0 or less, yields 0.
float EstimateVideoMemoryMB()
{
    const int physical = GetPhysicalMemoryMB();
    if (physical <= 0)
        return 0.0f;
    int power = 1;
    while (power < physical)
        power <<= 1;
    return float(power / 4);
}

// Clears the bits as well as setting them. That matters because shaderCapsFlags starts from the
// level's table, and a failed detection has to remove a bit the table put there.
void SetFlag(uint32_t& flags, uint32_t bits, bool on)
{
    flags = on ? (flags | bits) : (flags & ~bits);
}

// A quarter of the memory rounded up to a power of two.
float GraphicsMemoryMB(int systemMemoryMB)
{
    if (systemMemoryMB <= 0)
        return 0.0f;
    // Unsigned, so the doubling can reach 2^31 and the loop ends even for the largest int. For
    // 6000 MB it stops at 8192 and the result is 2048; a power of two is kept as it is.
    unsigned rounded = 1;
    while (rounded < static_cast<unsigned>(systemMemoryMB))
        rounded <<= 1;
    return static_cast<float>(rounded / 4);
}

// Holds references only, so the entry points and the caps must outlive it. m_Gles refers to the
// gles part inside m_Caps, which means a write through either one is seen through both.
class CapsDetector
{
public:
    CapsDetector(const EntryPointsGLES& gl, GraphicsCaps& caps) : m_GL(gl), m_Caps(caps), m_Gles(caps.gles) {}

    void Run(GLContextLevel& level);

private:
    // Passes m_Level along with the name, so Run has to store the detected level before the first
    // extension check.
    bool Has(const char* name) const { return QueryExtension(m_GL, m_Level, name); }
    // Stops at the first extension found; an empty list gives false.
    bool HasAny(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
        {
            if (Has(name))
                return true;
        }
        return false;
    }
    // Gives 0 when the entry point is missing or when GL rejects the name, because a failed query
    // leaves the variable untouched. Callers therefore treat 0 as unsupported or clamp it. Only
    // names that return a single integer may be passed, since there is room for just one.
    GLint Get(GLenum name) const
    {
        GLint value = 0;
        if (m_GL.glGetIntegerv != nullptr)
            m_GL.glGetIntegerv(name, &value);
        return value;
    }
    // Both ends are included. The test relies on the order of the level enum, in which the ES
    // levels come before the desktop ones; a range such as ES30 to GL45 thus covers everything
    // above ES 2.0.
    bool Level(GLContextLevel first, GLContextLevel last) const
    {
        return m_Level >= first && m_Level <= last;
    }

    GLContextLevel DetectLevel(GLContextLevel requested);
    void ReadStrings();
    void ParseVersion(const char* version);
    void DetectVendor();
    void DetectFeatures();
    void DetectMSAA();
    void DetectRenderTargets();
    void DetectPrograms();
    void PrintDescription() const;
    void FillFormatUsage();

    const EntryPointsGLES& m_GL;
    GraphicsCaps& m_Caps;
    GraphicsCapsGLES& m_Gles;
    GLContextLevel m_Level = kContextLevelNone;
    // Set by the force-clamped argument. Checks that honour it ignore optional extensions and keep
    // only what the context level guarantees.
    bool m_Clamped = false;
    bool m_ES = false;
    bool m_ES3 = false;
    bool m_Desktop = false;
    // True only at level ES 2.0, where much that later levels have in core must be found through
    // extensions.
    bool m_L1 = false;
    // Set early in DetectFeatures and read again by FillFormatUsage for the load/store bits.
    bool m_Compute = false;
    const char* m_Vendor = "";
    const char* m_Renderer = "";
    const char* m_Version = "";
};

// Returns the lower of the requested level and what the context reports, so the result never
// exceeds the request. It also records the context version in the caps.
GLContextLevel CapsDetector::DetectLevel(GLContextLevel requested)
{
    // OpenGL ES 2.0 has no integer query for the major and minor version, so this request is
    // answered with 2.0 without asking the driver.
    if (requested == kContextLevelES20)
    {
        m_Gles.contextMajorVersion = 2;
        m_Gles.contextMinorVersion = 0;
        return kContextLevelES20;
    }
    const GLint major = Get(GL_MAJOR_VERSION);
    const GLint minor = Get(GL_MINOR_VERSION);
    m_Gles.contextMajorVersion = major;
    m_Gles.contextMinorVersion = minor;
    // The highest level stands for no restriction: if no branch below lowers it, the final min
    // returns the request unchanged. A request for ES31AEP on a 3.0 context gives ES30, while on a
    // 3.1 context no branch applies and ES31AEP stays. For desktop, a request for GL45 on a 4.3
    // context gives GL40 + 3 = GL43, which needs the GL4x levels to be consecutive, and a minor
    // version above 5 is capped at GL45.
    GLContextLevel detected = kContextLevelGL45;
    if (requested <= kContextLevelES31AEP)
    {
        if (major == 2)
            detected = kContextLevelES20;
        else if (major == 3 && minor == 0)
            detected = kContextLevelES30;
    }
    else if (major == 4)
        detected = std::min(kContextLevelGL40 + minor, static_cast<int32_t>(kContextLevelGL45));
    else if (major == 3)
        detected = minor <= 2 ? kContextLevelGL32 : kContextLevelGL33;
    return std::min(requested, detected);
}

// Must run before ParseVersion, which overwrites some of the defaults set here, and before
// DetectFeatures, which depends on m_Clamped and the renderer name.
void CapsDetector::ReadStrings()
{
    // Replaces a null driver string with an empty one, so that the parsing, searching and printing
    // later on can use the pointers without checking.
    auto text = [this](int index)
    {
        const char* s = GetGLString(m_GL, index);
        return s != nullptr ? s : "";
    };
    m_Vendor = text(kGLStringVendor);
    m_Renderer = text(kGLStringRenderer);
    m_Version = text(kGLStringVersion);
    m_Caps.vendorString = m_Vendor;
    m_Caps.rendererString = m_Renderer;
    m_Clamped = HasCommandLineArgument("force-clamped");
    m_Gles.forceClamped = m_Clamped;
    // These placeholders remain unless ParseVersion finds a driver part in the version string. The
    // version number likewise stays 0 when the string does not have the OpenGL ES form.
    m_Caps.driverVersionString = "n/a";
    m_Caps.driverInfoString = "n/a";
    m_Gles.glesVersionNumber = 0;
}

// "OpenGL ES <major>.<minor> <driver...>": up to four blank-separated tokens, the last keeping the rest.
void CapsDetector::ParseVersion(const char* version)
{
    // Tokens point into the version string and are not terminated, hence the separate lengths.
    // "OpenGL ES 3.1 build 7" splits into "OpenGL", "ES", "3.1" and "build 7"; the fourth token
    // takes the rest of the string, blanks included.
    const char* tokens[4] = {};
    size_t lengths[4] = {};
    int count = 0;
    const char* p = version;
    while (count < 4)
    {
        // Skipping blanks before the end check means that trailing blanks do not produce an empty
        // token.
        p += std::strspn(p, " ");
        if (*p == '\0')
            break;
        tokens[count] = p;
        lengths[count] = count == 3 ? std::strlen(p) : std::strcspn(p, " ");
        p += lengths[count];
        ++count;
    }
    // Compares lengths first, so a token that merely begins with the word does not match. An index
    // beyond the tokens found gives false.
    auto is = [&](int i, const char* word) {
        return i < count && lengths[i] == std::strlen(word) && std::strncmp(tokens[i], word, lengths[i]) == 0;
    };
    if (count >= 3 && is(0, "OpenGL") && is(1, "ES"))
    {
        // strtol stops at the dot, so "3.1" is stored as 3; only the major version is kept.
        m_Gles.glesVersionNumber = static_cast<int32_t>(std::strtol(tokens[2], nullptr, 10));
        if (count == 4)
            m_Caps.driverVersionString.assign(tokens[3], lengths[3]);
    }
    // Ensures that fixedVersionString begins with "OpenGL": a string that already has it as its
    // first word is copied unchanged, any other gets it as a prefix.
    if (is(0, "OpenGL"))
        m_Caps.fixedVersionString = version;
    else
    {
        m_Caps.fixedVersionString = "OpenGL ";
        m_Caps.fixedVersionString += version;
    }
}

void CapsDetector::DetectVendor()
{
    m_Gles.isPowerVR = Contains(m_Renderer, "PowerVR");
    m_Gles.isMali = Contains(m_Renderer, "Mali");
    m_Gles.isAdreno = Contains(m_Renderer, "Adreno");
    m_Gles.isTegra = Contains(m_Renderer, "Tegra");
    m_Gles.isIntel = Contains(m_Renderer, "Intel");
    m_Gles.isNVIDIA = Contains(m_Renderer, "NVIDIA");
    m_Gles.isAMD = Contains(m_Renderer, "AMD") || Contains(m_Renderer, "ATI");
    m_Gles.isVivante = Contains(m_Vendor, "Vivante");
    // Always treated as a tiled GPU: every frame's first back-buffer bind then clears, which keeps
    // frames deterministic whatever the renderer.
    m_Gles.isPowerVR = true;
    m_Gles.isTileBased = m_Gles.isPowerVR || m_Gles.isMali;
    m_Caps.hasTiledGPU = m_Gles.isTileBased;
    m_Gles.isAdrenoCopy = m_Gles.isAdreno;

    // Matched as substrings of the renderer name, so an entry without a full model number covers a
    // whole series: "Adreno (TM) 2" matches every name that continues with further digits. The
    // list is consulted only at level ES 2.0; above it the flag stays false.
    static const char* const kLegacyES2GPUs[] = {"Mali-200", "Mali-300",       "Mali-400",      "Mali-450",
                                                 "Mali-470", "PowerVR SGX",    "Adreno (TM) 2", "Tegra 3",
                                                 "Tegra 4",  "Vivante GC1000", "VideoCore IV",  "Bluestacks"};
    m_Gles.isLegacyES2GPU = false;
    if (m_L1)
    {
        for (const char* name : kLegacyES2GPUs)
        {
            if (Contains(m_Renderer, name))
            {
                m_Gles.isLegacyES2GPU = true;
                break;
            }
        }
    }
}

// Reads hasMultiSampleRenderToTexture, which the caller must have set, and may clear it again.
// Above ES 2.0 multisampled render targets are assumed until the sample query says otherwise.
void CapsDetector::DetectMSAA()
{
    const bool renderToTexture = m_Caps.hasMultiSampleRenderToTexture;
    bool renderTargets = true;
    if (m_L1)
    {
        // On ES 2.0, render-to-texture support decides alone when it is present or when clamping
        // is on. Clamping also forces that support to false, so a clamped ES 2.0 context leaves
        // this method with one sample and no multisampled targets.
        if (m_Clamped || renderToTexture)
            renderTargets = renderToTexture;
        else
            renderTargets = HasAny({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}) ||
                            (Has("GL_NV_framebuffer_multisample") && Has("GL_NV_framebuffer_blit"));
    }
    m_Gles.hasMSAARenderTargets = renderTargets;
    if (!renderTargets && !renderToTexture)
    {
        m_Gles.maxAASamples = 1;
        return;
    }
    // The IMG extension has its own enum for the sample limit, so it must be asked with that one.
    const GLint samples =
        Has("GL_IMG_multisampled_render_to_texture") ? Get(GL_MAX_SAMPLES_IMG) : Get(GL_MAX_SAMPLES);
    // Zero means the limit is unknown or the query failed. Both multisampling flags are withdrawn
    // together, so nothing later sees support along with a usable sample count of only 1.
    if (samples == 0)
    {
        m_Gles.hasMSAARenderTargets = false;
        m_Caps.hasMultiSampleRenderToTexture = false;
        m_Gles.maxAASamples = 1;
        return;
    }
    m_Gles.maxAASamples = samples;
}

void CapsDetector::DetectRenderTargets()
{
    m_Gles.hasMultipleRenderTargets = HasMultipleRenderTargets(m_GL, m_Level);
    // Without multiple targets the count is 1. Otherwise the driver's limit is held between 1 and
    // 8, so a failed query that returns 0 still gives 1. A limit of 4 sets the MRT4 flag and
    // clears MRT8; a limit of 8 sets both.
    int count = 1;
    if (m_Gles.hasMultipleRenderTargets)
        count = std::clamp(static_cast<int>(Get(GL_MAX_COLOR_ATTACHMENTS)), 1, 8);
    m_Caps.maxMRTs = count;
    SetFlag(m_Caps.shaderCapsFlags, kShaderCapsMRT4, count >= 4);
    SetFlag(m_Caps.shaderCapsFlags, kShaderCapsMRT8, count >= 8);
}

// Lists the program kinds from the one with the lowest level requirement upwards. GL43 yields 6,
// 7, 8 and GL41 yields 6, 7; ES31AEP yields 4, 3, 2, ES31 yields 4, 3, and ES 2.0 only 5. The same
// list goes into both the GLES caps and the general caps, so the two must stay equal.
void CapsDetector::DetectPrograms()
{
    int32_t* kinds = m_Gles.programKinds;
    int count = 0;
    if (m_Desktop)
    {
        kinds[count++] = 6;
        if (Level(kContextLevelGL41, kContextLevelGL45))
            kinds[count++] = 7;
        if (Level(kContextLevelGL43, kContextLevelGL45))
            kinds[count++] = 8;
    }
    else if (m_L1)
        kinds[count++] = 5;
    else if (m_ES3)
    {
        kinds[count++] = 4;
        if (Level(kContextLevelES31, kContextLevelES31AEP))
            kinds[count++] = 3;
        if (m_Level == kContextLevelES31AEP)
            kinds[count++] = 2;
    }
    m_Gles.programKindCount = count;
    // This engine writes the texts of each type at one GLSL level: type 5 in GLSL ES 1.00 (level 1),
    // 4 in 3.00, 3 in 3.10, and 2 in 3.10 with the extension pack (level 4).
    m_Caps.supportedGpuProgramTypeCount = count;
    for (int i = 0; i < count; ++i)
        m_Caps.supportedGpuProgramTypes[i] = kinds[i];
}

void CapsDetector::PrintDescription() const
{
    ConsolePrintf("Renderer: %s\n", m_Renderer);
    ConsolePrintf("Vendor:   %s\n", m_Vendor);
    ConsolePrintf("Version:  %s\n", m_Version);
    ConsolePrintf("GLES:     %d\n", m_Gles.glesVersionNumber);
    core::string list(kMemTempAlloc);
    // ES 2.0 offers the extensions only as one long string. Desktop core profiles reject that
    // query, so the higher levels collect the names one by one through glGetStringi.
    if (m_L1)
    {
        if (const char* extensions = GetGLString(m_GL, kGLStringExtensions))
            list.assign(extensions);
    }
    else
    {
        GLint count = 0;
        // With the entry point missing the count stays 0 and the loop never calls through the null
        // pointer; the list is then empty and the failure line is printed.
        if (m_GL.glGetStringi != nullptr)
            count = Get(GL_NUM_EXTENSIONS);
        for (GLint i = 0; i < count; ++i)
        {
            if (const GLubyte* name = m_GL.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
                list.append(reinterpret_cast<const char*>(name));
            list.append(" ");
        }
    }
    if (list.empty())
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
    else
        PrintLongTextToConsole(list.c_str());
}

// The order of the assignments is part of the logic, since many fields are computed from ones set
// further up, such as the vendor flags, m_Compute, the texture array flag and
// hasNativeDepthTexture. Moving a line above its inputs would make it read a stale value.
void CapsDetector::DetectFeatures()
{
    GraphicsCaps& caps = m_Caps;
    GraphicsCapsGLES& gles = m_Gles;
    const bool open = !m_Clamped;

    caps.usesOpenGLClipDepth = true;
    caps.clipDepthConvention = 1;
    // Comes before the feature checks because several of them make exceptions by GPU, for example
    // for Vivante texture arrays, Adreno depth cube maps and the timer queries.
    DetectVendor();

    gles.graphicsMemoryMB = GraphicsMemoryMB(GetPhysicalMemoryMB());
    gles.hasStereoBackBuffer = m_Desktop && Get(GL_STEREO) == 1;
    gles.hasDebugLabel = Has("GL_EXT_debug_label");
    gles.hasNVDepthNonlinear = open && Has("GL_NV_depth_nonlinear");
    gles.hasNVCoverageSample = open && Has("GL_NV_coverage_sample");

    // Compute is core from GL 4.3 and ES 3.1. Below that, all three ARB extensions are needed
    // together, because compute shaders alone would have no images or storage buffers to write to.
    m_Compute = Level(kContextLevelGL43, kContextLevelGL45) ||
                Level(kContextLevelES31, kContextLevelES31AEP) ||
                (open && Has("GL_ARB_compute_shader") && Has("GL_ARB_shader_image_load_store") &&
                 Has("GL_ARB_shader_storage_buffer_object"));
    SetFlag(caps.shaderCapsFlags, kShaderCapsCompute, m_Compute);
    // Reset first, so that without compute the random-write flag is cleared below.
    caps.maxRandomWriteTargets = 0;
    if (m_Compute)
    {
        // The cap of 24 equals kMaxStorageBufferBindingsGLES, the length of the binding cache in
        // CallLayerGLES; a larger reported limit would allow indices beyond that array.
        gles.maxStorageBufferBindings =
            std::min(static_cast<int>(Get(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS)), 24);
        gles.maxImageBindings = std::min(static_cast<int>(Get(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS)), 8);
        // Takes the smaller limit, so each target index is valid both as a storage buffer binding
        // and as an image unit: 8 bindings and 4 units give 4.
        caps.maxRandomWriteTargets =
            std::min(gles.maxStorageBufferBindings, static_cast<int>(Get(GL_MAX_IMAGE_UNITS)));
    }
    SetFlag(caps.shaderCapsFlags, kShaderCapsRandomWrite, caps.maxRandomWriteTargets >= 1);

    gles.hasDrawIndirect = Level(kContextLevelGL40, kContextLevelGL45) ||
                           Level(kContextLevelES31, kContextLevelES31AEP) ||
                           (open && Has("GL_ARB_draw_indirect"));
    gles.hasDrawBaseVertex =
        m_Desktop || (open && HasAny({"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex",
                                      "GL_ARB_draw_elements_base_vertex"}));
    PrintDescription();

    // Selects 2 under exactly the condition that later sets hasCopyBuffer, so the two have to be
    // changed together.
    if (m_Desktop || m_ES3)
        gles.bufferCopyMethod = 2;
    else
        gles.bufferCopyMethod = open && Has("GL_ARB_copy_buffer") ? 2 : 1;
    // Has to precede DetectMSAA, which takes this value as input and can reset it to false.
    caps.hasMultiSampleRenderToTexture = HasMultisampledRenderToTexture(m_GL, m_Level, m_Clamped);
    DetectMSAA();
    gles.hasSRGBDecode = open && Has("GL_EXT_texture_sRGB_decode");
    caps.hasSRGBReadWrite = !m_L1 || (Has("GL_EXT_sRGB") && Has("GL_EXT_pvrtc_sRGB"));
    gles.isDesktop = m_Desktop;
    caps.hasMipMaxLevel = !m_L1 || (open && Has("GL_APPLE_texture_max_level"));
    gles.hasTextureBaseAndMaxLevel = !m_L1;
    // The conditional operator binds more loosely than ||, so the whole expression before the
    // question mark is the condition: 2 above ES 2.0 or with the extension, otherwise 1.
    caps.npotSupport = !m_L1 || (open && Has("GL_OES_texture_npot")) ? 2 : 1;
    caps.npotRTSupport = caps.npotSupport;
    // Framebuffer objects are core at every level the back end runs on.
    caps.hasRenderTextures = true;
    caps.hasMirrorOnce = Level(kContextLevelGL44, kContextLevelGL45) ||
                         (open && HasAny({"GL_ARB_texture_mirror_clamp_to_edge",
                                          "GL_EXT_texture_mirror_clamp", "GL_ATI_texture_mirror_once"}));
    gles.hasTextureStorage = HasTextureStorage(m_GL, m_Level, m_Clamped, gles.glesVersionNumber);
    caps.hasSparseTextures = open && HasAny({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"});
    gles.hasTextureBuffer =
        Level(kContextLevelGL43, kContextLevelGL45) ||
        (Level(kContextLevelES31, kContextLevelES31AEP) && open && Has("GL_EXT_texture_buffer"));
    gles.hasTextureStorageES2 =
        m_L1 && HasTextureStorage(m_GL, kContextLevelES20, m_Clamped, gles.glesVersionNumber);
    // These renderers are denied swizzling even if the level or an extension offers it.
    // FillFormatUsage then drops sampling for the formats that depend on swizzling.
    if (Contains(m_Renderer, "Radeon HD 2") || Contains(m_Renderer, "Radeon HD 3") ||
        Contains(m_Renderer, "Radeon HD 4"))
        gles.hasTextureSwizzle = false;
    else
        gles.hasTextureSwizzle = Level(kContextLevelGL33, kContextLevelGL45) || m_ES3 ||
                                 (open && HasAny({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"}));
    gles.isES = m_ES;
    caps.has3DTextures = !m_L1 || Has("GL_OES_texture_3D");
    // Vivante GPUs lose this flag even at levels that include texture arrays. The array slice
    // limit then becomes 1, and has3DRenderTextures becomes false, as both test the flag.
    SetFlag(caps.shaderCapsFlags, kShaderCapsTextureArrays, !m_L1 && !gles.isVivante);
    SetFlag(caps.shaderCapsFlags, kShaderCapsCubeArrays,
            Level(kContextLevelGL40, kContextLevelGL45) || (open && Has("GL_ARB_texture_cube_map_array")));
    gles.hasDirectStateAccess =
        m_Level == kContextLevelGL45 ||
        (open && HasAny({"GL_EXT_direct_state_access", "GL_ARB_direct_state_access"}));
    if (Level(kContextLevelGL43, kContextLevelGL45) || m_Level == kContextLevelES31AEP)
        caps.copyTextureSupport = 31;
    else
        caps.copyTextureSupport =
            open && HasAny({"GL_ARB_copy_image", "GL_OES_copy_image", "GL_EXT_copy_image"}) ? 31 : 0;
    caps.hasHalfFloatLinearFilter =
        !m_L1 || HasAny({"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"});
    caps.hasFloatLinearFilter = m_Desktop || HasAny({"GL_OES_texture_float_linear", "GL_ARB_texture_float"});
    gles.isDesktopContext = m_Desktop || HasCommandLineArgument("force-desktop-glcontext");
    gles.hasSamplerObjects =
        Level(kContextLevelGL33, kContextLevelGL45) || m_ES3 || (open && Has("GL_ARB_sampler_objects"));
    gles.hasInternalFormatQuery =
        Level(kContextLevelGL43, kContextLevelGL45) || (open && Has("GL_ARB_internalformat_query2"));
    // 32 is kMaxTextureUnitsGLES, the size of the texture and sampler caches in CallLayerGLES,
    // which are indexed by unit.
    caps.maxTexUnits = std::min(static_cast<int>(Get(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)), 32);
    gles.hasVertexTextures = Get(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    caps.maxTextureSize = Get(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = Get(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxTextureArraySlices =
        (caps.shaderCapsFlags & kShaderCapsTextureArrays) != 0 ? Get(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    // The limit is queried only when an extension defines the enum. The fallback of 1 means no
    // anisotropy and makes hasAnisoFilter false.
    caps.maxAnisoLevel =
        open && HasAny({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"})
            ? Get(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
            : 1;
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;
    gles.backBufferColorFormat = 0;
    if (m_Desktop && Get(GL_RED_BITS) == 5 && Get(GL_GREEN_BITS) == 6 && Get(GL_BLUE_BITS) == 5)
        gles.backBufferColorFormat = 4;
    gles.has3DRenderTextures = caps.has3DTextures && (caps.shaderCapsFlags & kShaderCapsTextureArrays) != 0;
    // Only ES 2.0 Adreno contexts without the cube map extension set this. It goes on to disable
    // hasStencilInDepthTexture, even when packed depth-stencil is available.
    gles.hasAdrenoNoDepthCubeMaps = m_L1 && gles.isAdreno && !Has("GL_OES_depth_texture_cube_map");
    caps.hasNativeDepthTexture =
        !m_L1 || HasAny({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture",
                         "GL_WEBGL_depth_texture", "GL_ARB_depth_texture"});
    gles.hasPackedDepthStencil =
        Level(kContextLevelES30, kContextLevelGL45) ||
        (m_L1 && HasAny({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"}));
    caps.hasStencilInDepthTexture =
        caps.hasNativeDepthTexture && !gles.hasAdrenoNoDepthCubeMaps && gles.hasPackedDepthStencil;
    gles.hasFramebufferInvalidate =
        Level(kContextLevelGL43, kContextLevelGL45) || m_ES3 ||
        (open && HasAny({"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"}));
    // Blit and resolve are tracked separately because the APPLE extension can resolve a
    // multisampled buffer but offers no general blit. Clamped ES 2.0 contexts therefore never
    // report blit, yet may still report resolve.
    if (m_Desktop || m_ES3)
    {
        gles.hasBlitFramebuffer = true;
        gles.hasMSAAResolve = true;
    }
    else if (m_Clamped)
    {
        gles.hasBlitFramebuffer = false;
        gles.hasMSAAResolve = Has("GL_APPLE_framebuffer_multisample");
    }
    else if (Has("GL_NV_framebuffer_blit") && Has("GL_NV_read_buffer"))
    {
        gles.hasBlitFramebuffer = true;
        gles.hasMSAAResolve = true;
    }
    else
    {
        gles.hasBlitFramebuffer = Has("GL_ARB_framebuffer_blit");
        gles.hasMSAAResolve = gles.hasBlitFramebuffer || Has("GL_APPLE_framebuffer_multisample");
    }
    gles.hasScaledMSAABlit = open && Has("GL_EXT_framebuffer_multisample_blit_scaled");
    // On desktop the quirk applies when the ES2 compatibility extension is missing, and on Intel
    // and AMD even when it is present.
    if (m_Desktop)
        gles.hasES2CompatibilityQuirk = Has("GL_ARB_ES2_compatibility") ? (gles.isIntel || gles.isAMD) : true;
    else
        gles.hasES2CompatibilityQuirk = false;
    gles.hasDepth24 = !m_L1 || Has("GL_OES_depth24");
    DetectRenderTargets();
    // Reads the global caps rather than the object being filled; Run has stored the detected level
    // there beforehand.
    caps.isES2 = GetGraphicsCaps().gles.glesLevel == kContextLevelES20;
    gles.hasES2CompatibilityNonIntel =
        m_ES || ((Level(kContextLevelGL41, kContextLevelGL45) || (open && Has("GL_ARB_ES2_compatibility"))) &&
                 !gles.isIntel);
    // GL_FRAMEBUFFER binds the draw and read targets together, whereas GL_DRAW_FRAMEBUFFER leaves
    // the read binding alone. The separate target is used only for Vivante GPUs that can resolve.
    gles.framebufferTargetForDrawing =
        gles.hasMSAAResolve && gles.isVivante ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    gles.hasClearDepthf =
        Level(kContextLevelGL41, kContextLevelGL45) || m_ES || (open && Has("GL_ARB_ES2_compatibility"));
    caps.maxRenderTargetSize = Get(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasShadowSamplers = Has("GL_EXT_shadow_samplers");
    caps.hasNativeShadowMap = caps.hasShadowSamplers;
    caps.hasShadowDepthTargets = caps.hasNativeDepthTexture;
    caps.hasShadowDepthSampling = caps.hasNativeDepthTexture;
    caps.hasShadowCasterDrawing = true;
    caps.hasCubeShadowMaps = caps.hasNativeDepthTexture && (!m_L1 || Has("GL_OES_depth_texture_cube_map"));
    caps.hasCubeShadowMaps8Bit = false;
    caps.forbidsScreenSpaceShadows = false;
    caps.videoMemoryEstimateMB = EstimateVideoMemoryMB();
    for (int format = 0; format < kVertexFormatCount; ++format)
        caps.vertexFormatDimensionMask[format] = 15;
    // Overrides the value the loop above has just set, so it must follow it. On ES 2.0 half-float
    // vertices exist only through the OES extension; without it, 0 rules the format out for every
    // component count.
    if (!m_Desktop && !m_ES3)
        caps.vertexFormatDimensionMask[kHalfVertexFormat] = open && Has("GL_OES_vertex_half_float") ? 15 : 0;
    gles.hasMapBuffer = m_Desktop || (open && HasAny({"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"}));
    gles.hasMapBufferRange =
        m_Desktop || m_ES3 || (open && HasAny({"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"}));
    gles.hasCopyBuffer = m_Desktop || m_ES3 || (open && Has("GL_ARB_copy_buffer"));
    gles.isLevel3OrHigher = Level(kContextLevelES31, kContextLevelGL45);
    gles.isNewerDeviceGeneration = GetDeviceGeneration() > kNewerDeviceGeneration;
    caps.activeTier = gles.isNewerDeviceGeneration ? 1 : 0;
    gles.hasES3Compatibility = m_Desktop && Has("GL_ARB_ES3_compatibility");
    gles.hasES31Compatibility = m_Desktop && Has("GL_ARB_ES3_1_compatibility");
    gles.hasHighpFragmentShaders = true;
    // High precision in fragment shaders is optional in ES 2.0. A driver without it reports zero
    // range and precision, and the variables also stay zero if the query function is missing, so
    // all zeros means unsupported.
    if (m_L1)
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (m_GL.glGetShaderPrecisionFormat != nullptr)
            m_GL.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasHighpFragmentShaders = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    gles.hasShaderTextureLod = !m_L1 || Has("GL_EXT_shader_texture_lod");
    caps.isES3OrBetter = Level(kContextLevelES30, kContextLevelGL45);
    gles.isLevel2OrHigher = caps.isES3OrBetter;
    gles.hasMultiview = m_ES3 && open && Has("GL_OVR_multiview");
    gles.hasMultiviewMSAARenderToTexture =
        m_ES3 && open && Has("GL_OVR_multiview_multisampled_render_to_texture");
    // hasMultiview already requires an ES 3.x level, so the level comparison can only be met by
    // ES31AEP. Lower ES 3.x levels need the multisampled multiview extension as well.
    gles.hasMultiviewRendering =
        gles.hasMultiview && (m_Level >= kContextLevelES31AEP || gles.hasMultiviewMSAARenderToTexture);
    gles.isVivanteCopy = gles.isVivante;
    gles.hasRenderToMipLevels = true;
    caps.hasTransformFeedbackSkinning = false;
    gles.hasProgramBinaryCache = false;
    gles.hasProgramBinaryRetrievableHint = false;
    DetectPrograms();

    // At ES31AEP the geometry and tessellation extensions are checked even when clamped, since the
    // extension pack includes them.
    const bool extendedShaders = m_Level == kContextLevelES31AEP || open;
    SetFlag(caps.shaderCapsFlags, kShaderCapsGeometry,
            m_Desktop || (extendedShaders && HasAny({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader",
                                                     "GL_EXT_geometry_shader"})));
    SetFlag(caps.shaderCapsFlags, kShaderCapsTessellation,
            Level(kContextLevelGL40, kContextLevelGL45) ||
                (extendedShaders && HasAny({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader",
                                            "GL_EXT_tessellation_shader"})));
    // ES 2.0 has no transform feedback in core. Where several buffers are possible the limit is
    // capped at 4, the size of the matching cache in CallLayerGLES; other contexts get a single
    // buffer without a query.
    if (m_L1)
        gles.maxTransformFeedbackBuffers = 0;
    else if (Level(kContextLevelGL40, kContextLevelGL45) || (open && Has("GL_ARB_transform_feedback3")))
        gles.maxTransformFeedbackBuffers =
            std::min(static_cast<int>(Get(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS)), 4);
    else
        gles.maxTransformFeedbackBuffers = 1;
    gles.minBufferSize = kMinBufferSize;
    // ES 2.0 states the limit in vectors of four components, so it is multiplied to match the unit
    // of the other query: 128 vectors are 512 components.
    gles.maxUniformComponents =
        m_L1 ? Get(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : Get(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.hasUniformBuffers = m_Desktop || m_ES3 || (m_L1 && open && Has("GL_ARB_uniform_buffer_object"));
    // Without uniform buffers both limits keep whatever the caps object held before, so readers
    // should check hasUniformBuffers first. The cap of 64 matches kMaxUniformBufferBindingsGLES.
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = Get(GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings = std::min(static_cast<int>(Get(GL_MAX_UNIFORM_BUFFER_BINDINGS)), 64);
    }
    // Uniform buffers are a precondition: an ES 2.0 context with an instancing extension but no
    // uniform buffers does not get the flag.
    const bool instancing =
        gles.hasUniformBuffers && (m_Desktop || m_ES3 ||
                                   (m_L1 && open &&
                                    HasAny({"GL_NV_draw_instanced", "GL_EXT_draw_instanced",
                                            "GL_ARB_draw_instanced", "ANGLE_instanced_arrays"})));
    SetFlag(caps.shaderCapsFlags, kShaderCapsInstancing, instancing);
    const GLint attributes = Get(GL_MAX_VERTEX_ATTRIBS);
    // CallLayerGLES caches 15 attributes, so a driver limit of 16 or 32 is stored as 15, while 8
    // stays 8.
    gles.maxVertexAttribs = attributes >= 16 ? 15 : attributes;
    gles.isMaliCopy = gles.isMali;
    caps.hasDrawBuffersBlend =
        Level(kContextLevelGL40, kContextLevelGL45) || (m_Desktop && Has("GL_ARB_draw_buffers_blend"));
    caps.hasBlendMinMax = !m_L1 || Has("GL_EXT_blend_minmax");
    caps.hasAdvancedBlend = (m_Level == kContextLevelES31AEP || open) &&
                            HasAny({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasAdvancedBlendCoherent =
        open && HasAny({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    // Passes false for clamped, so a disjoint timer query counts here even under force-clamped,
    // while hasDisjointTimerQuery below respects the argument. The two can therefore differ. Both
    // calls read the vendor flags.
    caps.hasTimerQuery = Level(kContextLevelGL33, kContextLevelGL45) ||
                         (open && HasAny({"GL_ARB_timer_query", "GL_NV_timer_query"})) ||
                         HasDisjointTimerQuery(m_GL, m_Level, gles, false);
    gles.hasDisjointTimerQuery = HasDisjointTimerQuery(m_GL, m_Level, gles, m_Clamped);
    gles.hasClipCullDistance = m_Desktop || (open && Has("GL_EXT_clip_cull_distance"));
    gles.hasTextureMaxLevel = caps.hasMipMaxLevel;
}

// Runs after DetectFeatures, whose results it reads for swizzling, depth and stencil support and
// shadow samplers. The highest index written is 140, so formatCaps needs at least 141 entries.
void CapsDetector::FillFormatUsage()
{
    GraphicsCaps& caps = m_Caps;
    const GraphicsCapsGLES& gles = m_Gles;
    const bool open = !m_Clamped;
    const bool desktopOr4 = m_Desktop || m_Level == kContextLevelES31AEP;

    // The short names below are either a usage bit or 0, so each table row can simply OR them.
    // Format 8 is always sampled and rendered, which is 2 | 8 = 10, and compute support adds 4 to
    // make 14. LSd differs from LS in granting load/store on desktop only.
    const uint32_t S = Bits(!m_L1, kSample);
    const uint32_t LS = Bits(m_Compute, kLoadStore);
    const uint32_t LSd = Bits(m_Compute && m_Desktop, kLoadStore);
    const uint32_t R8n = Bits(m_Desktop || Has("GL_EXT_render_snorm"), kRender);
    const bool N16 = m_ES3 ? Has("GL_EXT_texture_norm16") : true;
    const uint32_t R16 = Bits(m_Desktop || Has("GL_EXT_texture_norm16"), kRender);
    const bool RG = m_L1 ? Has("GL_EXT_texture_rg") : true;
    const uint32_t Dk = Bits(m_Desktop, kRender);
    const uint32_t notL1 = Bits(!m_L1, kSample | kRender);

    const bool s3tc =
        m_Desktop || (open && HasAny({"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc",
                                      "WEBKIT_WEBGL_compressed_texture_s3tc"}));
    const bool s3tcSRGB =
        m_Desktop || (open && (gles.isIntel || HasAny({"GL_EXT_sRGB", "GL_NV_sRGB_formats",
                                                       "WEBGL_compressed_texture_s3tc_srgb"})));
    const bool rgtc =
        m_Desktop || (open && HasAny({"GL_ARB_texture_compression_rgtc", "GL_EXT_texture_compression_rgtc"}));
    const bool bptc =
        Level(kContextLevelGL42, kContextLevelGL45) || (open && Has("GL_ARB_texture_compression_bptc"));
    const bool pvrtc = open && HasAny({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    const bool pvrtcSRGB = open && Has("GL_EXT_pvrtc_sRGB");
    const bool atc = open && HasAny({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc",
                                     "WEBGL_compressed_texture_atc"});
    const bool astc = (open || m_Level == kContextLevelES31AEP) &&
                      HasAny({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    // AMD GPUs are left at false even at levels that include ETC2, which removes sampling for
    // formats 114 to 123.
    bool etc2 = false;
    if (!gles.isAMD)
        etc2 = Level(kContextLevelGL43, kContextLevelGL45) || m_ES3 ||
               (open && HasAny({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"}));
    // ETC2 decoders also read ETC1 data, so a clamped context can take its answer from etc2
    // instead of asking for extensions.
    const bool etc1 =
        m_Clamped ? etc2 : HasAny({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"});

    const bool floatTextures = !m_L1 || (open && Has("GL_OES_texture_float"));
    const bool halfTextures = !m_L1 || (open && Has("GL_OES_texture_half_float"));
    const bool packedTextures =
        !m_L1 || (open && HasAny({"GL_APPLE_texture_packed_float", "GL_NV_packed_float"}));
    const bool floatBuffers = desktopOr4 || (open && Has("GL_EXT_color_buffer_float"));
    const bool floatRGBABuffers =
        desktopOr4 || (open && HasAny({"WEBGL_color_buffer_float", "GL_EXT_color_buffer_float"}));
    // The two extensions are tried in order, and the second only if the first is absent. An ES
    // context on an Adreno 3xx that has GL_EXT_color_buffer_float therefore ends with false even
    // if it also lists the half-float extension.
    bool halfBuffers = desktopOr4;
    if (!halfBuffers && open)
    {
        if (Has("GL_EXT_color_buffer_float"))
            halfBuffers = !(m_ES && gles.isAdreno && Contains(m_Renderer, "Adreno (TM) 3"));
        else if (Has("GL_EXT_color_buffer_half_float"))
            halfBuffers = m_ES3 || (Has("GL_EXT_texture_rg") && Has("GL_OES_texture_half_float"));
    }
    // Carries no Adreno exception, so format 48 can stay renderable on a GPU where formats 45 and
    // 46 are not.
    const bool halfRGBABuffers =
        desktopOr4 || (open && HasAny({"GL_EXT_color_buffer_float", "GL_EXT_color_buffer_half_float"}));
    bool packedBuffers = desktopOr4;
    if (!packedBuffers && open)
    {
        if (m_ES3)
            packedBuffers = HasAny({"GL_EXT_color_buffer_float", "GL_APPLE_color_buffer_packed_float"});
        else
            packedBuffers =
                (Has("GL_APPLE_texture_packed_float") && Has("GL_APPLE_color_buffer_packed_float")) ||
                Has("GL_NV_packed_float");
    }
    const uint32_t render59 = Bits(open && Has("GL_APPLE_color_buffer_packed_float") &&
                                       (m_ES3 || Has("GL_APPLE_texture_packed_float")),
                                   kRender);
    const bool bgra = m_Desktop || gles.hasTextureSwizzle ||
                      HasAny({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                              "GL_IMG_texture_format_BGRA8888"});

    uint32_t* usage = caps.formatCaps;
    // Formats that no row mentions, such as 58 and 136, keep this 0 and count as unsupported.
    std::fill(usage, usage + kGraphicsFormatCount, 0u);
    // Assigns rather than ORs, so a format must appear in one row only; a second row would discard
    // the bits of the first.
    auto set = [usage](std::initializer_list<int> formats, uint32_t bits)
    {
        for (int format : formats)
            usage[format] = bits;
    };
    set({1}, Bits(Has("GL_EXT_texture_sRGB_R8"), kSample));
    set({2}, Bits(Has("GL_EXT_texture_sRGB_RG8"), kSample));
    set({3, 4}, Bits(!m_L1 || Has("GL_EXT_sRGB"), kSample | kRender));
    set({5, 6}, Bits(RG, kSample | kRender) | LSd);
    set({7}, kSample | kRender);
    set({8}, kSample | kRender | LS);
    set({9, 10}, R8n | S | LSd);
    set({11}, Dk | S);
    set({12}, R8n | S | LS);
    set({13, 14, 17, 18}, notL1 | LSd);
    set({16, 20}, notL1 | LS);
    set({15, 19}, notL1);
    set({21, 22, 24}, R16 | Bits(N16, kSample) | LSd);
    set({23, 27}, Dk | Bits(N16, kSample));
    set({25, 26, 28}, Bits(N16, kSample) | R8n | LSd);
    set({29, 30, 33, 34, 38, 42}, notL1 | LSd);
    set({32, 36, 37, 40, 41, 44}, notL1 | LS);
    set({31, 35, 39, 43}, notL1);
    set({45, 46}, Bits(RG && halfTextures, kSample) | Bits(halfBuffers, kRender) | LSd);
    set({47}, Dk | Bits(halfTextures, kSample));
    set({48}, Bits(halfTextures, kSample) | Bits(halfRGBABuffers, kRender) | LS);
    set({49}, Bits(RG && floatTextures, kSample) | Bits(floatBuffers, kRender) | LS);
    set({50}, Bits(RG && floatTextures, kSample) | Bits(floatBuffers, kRender) | LSd);
    set({51}, Dk | Bits(floatTextures, kSample));
    set({52}, Bits(floatTextures, kSample) | Bits(floatRGBABuffers, kRender) | LS);
    set({53, 54, 55}, kSample | kRender);
    set({56, 57}, Bits(!m_L1 || Has("GL_EXT_texture_type_2_10_10_10_REV"), kSample | kRender) | LSd);
    set({59}, Bits(packedTextures, kSample) | render59);
    set({60}, Bits(packedTextures, kSample) | Bits(packedBuffers, kRender) | LSd);
    set({61}, Bits(m_L1 || (RG && gles.hasTextureSwizzle), kSample));
    set({62}, Bits(gles.hasTextureSwizzle && N16, kSample));
    set({63, 65}, Bits(gles.hasTextureSwizzle, kSample));
    set({64, 66}, Bits(bgra, kSample));
    set({67, 68, 69, 70, 71, 72, 73, 74, 76, 77}, S);
    set({83}, kSample | kRender);
    set({84}, Bits(gles.hasDepth24, kSample | kRender));
    set({85}, Bits(gles.hasPackedDepthStencil, kSample | kRender));
    set({86, 87, 88}, notL1);
    set({89, 91, 93}, Bits(s3tcSRGB, kSample));
    set({90, 92, 94}, Bits(s3tc, kSample));
    set({95, 96, 97, 98}, Bits(rgtc, kSample));
    set({99, 100, 101, 102}, Bits(bptc, kSample));
    set({103, 105, 107, 109}, Bits(pvrtcSRGB, kSample));
    set({104, 106, 108, 110}, Bits(pvrtc, kSample));
    set({111, 112}, Bits(atc, kSample));
    set({113}, Bits(etc1 || etc2, kSample));
    for (int format = 114; format <= 123; ++format)
        usage[format] = Bits(etc2, kSample);
    for (int format = 124; format <= 135; ++format)
        usage[format] = Bits(astc, kSample);
    set({137, 138}, kRender);
    set({139}, Bits(caps.hasNativeDepthTexture, kRender));
    set({140}, Bits(caps.hasShadowSamplers, kRender));
}

// On return level holds the detected value, which may be lower than the one passed in.
void CapsDetector::Run(GLContextLevel& level)
{
    m_Level = DetectLevel(level);
    level = m_Level;
    m_Gles.glesLevel = m_Level;
    // Stored in the global caps too, because DetectFeatures reads the level from there and caps
    // may be another object.
    GetGraphicsCaps().gles.glesLevel = m_Level;
    // These flags must be set before ReadStrings and everything after it, since the detection
    // steps branch on them.
    m_ES = IsContextLevelES(m_Level);
    m_ES3 = IsContextLevelES3(m_Level);
    m_Desktop = IsContextLevelDesktop(m_Level);
    m_L1 = m_Level == kContextLevelES20;

    m_Caps.dynamicBatchChannelMask = kDefaultChannelsMask;
    // Start values from the level's table; DetectFeatures then adjusts single bits with SetFlag,
    // so assigning this any later would undo its work.
    m_Caps.shaderCapsFlags = GetContextLevelInfo(m_Level).shaderCapsFlags;
    ReadStrings();
    ParseVersion(m_Version);
    DetectFeatures();
    FillFormatUsage();
}
} // namespace

void DetectCapsGLES(const EntryPointsGLES& gl, GraphicsCaps& caps, GLContextLevel& level)
{
    CapsDetector(gl, caps).Run(level);
}

bool HasMultisampledRenderToTexture(const EntryPointsGLES& gl, GLContextLevel level, bool clamped)
{
    return !clamped && (QueryExtension(gl, level, "GL_EXT_multisampled_render_to_texture") ||
                        QueryExtension(gl, level, "GL_IMG_multisampled_render_to_texture"));
}

// Levels with the feature in core answer true before clamping is considered; only the extension
// routes are closed by it.
bool HasTextureStorage(const EntryPointsGLES& gl, GLContextLevel level, bool clamped, int glesVersionNumber)
{
    if (IsContextLevelInRange(level, kContextLevelGL42, kContextLevelGL45) || IsContextLevelES3(level))
        return true;
    if (clamped)
        return false;
    if (QueryExtension(gl, level, "GL_ARB_texture_storage"))
        return true;
    // With only the EXT extension, an ES 2.0 context is turned down if the APPLE max-level
    // extension is missing and the driver's major version is at most 2. The same context on a
    // driver reporting 3 is accepted. A version of 0, left by an unparsed string, falls on the
    // refusing side.
    if (!QueryExtension(gl, level, "GL_EXT_texture_storage"))
        return false;
    // Early ES 2 drivers advertise the extension without a working max-level parameter.
    return !(level == kContextLevelES20 && !QueryExtension(gl, level, "GL_APPLE_texture_max_level") &&
             glesVersionNumber <= 2);
}

// Core at every level above ES 2.0. On ES 2.0 the NV route needs both extensions, one for choosing
// the draw buffers and one for the additional color attachments.
bool HasMultipleRenderTargets(const EntryPointsGLES& gl, GLContextLevel level)
{
    if (IsContextLevelInRange(level, kContextLevelES30, kContextLevelGL45))
        return true;
    if (level != kContextLevelES20)
        return false;
    return QueryExtension(gl, level, "WEBGL_draw_buffers") ||
           (QueryExtension(gl, level, "GL_NV_draw_buffers") &&
            QueryExtension(gl, level, "GL_NV_fbo_color_attachments"));
}

// The vendor flags must already be filled in. NVIDIA, Tegra and Adreno GPUs are refused without
// looking at the extension, as is a clamped context.
bool HasDisjointTimerQuery(const EntryPointsGLES& gl, GLContextLevel level, const GraphicsCapsGLES& vendor,
                           bool clamped)
{
    if (vendor.isNVIDIA || vendor.isTegra || vendor.isAdreno || clamped)
        return false;
    return QueryExtension(gl, level, "GL_EXT_disjoint_timer_query");
}
