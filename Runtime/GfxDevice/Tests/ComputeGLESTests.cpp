// Compute on the OpenGL ES device, run for real on Mesa at level 3: programs and their reflection,
// uniforms, constant buffers, compute buffers with counters, random-write targets, dispatches and the
// indirect draws that read arguments a dispatch wrote.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/TextureReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One inner vector per recorded call and one double per argument, in the order GL takes them. {{2,
// 1, 1}} therefore means a single call with three arguments.
typedef std::vector<std::vector<double>> CallArgs;

// Each invocation writes its index times two plus a uniform into a storage buffer.
const char kWriteKernel[] =
    "#version 310 es\n"
    "layout(local_size_x = 4) in;\n"
    "layout(std430, binding = 2) buffer Output { uint values[]; };\n"
    "uniform uint addend;\n"
    "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 2u + addend; }\n";

// Appends through a counter: every invocation takes a slot and writes its index there.
const char kCounterKernel[] =
    "#version 310 es\n"
    "layout(local_size_x = 1) in;\n"
    "layout(binding = 0, offset = 0) uniform atomic_uint Items_counter;\n"
    "layout(std430, binding = 0) buffer Items { uint items[]; };\n"
    "void main() { uint slot = atomicCounterIncrement(Items_counter); items[slot] = 7u; }\n";

// Writes draw arguments: 3 vertices, 1 instance, first vertex 0, base instance 0; for indexed draws
// 3 indices, 1 instance, first index 1, base vertex 0, base instance 0.
const char kArgumentsKernel[] =
    "#version 310 es\n"
    "layout(local_size_x = 1) in;\n"
    "layout(std430, binding = 1) buffer Args { uint args[]; };\n"
    "void main() { args[0] = 3u; args[1] = 1u; args[2] = 0u; args[3] = 0u; args[4] = 0u;\n"
    "  args[8] = 3u; args[9] = 1u; args[10] = 1u; args[11] = 0u; args[12] = 0u; }\n";

// Passes the vertex positions through unchanged, so they must already be in clip space. It paints
// blue where the full-screen pass paints green, so a pixel tells which of the two programs drew
// it.
const char kPositionPass[] = "#version 310 es\n"
                            "#ifdef VERTEX\n"
                            "in vec4 in_POSITION0;\n"
                            "void main() { gl_Position = in_POSITION0; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "out lowp vec4 color;\n"
                            "void main() { color = vec4(0.0, 0.0, 1.0, 1.0); }\n"
                            "#endif\n";

// Needs no vertex buffer: ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), a
// triangle that covers the whole clip square. Any other id, such as 7, falls on the same corner as
// id 0, and the indexed draw test relies on that.
const char kFullScreenPass[] =
    "#version 310 es\n"
    "#ifdef VERTEX\n"
    "void main() {\n"
    "  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out lowp vec4 color;\n"
    "void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }\n"
    "#endif\n";

// Reflection reports names as ids, so expected names go through the same lookup before they are
// compared.
int NameId(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// Compiles kernels, creates compute buffers and reads them back, and keeps what it made until
// TearDown. A typical test compiles a source, resolves it into a ComputeShaderKernel, writes
// buffer ids into kernel.bindings, calls UpdateComputeResources and then dispatches. The resolve
// has to come before the bindings are filled, and UpdateComputeResources before the dispatch that
// uses them.
class ComputeOnMesa : public DrawDeviceFixture
{
protected:
    // Programs and buffers are deleted through the device, so this happens before the base
    // TearDown and is skipped when set-up left no device.
    void TearDown() override
    {
        recorder.reset();
        if (device != nullptr)
        {
            // Taken by reference because DestroyComputeProgram also clears the handle it is given.
            for (ComputeProgramHandle& program : m_Programs)
                device->DestroyComputeProgram(program);
            for (GfxBuffer* buffer : m_ComputeBuffers)
                device->DeleteBuffer(buffer);
        }
        DrawDeviceFixture::TearDown();
    }

    // Gives back an invalid handle when the source does not compile or link, and keeps just the
    // valid ones for TearDown. A test that destroys its program itself must first take the handle
    // out of m_Programs.
    ComputeProgramHandle Compile(const char* source)
    {
        // The length leaves out the terminating zero.
        const ComputeProgramHandle program =
            device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), std::strlen(source));
        if (program.IsValid())
            m_Programs.push_back(program);
        return program;
    }

    // Takes the size in bytes and returns the id by which kernels and draws name the buffer; the
    // GfxBuffer pointer is kept for deletion alone. No initial data is passed, and several tests
    // expect words that no shader wrote to read as 0.
    ComputeBufferID Buffer(size_t size, uint32_t flags = 0)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.stride = 4;
        desc.target = kGfxBufferTargetCompute;
        desc.flags = flags;
        // The id travels in the description, so it has to be allocated before CreateBuffer is
        // called.
        desc.computeId = device->AllocateComputeBufferID();
        m_ComputeBuffers.push_back(device->CreateBuffer(desc, nullptr));
        return desc.computeId;
    }

    // The count is in 32-bit words but the offset is in bytes: Read(buffer, 2, 8) returns words 2
    // and 3.
    std::vector<uint32_t> Read(ComputeBufferID buffer, size_t count, size_t offset = 0)
    {
        // The fill pattern makes a read that moved nothing stand out, where zeros could pass for
        // real contents.
        std::vector<uint32_t> values(count, 0xDEADBEEFu);
        device->GetComputeBufferData(buffer, values.data(), count * 4, offset);
        return values;
    }

    // The write kernel with its output declared as a random-write target, as shader data lists it.
    ComputeShaderKernel WriteKernel(ComputeProgramHandle program, ComputeBufferID output)
    {
        ComputeShaderKernel kernel;
        kernel.program = program;
        // The bind point 0 is a placeholder. Resolving looks the name up in the program and puts
        // the real binding there, which is 2 for Output.
        kernel.randomWriteTargets.push_back(ComputeShaderResource{NameId("Output"), 0});
        // The final true keeps the list prepared above and refreshes it by name; false would
        // rebuild the lists from the program's reflection.
        device->ResolveComputeProgramResources(program, kernel, nullptr, 0, true);
        // Resolving also sizes the bindings to match the target list, so this slot must not be
        // indexed any earlier.
        kernel.bindings.randomWriteTargets[0] = output;
        return kernel;
    }

    // One row per glMemoryBarrier call with its bit mask, counted from the latest Record() or
    // Clear(). Recording must have been started before this is called.
    CallArgs Barriers() const { return recorder->Arguments("glMemoryBarrier"); }

    // Handles still to be destroyed in TearDown; a handle must not be left here once a test has
    // destroyed it.
    std::vector<ComputeProgramHandle> m_Programs;
    std::vector<GfxBuffer*> m_ComputeBuffers;
};
INSTANTIATE_TEST_SUITE_P(Level3, ComputeOnMesa, testing::Values(kContextLevelES31));

// Runs on an ES 3.0 context, which has no compute shaders. The separate type keeps these tests off
// the 3.1 level and the inherited helpers stay usable.
class ComputeWithoutSupport : public ComputeOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(Level2, ComputeWithoutSupport, testing::Values(kContextLevelES30));
} // namespace

TEST_P(ComputeWithoutSupport, ProgramsAndConstantBuffersAreNullAndDispatchesDoNothing)
{
    EXPECT_FALSE(Compile(kWriteKernel).IsValid());
    const uint32_t sizes[2] = {16, 32};
    // The handles start out non-null, so finding null afterwards proves that the call wrote to
    // both of them.
    ConstantBufferHandle handles[2] = {{reinterpret_cast<void*>(1)}, {reinterpret_cast<void*>(1)}};
    device->CreateComputeConstantBuffers(2, sizes, handles);
    EXPECT_EQ(handles[0].object, nullptr);
    EXPECT_EQ(handles[1].object, nullptr);
    // An id is still handed out at this level, but there is no native buffer behind it.
    const ComputeBufferID buffer = Buffer(16);
    EXPECT_EQ(device->GetNativeComputeBufferPointer(buffer), 0);
    // Recording starts after the buffer exists, so the empty call list speaks for the two
    // dispatches alone.
    Record();
    device->DispatchComputeProgram(ComputeProgramHandle(), 1, 1, 1);
    device->DispatchComputeProgramIndirect(ComputeProgramHandle(), buffer, 0);
    EXPECT_TRUE(recorder->Calls().empty());
}

// Separates the two ways creation can fail: the link message must be absent after a compile error
// and present after a link error.
TEST_P(ComputeOnMesa, CreationFailuresGiveNullPrograms)
{
    LogCapture log;
    EXPECT_TRUE(Compile(kWriteKernel).IsValid());
    // The undeclared name stops this source at compilation, so linking is not reached and its
    // message must not be logged yet.
    EXPECT_FALSE(Compile("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { undeclared = 1; }\n")
                     .IsValid());
    EXPECT_FALSE(log.Contains("ERROR: Unable to link compute shader!"));
    // Without a work-group size the shader compiles but the program does not link.
    EXPECT_FALSE(Compile("#version 310 es\nvoid main() {}\n").IsValid());
    EXPECT_TRUE(log.Contains("ERROR: Unable to link compute shader!"));

    ComputeProgramHandle program = Compile(kCounterKernel);
    ASSERT_TRUE(program.IsValid());
    // The list holds its own copy of the handle, and this program was the last one added. Without
    // the pop, TearDown would destroy it a second time.
    m_Programs.pop_back();
    device->DestroyComputeProgram(program);
    EXPECT_EQ(program.object, nullptr);
}

// The last argument of ResolveComputeProgramResources picks the mode: false builds the kernel's
// lists from the program, true keeps the caller's lists and corrects their bind points by name.
TEST_P(ComputeOnMesa, ResolveRebuildsInReflectionOrderOrUpdatesByName)
{
    // The storage buffer, image and uniform block have the different bindings 3, 1 and 0, and the
    // counter sits at offset 4, so a mix-up shows in the numbers. main uses each resource, because
    // GL may leave unused ones out of reflection.
    const char source[] = "#version 310 es\n"
                          "layout(local_size_x = 2, local_size_y = 3) in;\n"
                          "uniform sampler2D Tex;\n"
                          "uniform vec4 Scale;\n"
                          "layout(std140, binding = 0) uniform Params { vec4 tint; };\n"
                          "layout(binding = 0, offset = 4) uniform atomic_uint Data_counter;\n"
                          "layout(std430, binding = 3) buffer Data { vec4 data[]; };\n"
                          "layout(rgba8, binding = 1) writeonly uniform highp image2D Target;\n"
                          "void main() { atomicCounterIncrement(Data_counter);\n"
                          "  data[0] = texture(Tex, vec2(0.0)) * Scale * tint;\n"
                          "  imageStore(Target, ivec2(0), vec4(1.0)); }\n";
    const ComputeProgramHandle program = Compile(source);
    ASSERT_TRUE(program.IsValid());

    ComputeShaderCB layouts[2];
    // A block the program does not have gets bind point -1 instead of failing the resolve, and its
    // position in the array is kept. Params, at index 1, gets its real binding 0.
    layouts[0].nameId = NameId("Unused");
    layouts[1].nameId = NameId("Params");
    ComputeShaderKernel kernel;
    device->ResolveComputeProgramResources(program, kernel, layouts, 2, false);
    EXPECT_EQ(kernel.cbBindPoints[0], -1);
    EXPECT_EQ(kernel.cbBindPoints[1], 0);
    // The layout is filled in from the program: one vec4 member, which takes 16 bytes under
    // std140.
    ASSERT_EQ(layouts[1].params.size(), 1u);
    EXPECT_EQ(layouts[1].params[0].nameId, NameId("tint"));
    EXPECT_EQ(layouts[1].byteSize, 16u);
    // Scale is the sole entry: the sampler goes to the texture list and tint belongs to its
    // block's layout.
    ASSERT_EQ(kernel.uniforms.size(), 1u);
    EXPECT_EQ(kernel.uniforms[0].nameId, NameId("Scale"));
    EXPECT_EQ(kernel.uniforms[0].colCount, 4);
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].nameId, NameId("Tex"));
    ASSERT_EQ(kernel.samplers.size(), 1u);
    ASSERT_EQ(kernel.buffers.size(), 1u);
    EXPECT_EQ(kernel.buffers[0].nameId, NameId("Data"));
    EXPECT_EQ(kernel.buffers[0].bindPoint, 3);
    // The atomic counter is tied to the buffer through its name, Data_counter for Data, and is
    // reported on the buffer's own entry.
    EXPECT_EQ(kernel.buffers[0].counterBinding, 0);
    EXPECT_EQ(kernel.buffers[0].counterOffset, 4);
    ASSERT_EQ(kernel.randomWriteTargets.size(), 1u);
    EXPECT_EQ(kernel.randomWriteTargets[0].nameId, NameId("Target"));
    EXPECT_EQ(kernel.randomWriteTargets[0].bindPoint, 1);

    // Shader data's own lists: kept in their order, units refreshed by name, a texture the program lacks
    // dropped with its sampler.
    ComputeShaderKernel listed;
    // The unit is held in the low 16 bits, and the bits above it must survive. If Tex sits at unit
    // 2, for example, 0x30009 becomes 0x30002.
    listed.textures = {ComputeShaderResource{NameId("Gone"), 5},
                       ComputeShaderResource{NameId("Tex"), 0x30009}};
    listed.samplers = {ComputeShaderResource{NameId("Gone"), 5}, ComputeShaderResource{NameId("Tex"), 9}};
    // Both start with a wrong bind point of 7. Data is a storage buffer, so this list may mix
    // images and buffers: Target resolves to image binding 1, Data to storage binding 3 along with
    // its counter.
    listed.randomWriteTargets = {ComputeShaderResource{NameId("Target"), 7},
                                 ComputeShaderResource{NameId("Data"), 7}};
    device->ResolveComputeProgramResources(program, listed, layouts, 2, true);
    ASSERT_EQ(listed.textures.size(), 1u);
    EXPECT_EQ(listed.textures[0].nameId, NameId("Tex"));
    EXPECT_EQ(listed.textures[0].bindPoint, 0x30000 | (kernel.textures[0].bindPoint & 0xFFFF));
    ASSERT_EQ(listed.samplers.size(), 1u);
    EXPECT_EQ(listed.samplers[0].bindPoint, kernel.textures[0].bindPoint & 0xFFFF);
    ASSERT_EQ(listed.randomWriteTargets.size(), 2u);
    EXPECT_EQ(listed.randomWriteTargets[0].bindPoint, 1);
    EXPECT_EQ(listed.randomWriteTargets[1].bindPoint, 3);
    EXPECT_EQ(listed.randomWriteTargets[1].counterBinding, 0);
    EXPECT_EQ(listed.randomWriteTargets[1].counterOffset, 4);
    // The bindings grow with the list, one slot per target, ready for the caller to fill in.
    EXPECT_EQ(listed.bindings.randomWriteTargets.size(), 2u);
}

// Checks which GL entry point SetComputeUniform picks and the arguments it passes, not the value
// the program ends up with.
TEST_P(ComputeOnMesa, UniformsGoThroughTheCallOfTheirTypeAndShape)
{
    const ComputeProgramHandle program = Compile(kWriteKernel);
    ASSERT_TRUE(program.IsValid());
    struct Case
    {
        // Type 0 is float, 1 is int and 2 is unsigned int, as the f, i and ui in the call names
        // show. More than one vector selects a matrix call.
        int type, vectors, components;
        const char* call;
    };
    // Matrix names give the vector count first and the components second, so 2 vectors of 3 are
    // Matrix2x3. Equal counts use the short form, such as Matrix4.
    const Case cases[] = {
        {0, 1, 1, "glProgramUniform1fv"},         {0, 1, 2, "glProgramUniform2fv"},
        {0, 1, 3, "glProgramUniform3fv"},         {0, 1, 4, "glProgramUniform4fv"},
        {0, 2, 2, "glProgramUniformMatrix2fv"},   {0, 2, 3, "glProgramUniformMatrix2x3fv"},
        {0, 2, 4, "glProgramUniformMatrix2x4fv"}, {0, 3, 2, "glProgramUniformMatrix3x2fv"},
        {0, 3, 3, "glProgramUniformMatrix3fv"},   {0, 3, 4, "glProgramUniformMatrix3x4fv"},
        {0, 4, 2, "glProgramUniformMatrix4x2fv"}, {0, 4, 3, "glProgramUniformMatrix4x3fv"},
        {0, 4, 4, "glProgramUniformMatrix4fv"},   {1, 1, 1, "glProgramUniform1iv"},
        {1, 1, 4, "glProgramUniform4iv"},         {2, 1, 1, "glProgramUniform1uiv"},
        {2, 1, 3, "glProgramUniform3uiv"},
    };
    // Large enough for the biggest case, two 4 x 4 matrices or 32 values, and for the 20 values
    // passed further down.
    const float values[40] = {};
    for (const Case& c : cases)
    {
        Record();
        // The 99 and the 2 come back below as the location and the array count of the GL call.
        const ComputeShaderParam param{0, 99, 2, c.vectors, c.components, c.type};
        // The size is in bytes: two elements of 4 x 4 values at 4 bytes each make 128.
        device->SetComputeUniform(program, param, size_t(2 * c.vectors * c.components) * 4, values);
        const CallArgs calls = recorder->Arguments(c.call);
        ASSERT_EQ(calls.size(), 1u) << c.call;
        EXPECT_EQ(calls[0][1], 99.0) << c.call;
        EXPECT_EQ(calls[0][2], 2.0) << c.call;
        // Matrix calls have a transpose flag between the count and the values, so index 3 is
        // meaningful for them alone.
        if (c.vectors > 1)
        {
            EXPECT_EQ(calls[0][3], GL_FALSE) << c.call;
        }
    }

    // A float4x4: more values are cut with a warning, fewer are refused.
    LogCapture log;
    // One element of 4 x 4, so 16 values are expected. Sending 20 still makes the call; sending 12
    // makes none.
    const ComputeShaderParam matrix{0, 99, 1, 4, 4, 0};
    Record();
    device->SetComputeUniform(program, matrix, 20 * 4, values);
    EXPECT_EQ(recorder->Count("glProgramUniformMatrix4fv"), 1);
    EXPECT_TRUE(
        log.Contains("ComputeShader: Trying to set uniform with 20 elements whereas only 16 were expected. "
                     "The excess data is being discarded.",
                     kLogModeWarning));
    device->SetComputeUniform(program, matrix, 12 * 4, values);
    // The recorder was not cleared in between, so a count that stays at 1 shows the short update
    // never reached GL.
    EXPECT_EQ(recorder->Count("glProgramUniformMatrix4fv"), 1);
    EXPECT_TRUE(log.Contains("ComputeShader: Trying to set uniform with 12 elements whereas 16 were "
                             "expected. Could not set uniform.",
                             kLogModeError));
}

TEST_P(ComputeOnMesa, ADispatchWritesAStorageBufferThatReadsBack)
{
    const ComputeProgramHandle program = Compile(kWriteKernel);
    ASSERT_TRUE(program.IsValid());
    const ComputeBufferID output = Buffer(16 * 4);
    ComputeShaderKernel kernel = WriteKernel(program, output);
    // The placeholder 0 set in WriteKernel has been replaced by the binding declared in the
    // source.
    EXPECT_EQ(kernel.randomWriteTargets[0].bindPoint, 2);
    ASSERT_EQ(kernel.uniforms.size(), 1u);
    EXPECT_EQ(kernel.uniforms[0].type, 2);

    const uint32_t addend = 5;
    device->SetComputeUniform(program, kernel.uniforms[0], 4, &addend);
    Record();
    device->UpdateComputeResources(kernel);
    device->DispatchComputeProgram(program, 2, 1, 1);
    EXPECT_EQ(recorder->Arguments("glDispatchCompute"), (CallArgs{{2, 1, 1}}));
    // The CPU read waits for the GPU write: the buffer-update barrier goes out at once.
    const std::vector<uint32_t> values = Read(output, 9);
    EXPECT_EQ(Barriers(), (CallArgs{{GL_BUFFER_UPDATE_BARRIER_BIT}}));
    // Two groups of four make eight invocations, each writing index * 2 + 5: index 0 gives 5 and
    // index 7 gives 19. The ninth word lies past the last invocation and stays 0.
    EXPECT_EQ(values, (std::vector<uint32_t>{5, 7, 9, 11, 13, 15, 17, 19, 0}));

    // An indirect dispatch of 1 x 1 x 1 groups from an argument buffer, past three words of padding.
    const ComputeBufferID arguments = Buffer(6 * 4, kGfxBufferFlagIndirectArgs);
    // The group counts begin at word 3, which is byte offset 12. Reading from offset 0 instead
    // would give zero groups and write nothing.
    const uint32_t groups[6] = {0, 0, 0, 1, 1, 1};
    device->SetComputeBufferData(arguments, groups, sizeof(groups), 0);
    const uint32_t zeros[16] = {};
    // Clears what the first dispatch left, 13 in the fifth word for instance, so the 0 expected
    // there shows that a single group ran.
    device->SetComputeBufferData(output, zeros, sizeof(zeros), 0);
    const uint32_t another = 100;
    device->SetComputeUniform(program, kernel.uniforms[0], 4, &another);
    device->UpdateComputeResources(kernel);
    device->DispatchComputeProgramIndirect(program, arguments, 12);
    // No buffer has this id, so no GL call is made and the recorder holds just the one with offset
    // 12.
    device->DispatchComputeProgramIndirect(program, 12345, 0);
    EXPECT_EQ(recorder->Arguments("glDispatchComputeIndirect"), (CallArgs{{12}}));
    // One group of four invocations writes 100 + index * 2.
    EXPECT_EQ(Read(output, 5), (std::vector<uint32_t>{100, 102, 104, 106, 0}));
}

// Reads and writes from the CPU stay inside the buffer: a range past the end moves nothing.
TEST_P(ComputeOnMesa, BufferDataOutsideTheBufferIsRefused)
{
    const ComputeBufferID buffer = Buffer(16);
    const uint32_t data[4] = {1, 2, 3, 4};
    device->SetComputeBufferData(buffer, data, sizeof(data), 0);
    LogCapture log;
    struct Range
    {
        size_t size, offset;
    };
    // The first range ends at byte 20 of a 16-byte buffer and the second starts right at the end.
    // In the third, size plus offset wraps around to 7, so a check that simply compared the sum
    // with 16 would let it through.
    for (const Range& range : {Range{16, 4}, Range{4, 16}, Range{8, ~size_t(0)}})
    {
        std::vector<uint32_t> out(8, 0xDEADBEEFu);
        device->GetComputeBufferData(buffer, out.data(), range.size, range.offset);
        EXPECT_EQ(out, std::vector<uint32_t>(8, 0xDEADBEEFu));
        // Writes the fill pattern, so a write that got through would show when the buffer is read
        // back after the loop.
        device->SetComputeBufferData(buffer, out.data(), range.size, range.offset);
    }
    // Three ranges, each refused once for the read and once for the write, with one log entry per
    // refusal.
    EXPECT_EQ(log.Entries().size(), 6u);
    EXPECT_EQ(Read(buffer, 4), (std::vector<uint32_t>{1, 2, 3, 4}));
    const uint32_t tail = 9;
    // The last word is a valid range: 12 + 4 ends exactly at 16.
    device->SetComputeBufferData(buffer, &tail, 4, 12);
    EXPECT_EQ(Read(buffer, 2, 8), (std::vector<uint32_t>{3, 9}));
    // Size 0 writes the whole buffer; unknown ids do nothing.
    const uint32_t whole[4] = {5, 6, 7, 8};
    device->SetComputeBufferData(buffer, whole, 0, 0);
    EXPECT_EQ(Read(buffer, 4), (std::vector<uint32_t>{5, 6, 7, 8}));
    device->SetComputeBufferData(777, whole, 0, 0);
    // Still six: a write to an unknown id is dropped without a log entry, unlike a range outside a
    // known buffer.
    EXPECT_EQ(log.Entries().size(), 6u);
}

// Two buffers take turns on the kernel's one counter binding, and each must keep its own count
// through the switch.
TEST_P(ComputeOnMesa, CountersMoveThroughTheSharedSlotAndCopyOut)
{
    const ComputeProgramHandle program = Compile(kCounterKernel);
    ASSERT_TRUE(program.IsValid());
    ComputeShaderKernel kernel;
    device->ResolveComputeProgramResources(program, kernel, nullptr, 0, false);
    ASSERT_EQ(kernel.buffers.size(), 1u);
    EXPECT_EQ(kernel.buffers[0].counterBinding, 0);
    EXPECT_EQ(kernel.buffers[0].counterOffset, 0);

    const ComputeBufferID first = Buffer(16 * 4, kGfxBufferFlagAppend);
    const ComputeBufferID second = Buffer(16 * 4, kGfxBufferFlagCounter);
    const ComputeBufferID counts = Buffer(4 * 4);
    // Different starting values make it visible if the two counts are mixed up or lost.
    device->SetComputeBufferCounterValue(first, 2);
    device->SetComputeBufferCounterValue(second, 10);

    // The kernel lists the buffer as a read buffer: the counter still goes through the shared slot.
    kernel.bindings.buffers[0] = first;
    device->UpdateComputeResources(kernel);
    // Three invocations take slots 2, 3 and 4 and leave the count at 5.
    device->DispatchComputeProgram(program, 3, 1, 1);
    kernel.bindings.buffers[0] = second;
    device->UpdateComputeResources(kernel);
    // One invocation takes slot 10 and leaves the count at 11.
    device->DispatchComputeProgram(program, 1, 1, 1);

    // The first buffer's count went back to its own counter buffer when the second took the slot.
    device->CopyComputeBufferCount(first, counts, 0);
    device->CopyComputeBufferCount(second, counts, 4);
    // This buffer was created without a counter flag, so the copy does nothing and word 2 stays 0.
    device->CopyComputeBufferCount(counts, counts, 8);
    EXPECT_EQ(Read(counts, 3), (std::vector<uint32_t>{5, 11, 0}));
    EXPECT_EQ(Read(first, 6), (std::vector<uint32_t>{0, 0, 7, 7, 7, 0}));

    // A new value reaches the slot the buffer owns, and the next dispatch counts on from it.
    device->SetComputeBufferCounterValue(second, 0);
    device->UpdateComputeResources(kernel);
    device->DispatchComputeProgram(program, 1, 1, 1);
    device->CopyComputeBufferCount(second, counts, 12);
    // Byte offset 12 is word 3. The count was reset to 0 and a single invocation raised it to 1.
    EXPECT_EQ(Read(counts, 1, 12), (std::vector<uint32_t>{1}));
}

// A random-write index holds either a texture or a buffer, and setting one kind drops the other.
TEST_P(ComputeOnMesa, RandomWriteTargetsKeepOneKindPerIndex)
{
    LogCapture log;
    EXPECT_FALSE(device->HasRandomWriteTargets());
    // Index 8 is out of bounds for both kinds: each call logs once and the device still reports no
    // targets.
    device->SetRandomWriteTargetTexture(8, 1);
    device->SetRandomWriteTargetBuffer(8, 1);
    EXPECT_EQ(log.Count("Random write target index out of bounds"), 2);
    EXPECT_FALSE(device->HasRandomWriteTargets());

    // A reference to the device's own state, so the checks below see each change as it happens.
    const ComputeStateGLES& state = device->GetComputeState();
    // The ids 42, 43 and 7 belong to nothing. Setting a target just records the id, and this test
    // neither draws nor dispatches with them.
    device->SetRandomWriteTargetBuffer(3, 42);
    device->SetRandomWriteTargetTexture(3, 7);
    EXPECT_EQ(state.randomWrite[3].texture, 7u);
    EXPECT_EQ(state.randomWrite[3].buffer, 0u);
    device->SetRandomWriteTargetBuffer(1, 43);
    // This is the largest index in use, not the latest one set: adding index 1 after index 3
    // leaves it at 3.
    EXPECT_EQ(state.highestRandomWrite, 3);
    EXPECT_TRUE(device->HasRandomWriteTargets());
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasRandomWriteTargets());
    EXPECT_EQ(state.randomWrite[1].buffer, 0u);
    EXPECT_EQ(state.randomWrite[3].texture, 0u);
}

TEST_P(ComputeOnMesa, ConstantBuffersUploadWhenDirtyAndAreReplacedWhileInFlight)
{
    const uint32_t sizes[2] = {16, 16};
    ConstantBufferHandle handles[2];
    device->CreateComputeConstantBuffers(2, sizes, handles);
    ASSERT_NE(handles[0].object, nullptr);
    ASSERT_NE(handles[1].object, handles[0].object);
    const ComputeStateGLES& state = device->GetComputeState();
    ASSERT_EQ(state.constantBuffers.size(), 2u);

    // Both buffers take their contents from this one array: the first reads bytes 0 to 15 and the
    // second bytes 16 to 31, as the offsets say.
    const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t offsets[2] = {0, 16};
    // Slot 4 for the first buffer; -1 means the second is not bound, so it is not uploaded even
    // when marked dirty.
    const int bindings[2] = {4, -1};
    Record();
    // The mask has one dirty bit per buffer, so 0x3 marks both.
    device->UpdateComputeConstantBuffers(2, handles, 0x3, reinterpret_cast<const uint8_t*>(data), sizes,
                                         offsets, bindings);
    // Only the bound buffer is uploaded and bound.
    EXPECT_EQ(recorder->Count("glBufferData"), 1);
    // The test takes the first map entry to be the buffer behind handles[0]; the next check
    // confirms it by the name bound at slot 4.
    const DataBufferGLES* first = state.constantBuffers.begin()->second;
    EXPECT_EQ(Layer().GetBoundUniformBuffer(4), first->GetName());

    // Clean: bound again, nothing uploaded. Dirty while the GPU may read it: a fresh buffer.
    recorder->Clear();
    // Mask 0x2 marks just the unbound buffer dirty. The first one counts as clean and is bound
    // without an upload.
    device->UpdateComputeConstantBuffers(2, handles, 0x2, reinterpret_cast<const uint8_t*>(data), sizes,
                                         offsets, bindings);
    EXPECT_EQ(recorder->Count("glBufferData") + recorder->Count("glBufferSubData"), 0);
    // The replacement expected next depends on this: the buffer has to be in flight still when the
    // dirty update arrives.
    ASSERT_TRUE(GetDataBufferPool().IsInFlight(*first));
    device->UpdateComputeConstantBuffers(2, handles, 0x1, reinterpret_cast<const uint8_t*>(data), sizes,
                                         offsets, bindings);
    // The old pointer is merely compared here. The state no longer refers to that buffer, so it
    // should not be dereferenced after the update.
    EXPECT_NE(state.constantBuffers.begin()->second, first);
    EXPECT_EQ(Layer().GetBoundUniformBuffer(4), state.constantBuffers.begin()->second->GetName());

    device->DestroyComputeConstantBuffers(2, handles);
    EXPECT_EQ(handles[0].object, nullptr);
    EXPECT_EQ(handles[1].object, nullptr);
    EXPECT_TRUE(state.constantBuffers.empty());
}

// A buffer a dispatch wrote gets the storage barrier once when a draw binds it; an argument buffer bound
// for storage makes the command bit wait for the next indirect draw.
TEST_P(ComputeOnMesa, BarriersFollowRealWrites)
{
    const ComputeProgramHandle program = Compile(kWriteKernel);
    ASSERT_TRUE(program.IsValid());
    // One buffer plays both roles, storage the kernel writes and arguments an indirect draw reads,
    // so two kinds of barrier are at stake.
    const ComputeBufferID output = Buffer(16 * 4, kGfxBufferFlagIndirectArgs);
    ComputeShaderKernel kernel = WriteKernel(program, output);
    device->UpdateComputeResources(kernel);
    device->DispatchComputeProgram(program, 1, 1, 1);

    // Starts after the dispatch, so the barriers counted below come from the later draws and
    // dispatch.
    Record();
    device->SetRandomWriteTargetBuffer(0, output);
    device->BeforeDrawCall();
    EXPECT_EQ(Barriers(), (CallArgs{{GL_SHADER_STORAGE_BARRIER_BIT}}));
    // The command bit stays pending because this draw reads no indirect arguments; it is left for
    // one that does.
    EXPECT_NE(device->GetMemoryBarriers().PendingBits() & GL_COMMAND_BARRIER_BIT, 0u);
    device->ClearRandomWriteTargets();
    device->BeforeDrawCall();
    device->DispatchComputeProgram(program, 1, 1, 1);
    // Neither the draw without the target nor the second dispatch sent another barrier.
    EXPECT_EQ(Barriers().size(), 1u);
    EXPECT_NE(device->GetMemoryBarriers().PendingBits() & GL_COMMAND_BARRIER_BIT, 0u);

    // With addend at its default of 0 the kernel wrote 0, 2, 4 and 6, so the vertex count read
    // here is 0. What matters is the barrier before the draw, not any pixels.
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, output, 0);
    ASSERT_EQ(Barriers().size(), 2u);
    // Tests the single bit, since other pending bits may go out in the same call.
    EXPECT_NE(static_cast<uint32_t>(Barriers()[1][0]) & GL_COMMAND_BARRIER_BIT, 0u);
}

TEST_P(ComputeOnMesa, IndirectDrawsTakeArgumentsADispatchWrote)
{
    const ComputeProgramHandle program = Compile(kArgumentsKernel);
    ASSERT_TRUE(program.IsValid());
    // Sixteen words hold both argument sets: the plain draw's from word 0 and the indexed draw's
    // from word 8, which is byte offset 32.
    const ComputeBufferID arguments = Buffer(16 * 4, kGfxBufferFlagIndirectArgs);
    ComputeShaderKernel kernel;
    kernel.randomWriteTargets.push_back(ComputeShaderResource{NameId("Args"), 0});
    device->ResolveComputeProgramResources(program, kernel, nullptr, 0, true);
    kernel.bindings.randomWriteTargets[0] = arguments;
    device->UpdateComputeResources(kernel);
    device->DispatchComputeProgram(program, 1, 1, 1);

    const Program fullScreen = MakeProgram(kFullScreenPass);
    ASSERT_TRUE(fullScreen.program->IsSupported());
    dynamic_array<uint8_t> values(kMemTempAlloc);
    // Fills the value block that Use hands to the device, so it has to run before the program is
    // used for drawing.
    fullScreen.Parameters()->PrepareValues(GetBuiltinShaderValues(*device), nullptr, nullptr, values, 0,
                                           nullptr, nullptr);
    const GfxRasterState noCulling = {0, 0, 0.0f};
    device->SetRasterState(device->CreateRasterState(noCulling));

    const std::array<uint8_t, 4> green = {0, 255, 0, 255}, black = {0, 0, 0, 255};
    ClearTarget(0, 0, 0, 1);
    Use(fullScreen, values.data());
    // An unknown argument buffer must leave the target as cleared, which is why the pixel is
    // checked before the real draw.
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, 999, 0);
    EXPECT_EQ(Pixel(32, 32), black);
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 0);
    // Two pixels far apart show that the whole triangle was drawn with the right three vertices.
    EXPECT_EQ(Pixel(8, 8), green);
    EXPECT_EQ(Pixel(60, 60), green);

    // Indexed: indices {7, 0, 1, 2} from the first index 1 (the arguments at word 8); from index 0 the
    // triangle would be degenerate.
    // A dispatch in between leaves its program current in GL: setting the draw program again must
    // make it current again.
    const uint16_t indices[4] = {7, 0, 1, 2};
    device->DispatchComputeProgram(program, 1, 1, 1);
    ClearTarget(0, 0, 0, 1);
    Use(fullScreen, values.data());
    device->DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, MakeBuffer(true, indices, sizeof(indices)),
                                            arguments, 32);
    EXPECT_EQ(Pixel(8, 8), green);
    EXPECT_EQ(Pixel(60, 60), green);

    // From vertex buffers, with and without indices; an unknown argument buffer draws nothing.
    const Program positions = MakeProgram(kPositionPass);
    ASSERT_TRUE(positions.program->IsSupported());
    dynamic_array<uint8_t> positionValues(kMemTempAlloc);
    positions.Parameters()->PrepareValues(GetBuiltinShaderValues(*device), nullptr, nullptr, positionValues, 0,
                                          nullptr, nullptr);
    // The same covering triangle as in the full-screen pass, now as vertex data: three floats per
    // vertex, hence the stride of 12.
    const float triangle[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    const VertexStreamSource stream = {MakeBuffer(false, triangle, sizeof(triangle)), 12};
    VertexChannelsInfo layout = {};
    // Three components feed a vec4 input; GL fills the missing w with 1, so the positions need no
    // divide.
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    const std::array<uint8_t, 4> blue = {0, 0, 255, 255};
    // The leading 7 points past the three vertices in the stream, so the draw must honour the
    // first index of 1 and use 0, 1 and 2.
    BufferGLES* indexBuffer = MakeBuffer(true, indices, sizeof(indices));
    // The null entry runs the draw without indices, using the arguments at byte 0; the second pass
    // uses the indexed set at byte 32.
    for (BufferGLES* index : {static_cast<BufferGLES*>(nullptr), indexBuffer})
    {
        // Cleared on each pass, so blue left by the first cannot make the second one succeed.
        ClearTarget(0, 0, 0, 1);
        Use(positions, positionValues.data());
        device->DrawBuffersIndirect(index, &stream, 1, declaration, kPrimitiveTriangles, 4321, 0);
        EXPECT_EQ(Pixel(32, 32), black);
        device->DrawBuffersIndirect(index, &stream, 1, declaration, kPrimitiveTriangles, arguments,
                                    index != nullptr ? 32 : 0);
        EXPECT_EQ(Pixel(8, 8), blue);
        EXPECT_EQ(Pixel(60, 60), blue);
    }
}

namespace
{
// Every fragment counts itself into a buffer the material names, and marks a random-write target.
const char kCountingPass[] =
    "#version 310 es\n"
    "#ifdef VERTEX\n"
    "void main() {\n"
    "  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "layout(std430, binding = 1) buffer Hits { uint hits[]; };\n"
    "layout(std430, binding = 2) buffer Marks { uint marks[]; };\n"
    "out lowp vec4 color;\n"
    "void main() { atomicAdd(hits[0], 1u); marks[1] = 9u; color = vec4(1.0); }\n"
    "#endif\n";

// Copies a compute buffer read through a float texture-buffer view into a storage buffer.
const char kTextureBufferKernel[] = "#version 310 es\n"
                                    "#extension GL_EXT_texture_buffer : require\n"
                                    "layout(local_size_x = 4) in;\n"
                                    "uniform highp samplerBuffer Source;\n"
                                    "layout(std430, binding = 0) buffer Output { uint values[]; };\n"
                                    "void main() { uint i = gl_GlobalInvocationID.x;\n"
                                    "  values[i] = uint(texelFetch(Source, int(i)).r); }\n";
} // namespace

// A draw binds the buffers its program's values name and the random-write targets; what the draw
// wrote reads back, the random-write target after its buffer-update barrier.
TEST_P(ComputeOnMesa, DrawsWriteProgramBuffersAndRandomWriteTargets)
{
    const Program counting = MakeProgram(kCountingPass);
    ASSERT_TRUE(counting.program->IsSupported());
    const ComputeBufferID hits = Buffer(4 * 4);
    const ComputeBufferID marks = Buffer(4 * 4);
    ShaderPropertySheet sheet(kMemTempAlloc);
    // Hits reaches the draw through the property sheet, so it must be set before PrepareValues
    // reads the sheet. Marks takes the other route, as a random-write target.
    sheet.SetBuffer(NameId("Hits"), hits);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    counting.Parameters()->PrepareValues(GetBuiltinShaderValues(*device), &sheet, nullptr, values, 0, nullptr,
                                         nullptr);
    const GfxRasterState noCulling = {0, 0, 0.0f};
    device->SetRasterState(device->CreateRasterState(noCulling));
    ClearTarget(0, 0, 0, 1);
    Use(counting, values.data());
    // The index matches binding 2 of the Marks block in the fragment shader.
    device->SetRandomWriteTargetBuffer(2, marks);
    device->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    device->ClearRandomWriteTargets();

    // Started after the draw, so the barrier found below was caused by reading Marks back.
    Record();
    EXPECT_EQ(Read(marks, 2), (std::vector<uint32_t>{0, 9}));
    EXPECT_EQ(Barriers(), (CallArgs{{GL_BUFFER_UPDATE_BARRIER_BIT}}));
    // The triangle covers each pixel of the target once, so the count equals the number of pixels.
    // Reading Hits after the barrier check keeps that check about Marks alone.
    EXPECT_EQ(Read(hits, 1), (std::vector<uint32_t>{uint32_t(kSize * kSize)}));
}

TEST_P(ComputeOnMesa, KernelsSampleComputeBuffersThroughTextureBufferViews)
{
    // The kernel requires the texture-buffer extension and would not compile without it.
    if (!GetGraphicsCaps().gles.hasTextureBuffer)
        GTEST_SKIP() << "no texture buffers on this driver";
    const ComputeProgramHandle program = Compile(kTextureBufferKernel);
    ASSERT_TRUE(program.IsValid());
    ComputeShaderKernel kernel;
    device->ResolveComputeProgramResources(program, kernel, nullptr, 0, false);
    // The sampled view and the storage block both appear in the buffer list.
    ASSERT_EQ(kernel.buffers.size(), 2u);
    // Stored as floats and converted to integers by the shader. Copying the raw bits instead of
    // sampling would give quite different numbers.
    const float source[4] = {3, 1, 4, 1};
    const ComputeBufferID input = Buffer(sizeof(source));
    device->SetComputeBufferData(input, source, sizeof(source), 0);
    const ComputeBufferID output = Buffer(4 * 4);
    // The list order comes from reflection, so each slot is filled by name and not by position.
    for (size_t i = 0; i < kernel.buffers.size(); ++i)
        kernel.bindings.buffers[i] = kernel.buffers[i].nameId == NameId("Source") ? input : output;
    device->UpdateComputeResources(kernel);
    device->DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(Read(output, 4), (std::vector<uint32_t>{3, 1, 4, 1}));

    // The view is made once and goes with its buffer.
    const TextureID view = device->GetComputeState().FindBuffer(input)->bufferView;
    EXPECT_NE(view, 0u);
    device->UpdateComputeResources(kernel);
    // A second update with the same bindings must reuse the view instead of making another.
    EXPECT_EQ(device->GetComputeState().FindBuffer(input)->bufferView, view);
}

namespace
{
// One group is 2 x 2 invocations, enough to turn each texel of a 2 x 2 texture green.
const char kImageKernel[] =
    "#version 310 es\n"
    "layout(local_size_x = 2, local_size_y = 2) in;\n"
    "layout(rgba8, binding = 0) writeonly uniform highp image2D Target;\n"
    "void main() { imageStore(Target, ivec2(gl_GlobalInvocationID.xy), vec4(0.0, 1.0, 0.0, 1.0)); }\n";
} // namespace

// A kernel writes a texture through an image; sampling it afterwards needs the texture-fetch barrier,
// which goes out with the next draw.
TEST_P(ComputeOnMesa, ImagesWrittenByAKernelAreFencedBeforeSampling)
{
    // The texture starts as zeros, so any green found later was written by the kernel.
    const uint8_t pixels[16] = {};
    const TextureID texture = device->AllocateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0, 0,
                            0);
    const ComputeProgramHandle program = Compile(kImageKernel);
    ASSERT_TRUE(program.IsValid());
    ComputeShaderKernel kernel;
    device->ResolveComputeProgramResources(program, kernel, nullptr, 0, false);
    ASSERT_EQ(kernel.randomWriteTargets.size(), 1u);
    // The target list takes buffer ids as well, and this bit marks the id as a texture.
    kernel.bindings.randomWriteTargets[0] = texture | kComputeRandomWriteTextureBit;
    Record();
    device->UpdateComputeResources(kernel);
    device->DispatchComputeProgram(program, 1, 1, 1);
    const CallArgs images = recorder->Arguments("glBindImageTexture");
    ASSERT_EQ(images.size(), 1u);
    // Argument 0 is the image unit, 5 the access and 6 the format. They match the binding, the
    // writeonly qualifier and the rgba8 layout in the source.
    EXPECT_EQ(images[0][0], 0.0);
    EXPECT_EQ(images[0][5], GL_WRITE_ONLY);
    EXPECT_EQ(images[0][6], GL_RGBA8);

    const GfxTextureParam sampled = {0, 0, texture};
    // Binding the texture for the fragment stage makes the next draw a reader of what the kernel
    // wrote, which is what calls for the barrier.
    device->SetTextures(kShaderFragment, 1, &sampled);
    device->BeforeDrawCall();
    EXPECT_EQ(Barriers(), (CallArgs{{GL_TEXTURE_FETCH_BARRIER_BIT}}));
    const uint32_t name = static_cast<uint32_t>(device->GetNativeTexturePointer(texture));
    const std::vector<uint8_t> texels = ReadTextureLevelGLES(GL(), name, GL_TEXTURE_2D, 0, 0, 2, 2);
    // Four texels of four bytes each, all opaque green.
    EXPECT_EQ(texels, (std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}));
    // TearDown releases programs and compute buffers but knows nothing of textures, so the test
    // deletes its own.
    device->DeleteTexture(texture);
}
