/*
 * Runs the same scripted calls through each graphics device and compares the draws that were
 * recorded underneath. DrawFrame talks to the plain device interface, hooks below it turn each
 * draw into a DrawSeen, and the test compares those lists with each other and with ExpectedDraws.
 * On OpenGL ES the hooks replace entries of the device's function table and find their capture
 * through s_GLES; on Metal a draw observer receives a snapshot and decodes the bound constant
 * buffers. Both recorders need their map from program to parameters filled after the programs are
 * made and before DrawFrame runs. Values are recorded at draw time, because the script changes a
 * property sheet between two draws.
 */
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/Testing/ValidationCapture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DisplayDeviceGLES.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/Tests/TexturedQuadBuffers.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// One scripted frame (a clear, two materials with values and textures, indexed and instanced draws, a
// render texture) drawn by the OpenGL ES device on Mesa and by the Metal device, directly and behind the
// threaded client. What reached the GPU at each draw must be the same: topology, counts and instances,
// the texture behind each sampler, and every value the programs read.

namespace
{
// Used for the display device's size and for the first viewport, so the two agree.
const int kDisplaySize = 64;
const TextureID kTextureA = 4101;
const TextureID kTextureB = 4102;
const TextureID kTextureDetail = 4103;
const TextureID kTarget = 4104;
// The recorders search this list to turn a bound texture back into its id; a texture that is not
// listed leaves no entry. The render target is listed too, so if it were bound to a sampler by
// mistake it would show up as 4104 instead of just being absent.
const TextureID kKnownTextures[] = {kTextureA, kTextureB, kTextureDetail, kTarget};

// A draw as the GPU saw it, in terms both back ends share.
struct DrawSeen
{
    // Text, because the two APIs number their primitive types differently; a type without a name
    // here is written as its decimal code.
    std::string topology;
    uint32_t count = 0;
    uint32_t instances = 0;
    // Keyed by sampler name. A sampler with nothing recognised behind it has no entry, which makes
    // the comparison fail against a draw that expects one.
    std::map<std::string, TextureID> textures;
    std::map<std::string, std::vector<float>> values;

    // Floats are compared exactly. That works because the values are only copied on their way to
    // the GPU, so 0.1f must come back with the same bits.
    bool operator==(const DrawSeen& other) const
    {
        return topology == other.topology && count == other.count && instances == other.instances &&
               textures == other.textures && values == other.values;
    }
};

// Lets gtest print readable failures. The first expected draw prints as: triangles 6 x1 {
// _MainTex=4101 } _Scale=(2 ) _Tint=(1 0.5 0.25 1 ).
std::ostream& operator<<(std::ostream& out, const DrawSeen& draw)
{
    out << draw.topology << " " << draw.count << " x" << draw.instances << " {";
    for (const auto& [name, id] : draw.textures)
        out << " " << name << "=" << id;
    out << " }";
    for (const auto& [name, floats] : draw.values)
    {
        out << " " << name << "=(";
        for (float f : floats)
            out << f << " ";
        out << ")";
    }
    return out;
}

std::string Name(int32_t id)
{
    return FastPropertyName::GetName(id);
}

// Floats a value parameter holds (no arrays in these programs): a vector is one row of columns.
size_t FloatCount(const ValueParameter& parameter)
{
    // A 4 by 4 matrix gives 16 floats, a four-component vector 4 and a scalar 1; the row count is
    // used for matrices alone.
    return (parameter.flags & ValueParameter::kMatrix) != 0 ? size_t(parameter.rowCount) * parameter.columnCount
                                                            : parameter.columnCount;
}

// What the script draws: a material is a program per stage, its parameters and its property sheet.
struct Material
{
    // A null slot means the stage has no program of its own. The OpenGL ES materials fill just the
    // vertex slot, the Metal ones vertex and fragment.
    const GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    ShaderPropertySheet sheet;
};

// Holds what the materials point into, so it has to stay alive until the last draw has been
// recorded.
struct Programs
{
    Material a, b;
    // Kept for destruction after the frame. On OpenGL ES entry i here also belongs to entry i of
    // outputs.
    std::vector<GpuProgram*> made;
    // The materials' parameter pointers are taken from these objects, hence they are kept instead
    // of being dropped after creation.
    std::vector<std::unique_ptr<CreateGpuProgramOutput>> outputs;
    // Held by pointer so that the addresses already handed to materials stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<GpuProgramParameters>> metalParameters;
    // Bits 0 and 3, so 9: the position and first texture coordinate that the vertex programs take.
    // It is passed with each draw and checked against what the OpenGL ES programs report.
    uint32_t channelMask = (1u << 0) | (1u << 3);
};

// Both stages share one string, and the VERTEX and FRAGMENT symbols select a half for each
// compile. The uniform names must match those set in DrawFrame and those given to MetalParameters.
const char kPassA[] = "#version 300 es\n"
                      "#ifdef VERTEX\n"
                      "in vec4 in_POSITION0;\n"
                      "in vec2 in_TEXCOORD0;\n"
                      "out vec2 v_UV;\n"
                      "void main() { gl_Position = in_POSITION0; v_UV = in_TEXCOORD0; }\n"
                      "#endif\n"
                      "#ifdef FRAGMENT\n"
                      "uniform sampler2D _MainTex;\n"
                      "uniform vec4 _Tint;\n"
                      "uniform float _Scale;\n"
                      "in vec2 v_UV;\n"
                      "out vec4 fragColor;\n"
                      "void main() { fragColor = texture(_MainTex, v_UV) * _Tint * _Scale; }\n"
                      "#endif\n";

// Adds what pass A lacks: a uniform in the vertex stage and a second sampler, so values from both
// stages and more than one texture unit are compared.
const char kPassB[] = "#version 300 es\n"
                      "#ifdef VERTEX\n"
                      "uniform vec4 _Offset;\n"
                      "in vec4 in_POSITION0;\n"
                      "in vec2 in_TEXCOORD0;\n"
                      "out vec2 v_UV;\n"
                      "void main() { gl_Position = in_POSITION0 + _Offset; v_UV = in_TEXCOORD0; }\n"
                      "#endif\n"
                      "#ifdef FRAGMENT\n"
                      "uniform sampler2D _MainTex;\n"
                      "uniform sampler2D _DetailTex;\n"
                      "uniform vec4 _Color;\n"
                      "uniform float _Fade;\n"
                      "in vec2 v_UV;\n"
                      "out vec4 fragColor;\n"
                      "void main() { fragColor = texture(_MainTex, v_UV) * texture(_DetailTex, v_UV) * _Color * _Fade; }\n"
                      "#endif\n";

// These functions use none of the constants or textures. Their layouts come from MetalParameters,
// and the test looks at what is bound at the draw, not at the pixels.
const char kMetalSource[] = "#include <metal_stdlib>\n"
                            "vertex float4 vertexA(float4 p [[attribute(0)]]) { return p; }\n"
                            "fragment half4 fragmentA() { return half4(1); }\n"
                            "vertex float4 vertexB(float4 p [[attribute(0)]]) { return p; }\n"
                            "fragment half4 fragmentB() { return half4(1); }\n";

// Makes one program per material from the combined source and takes the parameters the device
// reports for it. It returns void because gtest's ASSERT macros need that.
void MakeGLESPrograms(GfxDevice& device, Programs& out)
{
    for (Material* material : {&out.a, &out.b})
    {
        auto output = std::make_unique<CreateGpuProgramOutput>();
        const core::string name(material == &out.a ? "Test/A" : "Test/B");
        output->shaderName = &name;
        GpuProgram* program = device.CreateGpuProgram(GetGraphicsCaps().supportedGpuProgramTypes[0],
                                                      core::string(material == &out.a ? kPassA : kPassB), *output);
        // The name is a local of this loop pass while the output lives on in out.outputs, so the
        // pointer is cleared before it can dangle.
        output->shaderName = nullptr;
        ASSERT_NE(nullptr, program);
        ASSERT_NE(nullptr, output->parameters);
        // The mask passed with the draws must be the one the compiled program really has,
        // otherwise the frame would be drawn with the wrong vertex channels.
        EXPECT_EQ(out.channelMask, uint32_t(output->vertexChannelMask));
        // The one program covers both stages, so its parameters hold the uniforms and samplers of
        // vertex and fragment code together and the other slots stay null.
        material->programs[kShaderVertex] = program;
        material->parameters[kShaderVertex] = output->parameters;
        out.made.push_back(program);
        // Pushed in step with out.made, since DrawOnGLES pairs the two by index.
        out.outputs.push_back(std::move(output));
    }
}

// The Metal programs' parameters as the stored shader declares them: constants in a buffer at index 0 of
// their stage, textures at their index with the sampler of the same index.
struct MetalValue
{
    const char* name;
    // In bytes from the start of the stage's constant buffer; DecodeStage adds it to the bound
    // address.
    int offset;
    int components;
};

// Builds one stage's layout by hand. For fragment A, _Tint takes bytes 0 to 15 and _Scale bytes 16
// to 19 of a 32-byte buffer. With no values no buffer is declared, so nothing is decoded for that
// stage.
GpuProgramParameters* MetalParameters(Programs& out, const std::vector<MetalValue>& values, int bufferSize,
                                      const std::vector<const char*>& textures)
{
    out.metalParameters.push_back(std::make_unique<GpuProgramParameters>());
    GpuProgramParameters& parameters = *out.metalParameters.back();
    if (!values.empty())
    {
        ConstantBuffer buffer;
        buffer.name = FastPropertyName::IDFromString("Globals");
        buffer.size = bufferSize;
        buffer.bindIndex = 0;
        // The buffer goes in before its values, which DecodeStage later looks for in the buffer's
        // own parameter list.
        parameters.GetConstantBuffers().push_back(buffer);
        for (const MetalValue& value : values)
            parameters.AddValueParam(value.name, value.offset, 0, 0, value.components, 0, nullptr);
    }
    // The position in the list is the binding: for fragment B, _MainTex gets index 0 and
    // _DetailTex index 1.
    for (size_t i = 0; i < textures.size(); ++i)
        parameters.AddTextureParam(textures[i], int(i), int(i), 2, nullptr);
    parameters.Finalize();
    return &parameters;
}

void MakeMetalPrograms(GfxDevice& device, Programs& out)
{
    // Here each stage is a program of its own, so two materials make four rows, and out.made ends
    // up with four programs.
    struct Stage
    {
        Material* material;
        int slot;
        const char* entry;
        GpuProgramParameters* parameters;
    } stages[] = {
        {&out.a, kShaderVertex, "vertexA", MetalParameters(out, {}, 0, {})},
        {&out.a, kShaderFragment, "fragmentA",
         MetalParameters(out, {{"_Tint", 0, 4}, {"_Scale", 16, 1}}, 32, {"_MainTex"})},
        {&out.b, kShaderVertex, "vertexB", MetalParameters(out, {{"_Offset", 0, 4}}, 16, {})},
        {&out.b, kShaderFragment, "fragmentB",
         MetalParameters(out, {{"_Color", 0, 4}, {"_Fade", 16, 1}}, 32, {"_MainTex", "_DetailTex"})},
    };
    for (const Stage& stage : stages)
    {
        // The same source serves each row, and the entry name picks the function.
        const std::vector<uint8_t> blob = MetalProgramBlob(stage.entry, kMetalSource);
        CreateGpuProgramOutput output;
        // Channels 0 and 3, the two set in channelMask, are mapped to 0 and 1.
        output.channelMap[0] = 0;
        output.channelMap[3] = 1;
        GpuProgram* program =
            device.CreateGpuProgram(stage.slot == kShaderVertex ? kGpuProgramTypeMetalVertex : kGpuProgramTypeMetalFragment,
                                    core::string(reinterpret_cast<const char*>(blob.data()), blob.size()), output);
        ASSERT_NE(nullptr, program);
        // The pipeline's label comes from this name, and SeeMetalDraw looks the label up to find
        // the material. Without it the draws would be recorded with counts but no values or
        // textures.
        if (stage.slot == kShaderFragment)
            static_cast<GpuProgramMetal*>(program)->SetName(stage.material == &out.a ? "A" : "B");
        stage.material->programs[stage.slot] = program;
        stage.material->parameters[stage.slot] = stage.parameters;
        out.made.push_back(program);
    }
}

// Binds a material's programs with its values, as the pass code does: a client evaluates them itself.
void Bind(GfxDevice& device, const Material& material)
{
    // A client gets the property sheet itself, while for a direct device the values are worked out
    // below and passed as bytes.
    if (GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&device))
    {
        client->SetShaders(material.programs, material.parameters, &material.sheet, nullptr);
        return;
    }
    // Raw pointers into these arrays are passed to SetShadersThreadable, so they have to live
    // until that call is done.
    dynamic_array<uint8_t> values[kShaderTypeCount] = {
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
    const uint8_t* buffers[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (material.parameters[stage] != nullptr)
        {
            // Filling may move an array's storage, therefore its data pointer is taken afterwards.
            // A stage without parameters is skipped and keeps a null buffer.
            material.parameters[stage]->PrepareValues(GetBuiltinShaderValues(device), &material.sheet, nullptr,
                                                      values[stage], 0, nullptr, nullptr);
            buffers[stage] = values[stage].data();
        }
    device.GetThreadableDevice()->SetShadersThreadable(material.programs, material.parameters, buffers);
    device.ClearMatrixChangeFlags();
}

int32_t Id(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// Fills a 2 by 2 texture of four bytes per texel, 16 bytes in all. The sum wraps at 256: with seed
// 90 the last byte is 90 + 195 = 285, stored as 29. The seeds give the three textures different
// contents.
void UploadTexture(GfxDevice& device, TextureID id, uint8_t seed)
{
    uint8_t texels[16];
    for (int i = 0; i < 16; ++i)
        texels[i] = uint8_t(seed + 13 * i);
    device.UploadTexture2D(id, kTexDim2D, texels, sizeof(texels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0,
                           static_cast<TextureUsageMode>(0), static_cast<TextureColorSpace>(0));
    device.SetTextureParams(id, GfxTextureParams{});
}

// The frame: the screen cleared, material A drawn indexed, material B indexed with three instances, then a
// render texture cleared and material A, with other values, drawn into it without indices.
void DrawFrame(GfxDevice& device, Programs& programs)
{
    device.BeginFrame();
    device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
    device.SetDepthState(device.CreateDepthState(GfxDepthState{}));
    device.SetRasterState(device.CreateRasterState(GfxRasterState{}));
    device.SetViewport(RectInt{0, 0, kDisplaySize, kDisplaySize});
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    UploadTexture(device, kTextureA, 10);
    UploadTexture(device, kTextureB, 50);
    UploadTexture(device, kTextureDetail, 90);

    // Its range is used unchanged for the first draw, which is expected to show six indices and
    // one instance.
    TexturedQuadBuffers quad(device);

    Material& a = programs.a;
    a.sheet.SetTextureByID(Id("_MainTex"), static_cast<int32_t>(kTextureA), 2, 0);
    a.sheet.SetVector(Id("_Tint"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    a.sheet.SetFloat(Id("_Scale"), 2.0f);
    // Has to follow the sheet changes: a direct device has its values computed in this call, so a
    // later change would not reach the draw.
    Bind(device, a);
    device.DrawBuffers(quad.indexBuffer, quad.streams, 1, &quad.range, 1, device.GetVertexDeclaration(quad.layout),
                       programs.channelMask);

    Material& b = programs.b;
    b.sheet.SetTextureByID(Id("_MainTex"), static_cast<int32_t>(kTextureB), 2, 0);
    b.sheet.SetTextureByID(Id("_DetailTex"), static_cast<int32_t>(kTextureDetail), 2, 0);
    b.sheet.SetVector(Id("_Offset"), Vector4f(0.5f, -0.5f, 0.0f, 0.0f));
    b.sheet.SetVector(Id("_Color"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    b.sheet.SetFloat(Id("_Fade"), 0.75f);
    Bind(device, b);
    // Changed after material A has been drawn, so that only the second draw is instanced. On
    // OpenGL ES this is what leads to the instanced entry point being recorded with 3.
    quad.range.instanceCount = 3;
    device.DrawBuffers(quad.indexBuffer, quad.streams, 1, &quad.range, 1, device.GetVertexDeclaration(quad.layout),
                       programs.channelMask);

    RenderSurfaceHandle target =
        device.CreateRenderColorSurface(kTarget, 16, 16, 1, 1, kTexDim2D, kFormatR8G8B8A8_UNorm, 0);
    GfxRenderTargetSetup offscreen;
    offscreen.color[0] = target;
    offscreen.colorCount = 1;
    // The target is set before the viewport and the clear, because a clear works on whatever
    // target is bound when it is issued.
    device.SetRenderTargets(offscreen);
    device.SetViewport(RectInt{0, 0, 16, 16});
    device.Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    // Behind a threaded client the first draw may still be waiting when the sheet changes here.
    // ExpectedDraws still wants the old _Tint and _Scale for it, so this shows that the values
    // were taken at Bind. _MainTex is left as it was.
    a.sheet.SetVector(Id("_Tint"), Vector4f(0.2f, 0.3f, 0.4f, 0.5f));
    a.sheet.SetFloat(Id("_Scale"), 0.5f);
    Bind(device, a);
    // With no index buffer the draw counts vertices. The other fields keep their defaults, which
    // must come out as triangles with one instance.
    DrawBuffersRange triangle;
    triangle.vertexCount = 3;
    device.DrawBuffers(nullptr, quad.streams, 1, &triangle, 1, device.GetVertexDeclaration(quad.layout),
                       programs.channelMask);

    device.EndFrame();
    device.PresentFrame();
    // Waits for the frame before the resources it used are destroyed.
    device.FinishRendering();

    device.DestroyRenderSurface(target);
    quad.Delete(device);
    for (TextureID id : {kTextureA, kTextureB, kTextureDetail})
        device.DeleteTexture(id);
    // The destroy calls above go through the device too, and a client may still have them queued;
    // this lets them finish before the caller destroys the programs.
    device.FinishRendering();
}

// What the script says each draw must see.
std::vector<DrawSeen> ExpectedDraws()
{
    DrawSeen first;
    first.topology = "triangles";
    first.count = 6;
    first.instances = 1;
    first.textures = {{"_MainTex", kTextureA}};
    first.values = {{"_Tint", {1.0f, 0.5f, 0.25f, 1.0f}}, {"_Scale", {2.0f}}};
    DrawSeen second;
    second.topology = "triangles";
    second.count = 6;
    second.instances = 3;
    second.textures = {{"_MainTex", kTextureB}, {"_DetailTex", kTextureDetail}};
    // Values of the vertex and fragment stages share one map, so a name used in both stages would
    // overwrite itself. The script keeps the names distinct.
    second.values = {{"_Offset", {0.5f, -0.5f, 0.0f, 0.0f}}, {"_Color", {0.1f, 0.2f, 0.3f, 0.4f}}, {"_Fade", {0.75f}}};
    // Same topology, instance count and texture as the first draw; just the count and the values
    // differ.
    DrawSeen third = first;
    third.count = 3;
    third.values = {{"_Tint", {0.2f, 0.3f, 0.4f, 0.5f}}, {"_Scale", {0.5f}}};
    return {first, second, third};
}

// OpenGL ES: the draw, uniform and program calls of the device's table are wrapped; uniform bytes are kept
// per program and location as they are sent, and each draw reads what its program holds and what its
// samplers' units have bound.
struct GLESCapture
{
    // Needed to ask which OpenGL texture name stands behind a TextureID.
    GfxDeviceGLES* device = nullptr;
    // A copy of the table from before the wrappers went in. The wrappers forward through it, the
    // recorder queries through it, and the table is restored from it.
    EntryPointsGLES original;
    // Uniforms belong to their program and survive a switch to another one, so they are remembered
    // per program. A value that is not sent again for a later draw is still found.
    std::map<std::pair<GLint, GLint>, std::vector<float>> uniforms;
    std::map<GLint, const GpuProgramParameters*> programs;
    std::vector<DrawSeen> draws;
};
// The table holds plain function pointers that carry no context, so the wrappers reach the capture
// here. It must be set while they are installed.
GLESCapture* s_GLES = nullptr;

// Asks the driver for the program in use, which avoids wrapping the program call as well. Gives 0
// when none is in use.
GLint CurrentProgram()
{
    GLint program = 0;
    s_GLES->original.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

template <int N>
void GL_APIENTRY CaptureUniform(GLint location, GLsizei count, const GLfloat* values)
{
    // Keeps N floats per element: one vec4 stores four, one float stores one. A new upload to the
    // same location replaces the old values.
    s_GLES->uniforms[{CurrentProgram(), location}].assign(values, values + N * count);
    auto forward = N == 1 ? s_GLES->original.glUniform1fv : s_GLES->original.glUniform4fv;
    forward(location, count, values);
}

// Called by each draw wrapper before it forwards, while the program, uniforms and texture units
// are as the draw will use them.
void SeeGLESDraw(GLenum mode, GLsizei count, GLsizei instances)
{
    DrawSeen draw;
    draw.topology = mode == GL_TRIANGLES ? "triangles" : mode == GL_TRIANGLE_STRIP ? "strip" : std::to_string(mode);
    draw.count = uint32_t(count);
    draw.instances = uint32_t(instances);
    const GLint program = CurrentProgram();
    const auto found = s_GLES->programs.find(program);
    // A draw with a program that is not in the map is still recorded, with counts only, so an
    // unexpected extra draw makes the lists differ.
    if (found != s_GLES->programs.end())
    {
        const GpuProgramParameters& parameters = *found->second;
        for (const ValueParameter& value : parameters.GetValueParams())
        {
            // The index is the uniform's location. For one that was never sent, the lookup gives
            // an empty vector and the resize fills it with zeros, which is also what OpenGL gives
            // a fresh uniform.
            std::vector<float> floats = s_GLES->uniforms[{program, value.index}];
            floats.resize(FloatCount(value));
            draw.values[Name(value.name)] = floats;
        }
        // The loop below switches the active unit to read each binding, so the old one is saved
        // and put back; otherwise the device's next texture call could land on the wrong unit.
        GLint active = 0;
        s_GLES->original.glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (const TextureParameter& texture : parameters.GetTextureParams())
        {
            s_GLES->original.glActiveTexture(GL_TEXTURE0 + GLenum(texture.index));
            GLint name = 0;
            s_GLES->original.glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
            // Name 0 means that nothing is bound. It is ruled out so that an empty unit is not
            // matched with an id that has no texture at that moment.
            for (TextureID id : kKnownTextures)
                if (name != 0 && s_GLES->device->GetTextureName(id) == GLuint(name))
                    draw.textures[Name(texture.name)] = id;
        }
        s_GLES->original.glActiveTexture(GLenum(active));
    }
    s_GLES->draws.push_back(draw);
}

// A plain draw is recorded as one instance, which makes it comparable with a Metal draw whose
// instance count is 1.
void GL_APIENTRY CaptureDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset)
{
    SeeGLESDraw(mode, count, 1);
    s_GLES->original.glDrawElements(mode, count, type, offset);
}

void GL_APIENTRY CaptureDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* offset,
                                              GLsizei instances)
{
    SeeGLESDraw(mode, count, instances);
    s_GLES->original.glDrawElementsInstanced(mode, count, type, offset, instances);
}

// The first vertex is passed on but not recorded, as DrawSeen has no field for a start position.
void GL_APIENTRY CaptureDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    SeeGLESDraw(mode, count, 1);
    s_GLES->original.glDrawArrays(mode, first, count);
}

void GL_APIENTRY CaptureDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    SeeGLESDraw(mode, count, instances);
    s_GLES->original.glDrawArraysInstanced(mode, first, count, instances);
}

// Metal: the layer tells of every draw with what the encoder has bound; the constant bytes are decoded by
// the stage programs' layouts, found by the pipeline's label (the fragment program's name).
struct MetalCapture
{
    // Guards the two members below: with a threaded client, draws may be reported from another
    // thread than the one running the test.
    std::mutex mutex;
    // From pipeline label to material, filled after the programs exist and before the frame is
    // drawn.
    std::map<std::string, const Material*> materials;
    std::vector<DrawSeen> draws;
};

// Reads one stage's values and textures out of a snapshot and adds them to the draw. It is called
// once for the vertex and once for the fragment stage, with that stage's binding arrays.
void DecodeStage(const GpuProgramParameters& parameters, const mtl::DrawSnapshot::BufferBinding* buffers,
                 const mtl::Texture* const* textures, DrawSeen& draw)
{
    for (const ConstantBuffer& buffer : parameters.GetConstantBuffers())
    {
        const mtl::DrawSnapshot::BufferBinding& bound = buffers[buffer.bindIndex];
        // An unbound buffer leaves its value names out of the draw, so the fault shows as a
        // mismatch and not as a null read.
        if (bound.buffer == nullptr)
            continue;
        // The binding's own offset comes first, then the value's: _Scale of material A is read 16
        // bytes past the bound start.
        const uint8_t* bytes = static_cast<const uint8_t*>(bound.buffer->contents()) + bound.offset;
        for (const ValueParameter& value : buffer.parameters)
        {
            std::vector<float> floats(FloatCount(value));
            std::memcpy(floats.data(), bytes + value.index, floats.size() * sizeof(float));
            draw.values[Name(value.name)] = floats;
        }
    }
    // The texture bound at the parameter's index is compared by pointer with the Metal texture of
    // each known id.
    for (const TextureParameter& texture : parameters.GetTextureParams())
        for (TextureID id : kKnownTextures)
            if (textures[texture.index] != nullptr && GetMetalTexture(id) == textures[texture.index])
                draw.textures[Name(texture.name)] = id;
}

void SeeMetalDraw(MetalCapture& capture, const mtl::DrawSnapshot& snapshot)
{
    DrawSeen draw;
    draw.topology = snapshot.primitiveType == mtl::kPrimitiveTypeTriangle        ? "triangles"
                    : snapshot.primitiveType == mtl::kPrimitiveTypeTriangleStrip ? "strip"
                                                                                 : std::to_string(snapshot.primitiveType);
    draw.count = uint32_t(snapshot.count);
    draw.instances = uint32_t(snapshot.instanceCount);
    std::lock_guard<std::mutex> lock(capture.mutex);
    // A draw without a pipeline has no label to look up, so it takes the not-found path and is
    // recorded with topology and counts alone.
    const auto found = snapshot.pipeline != nullptr ? capture.materials.find(snapshot.pipeline->label())
                                                    : capture.materials.end();
    if (found != capture.materials.end())
    {
        const Material& material = *found->second;
        DecodeStage(*material.parameters[kShaderVertex], snapshot.vertexBuffers, snapshot.vertexTextures, draw);
        DecodeStage(*material.parameters[kShaderFragment], snapshot.fragmentBuffers, snapshot.fragmentTextures,
                    draw);
    }
    capture.draws.push_back(draw);
}
} // namespace

// Gives both back ends a fresh texture id map and puts the global caps back afterwards, so that
// creating devices here does not change what later tests see.
class FrameOnBothBackEnds : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        TextureIdMap::Create();
    }
    void TearDown() override
    {
        TextureIdMap::Destroy();
        CleanupMetalTextureEntries();
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Creates a direct device, swaps the wrappers into its function table for just the scripted
    // frame and returns the recorded draws. The global hooks set at the start are undone at the
    // end.
    std::vector<DrawSeen> DrawOnGLES()
    {
        EAGLFrameSinkReset();
        SetDisplayDeviceSize(kDisplaySize);
        InstallDisplayPresentHook();
        // Must be set before the device is created below, as it decides what gets made.
        SetGfxDeviceFactory(&MakeDisplayDeviceGLES);
        GfxDevice* device = nullptr;
        {
            ConsoleCapture quiet; // the context's start-up lines
            device = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, kGfxCreateDirect);
        }
        GLESCapture capture;
        capture.device = dynamic_cast<GfxDeviceGLES*>(device);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; the if below skips the drawing instead.
        EXPECT_NE(nullptr, capture.device);
        if (capture.device != nullptr)
        {
            SetRealGfxDevice(device);
            Programs programs;
            MakeGLESPrograms(*device, programs);
            // Links the OpenGL name of each program to the parameters from its creation, which is
            // how a draw finds its uniform locations and texture units.
            for (size_t i = 0; i < programs.made.size(); ++i)
                capture.programs[GLint(static_cast<GlslGpuProgramGLES*>(programs.made[i])->m_Program)] =
                    programs.outputs[i]->parameters;
            EntryPointsGLES& gl = capture.device->GetCallLayer().GL();
            // Copied before any entry is replaced; otherwise the wrappers would forward to
            // themselves.
            capture.original = gl;
            s_GLES = &capture;
            // The test programs have just float and vec4 uniforms, so two wrappers are enough. A
            // uniform of another type would need its own, or it would be recorded as zeros.
            gl.glUniform1fv = &CaptureUniform<1>;
            gl.glUniform4fv = &CaptureUniform<4>;
            gl.glDrawElements = &CaptureDrawElements;
            gl.glDrawElementsInstanced = &CaptureDrawElementsInstanced;
            gl.glDrawArrays = &CaptureDrawArrays;
            gl.glDrawArraysInstanced = &CaptureDrawArraysInstanced;
            DrawFrame(*device, programs);
            // The table is restored before s_GLES is cleared, because a wrapper called after that
            // would go through a null pointer.
            gl = capture.original;
            s_GLES = nullptr;
            for (GpuProgram* program : programs.made)
                device->DestroyGpuProgram(program);
            ReleaseDisplayDeviceGLES();
            PLIMO_DELETE(device, kMemGfxDevice);
        }
        SetRealGfxDevice(nullptr);
        SetGfxDeviceFactory(nullptr);
        RemoveDisplayPresentHook();
        EAGLFrameSinkReset();
        return capture.draws;
    }

    // The flags choose between a direct device and one behind the threaded client; the recording
    // is the same for both.
    std::vector<DrawSeen> DrawOnMetal(uint32_t flags)
    {
        MetalCapture capture;
        mtl::DeviceSettings settings;
        settings.drawObserver = [&capture](const mtl::DrawSnapshot& snapshot) { SeeMetalDraw(capture, snapshot); };
        // Installed before the device is created. The observer refers to the local capture, which
        // outlives the device.
        mtl::SetSystemDeviceSettings(&settings);
        ResetMetalFrames(0, -1);
        mtl::ValidationCapture validation;
        GfxDevice* device = CreateGfxDeviceClient(kGfxRendererMetal, flags);
        EXPECT_NE(nullptr, device);
        if (device != nullptr)
        {
            if (dynamic_cast<GfxDeviceClient*>(device) == nullptr)
                SetRealGfxDevice(device);
            Programs programs;
            MakeMetalPrograms(*device, programs);
            {
                std::lock_guard<std::mutex> lock(capture.mutex);
                // Under the lock because the observer reads this map, perhaps on another thread.
                // The materials live in programs, which is not destroyed until the device is gone.
                capture.materials = {{"A", &programs.a}, {"B", &programs.b}};
            }
            DrawFrame(*device, programs);
            for (GpuProgram* program : programs.made)
                device->DestroyGpuProgram(program);
            // Lets queued work, including the program destruction above, finish before the device
            // is deleted.
            device->FinishRendering();
            PLIMO_DELETE(device, kMemGfxDevice);
        }
        SetRealGfxDevice(nullptr);
        // Default settings replace the observer, which would otherwise still refer to this call's
        // capture when a later device draws.
        const mtl::DeviceSettings defaults;
        mtl::SetSystemDeviceSettings(&defaults);
        // Taken after the device is deleted, so that messages raised during shutdown count as
        // well.
        EXPECT_EQ(std::vector<std::string>(), validation.Take());
        std::lock_guard<std::mutex> lock(capture.mutex);
        // The copy for the caller is made before the lock is released.
        return capture.draws;
    }

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(FrameOnBothBackEnds, TheSameDrawsSeeTheSameTexturesAndValues)
{
    const std::vector<DrawSeen> expected = ExpectedDraws();
    const std::vector<DrawSeen> gles = DrawOnGLES();
    EXPECT_EQ(expected, gles);
    // OpenGL ES is held to the script above, and Metal is held to OpenGL ES, so a fault in the
    // shared script handling shows in the first comparison.
    for (uint32_t flags : {uint32_t(kGfxCreateDirect), uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        EXPECT_EQ(gles, DrawOnMetal(flags));
    }
}
