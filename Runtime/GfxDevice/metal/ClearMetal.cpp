// A clear inside an open pass: a quad on the far plane drawn with the clear programs, every state put back
// afterwards. (A clear with no pass open rides on the next pass's load actions instead.)

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cstring>

namespace
{
// Both stages live in one source string, and three things must agree with CreateClearResources:
// the two entry names, the attribute numbers 0 and 1, and the layout of Globals_Type, two matrices
// of 64 bytes each. The vertex stage applies ObjectToWorld and then MatrixVP as sums of columns;
// the colour passes through to the fragment stage unchanged.
const char kClearSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct Globals_Type\n"
    "{\n"
    "    float4 hlslcc_mtx4x4plimo_ObjectToWorld[4];\n"
    "    float4 hlslcc_mtx4x4plimo_MatrixVP[4];\n"
    "};\n"
    "struct Mtl_VertexIn\n"
    "{\n"
    "    float4 POSITION0 [[ attribute(0) ]];\n"
    "    half4 COLOR0 [[ attribute(1) ]];\n"
    "};\n"
    "struct Mtl_VertexOut\n"
    "{\n"
    "    float4 mtl_Position [[ position ]];\n"
    "    half4 COLOR0 [[ user(COLOR0) ]];\n"
    "};\n"
    "vertex Mtl_VertexOut mtlClearVertexShader(constant Globals_Type& Globals [[ buffer(0) ]],\n"
    "                                          Mtl_VertexIn input [[ stage_in ]])\n"
    "{\n"
    "    Mtl_VertexOut output;\n"
    "    float4 u_xlat0 = input.POSITION0.yyyy * Globals.hlslcc_mtx4x4plimo_ObjectToWorld[1];\n"
    "    u_xlat0 = Globals.hlslcc_mtx4x4plimo_ObjectToWorld[0] * input.POSITION0.xxxx + u_xlat0;\n"
    "    u_xlat0 = Globals.hlslcc_mtx4x4plimo_ObjectToWorld[2] * input.POSITION0.zzzz + u_xlat0;\n"
    "    u_xlat0 = u_xlat0 + Globals.hlslcc_mtx4x4plimo_ObjectToWorld[3];\n"
    "    float4 u_xlat1 = u_xlat0.yyyy * Globals.hlslcc_mtx4x4plimo_MatrixVP[1];\n"
    "    u_xlat1 = Globals.hlslcc_mtx4x4plimo_MatrixVP[0] * u_xlat0.xxxx + u_xlat1;\n"
    "    u_xlat1 = Globals.hlslcc_mtx4x4plimo_MatrixVP[2] * u_xlat0.zzzz + u_xlat1;\n"
    "    output.mtl_Position = Globals.hlslcc_mtx4x4plimo_MatrixVP[3] * u_xlat0.wwww + u_xlat1;\n"
    "    output.COLOR0 = input.COLOR0;\n"
    "    return output;\n"
    "}\n"
    "fragment half4 mtlClearFragmentShader(Mtl_VertexOut input [[ stage_in ]])\n"
    "{\n"
    "    return input.COLOR0;\n"
    "}\n";

const char* const kClearProgramName = "Hidden/InternalClearMetal";
// Position and colour.
const int kClearChannelMask = 5;
} // namespace

// Builds only what is missing, so it can be called repeatedly. ClearByDrawing calls it whenever
// either program is null, which is how a failed compile gets its retry.
void GfxDeviceMetal::CreateClearResources()
{
    const char* entries[2] = {"mtlClearVertexShader", "mtlClearFragmentShader"};
    for (int i = 0; i < 2; ++i)
    {
        if (m_ClearPrograms[i] != nullptr)
            continue;
        // The stage number is i + 1, giving 1 for vertex and 2 for fragment. The source length
        // leaves out the string's terminating zero.
        GpuProgramMetal* program = PLIMO_NEW(GpuProgramMetal, kMemGfxDevice)();
        // A program that does not compile is not kept: the next clear tries again.
        if (!program->CreateFromSourceWithStage(i + 1, kClearSource, sizeof(kClearSource) - 1, entries[i]))
        {
            PLIMO_DELETE(program, kMemGfxDevice);
            continue;
        }
        program->SetName(kClearProgramName);
        m_ClearPrograms[i] = program;
    }
    if (m_ClearPrograms[0] != nullptr)
    {
        // Vertex channels 0 and 2 feed attributes 0 and 1. They are the two bits set in
        // kClearChannelMask, 1 + 4 = 5, so the mask and these calls must change together.
        m_ClearPrograms[0]->SetVertexInputIndex(0, 0);
        m_ClearPrograms[0]->SetVertexInputIndex(2, 1);
    }
    // Both parameter blocks are made together, so testing the first is enough, and a retry after a
    // failed compile does not add the matrices twice. The fragment stage's block stays empty
    // because its shader reads no constants.
    if (m_ClearParams[0] == nullptr)
    {
        m_ClearParams[0] = PLIMO_NEW(GpuProgramParameters, kMemGfxDevice)();
        m_ClearParams[1] = PLIMO_NEW(GpuProgramParameters, kMemGfxDevice)();
        ConstantBuffer globals;
        globals.name = 0;
        // Two 4x4 float matrices: ObjectToWorld at byte 0 and MatrixVP at byte 64, which ends at
        // 128.
        globals.size = 128;
        globals.bindIndex = 0;
        m_ClearParams[0]->GetConstantBuffers().push_back(globals);
        m_ClearParams[0]->AddMatrixParam("plimo_ObjectToWorld", 0, 0, 0, 4, 4, 0, 0, nullptr);
        m_ClearParams[0]->AddMatrixParam("plimo_MatrixVP", 64, 0, 0, 4, 4, 0, 0, nullptr);
    }
}

// The pointers are nulled so that a later ClearByDrawing sees the resources as missing and builds
// them again.
void GfxDeviceMetal::ReleaseClearResources()
{
    for (int i = 0; i < 2; ++i)
    {
        PLIMO_DELETE(m_ClearPrograms[i], kMemGfxDevice);
        PLIMO_DELETE(m_ClearParams[i], kMemGfxDevice);
        m_ClearPrograms[i] = nullptr;
        m_ClearParams[i] = nullptr;
    }
}

// Goes through the device's ordinary state setters and immediate drawing, so whatever it sets has
// to be saved first and put back after the quad. A state added to the clear needs both a saved
// copy and a restoring call. The viewport is left alone, so the quad fills the current one.
void GfxDeviceMetal::ClearByDrawing(uint32_t clearFlags, const ColorRGBA& color)
{
    if (m_ClearPrograms[0] == nullptr || m_ClearPrograms[1] == nullptr)
        CreateClearResources();

    // What the clear replaces, to put back afterwards.
    const MetalBlendState* blend = m_BlendState;
    const MetalRasterState* raster = m_RasterState;
    const MetalDepthState* depth = m_DepthState;
    const MetalStencilState* stencil = m_StencilState;
    const int stencilRef = m_StencilRef;
    const bool wireframe = m_Wireframe;
    const GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* params[kShaderTypeCount];
    // Only the pointers are copied; the programs and parameters still belong to their owners.
    std::memcpy(static_cast<void*>(programs), m_Programs, sizeof(programs));
    std::memcpy(static_cast<void*>(params), m_ProgramParams, sizeof(params));
    // The matrices are held by value because the setters below overwrite the device's own.
    const Matrix4x4f world = GetWorldMatrix();
    const Matrix4x4f view = GetViewMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    // The quad takes its constants from the same ring, so the interrupted draw's block is recorded
    // before anything can move the ring on. RestoreBlock at the end is the other half.
    m_ConstantRing.SaveBlock();

    // Stages other than vertex and fragment stay null, so none of the interrupted draw's programs
    // is passed along with the clear's.
    const GpuProgram* clearPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* clearParams[kShaderTypeCount] = {};
    clearPrograms[kShaderVertex] = m_ClearPrograms[0];
    clearPrograms[kShaderFragment] = m_ClearPrograms[1];
    clearParams[kShaderVertex] = m_ClearParams[0];
    clearParams[kShaderFragment] = m_ClearParams[1];
    SetShadersThreadable(clearPrograms, clearParams, nullptr);

    GfxBlendState blendDesc;
    std::memset(&blendDesc, 0, sizeof(blendDesc));
    // 15 enables the four colour channels. With 0 the quad is still drawn but leaves colour
    // untouched, which lets one draw serve a clear of depth or stencil alone.
    blendDesc.renderTarget[0].writeMask = (clearFlags & kGfxClearColor) != 0 ? 15 : 0;
    blendDesc.renderTarget[0].srcBlend = kBlendOne;
    blendDesc.renderTarget[0].srcBlendAlpha = kBlendOne;
    GfxDepthState depthDesc = {uint8_t((clearFlags & kGfxClearDepth) != 0 ? 1 : 0), 8};
    GfxStencilState stencilDesc;
    std::memset(&stencilDesc, 0, sizeof(stencilDesc));
    const bool clearStencil = (clearFlags & kGfxClearStencil) != 0;
    stencilDesc.enabled = clearStencil ? 1 : 0;
    stencilDesc.readMask = 0xFF;
    stencilDesc.writeMask = 0xFF;
    // Front and back get the same settings, so the winding of the quad does not matter to the
    // stencil.
    stencilDesc.front.func = stencilDesc.back.func = 8;
    stencilDesc.front.pass = stencilDesc.back.pass = clearStencil ? 1 : 0;
    GfxRasterState rasterDesc = {0, 0, 0.0f};
    SetBlendState(CreateBlendState(blendDesc));
    SetDepthState(CreateDepthState(depthDesc));
    SetStencilState(CreateStencilState(stencilDesc), 0);
    SetRasterState(CreateRasterState(rasterDesc));
    SetWireframe(false);

    // A unit square on the far plane of a 0..1 projection: cleared depth becomes the far value.
    Matrix4x4f ortho;
    // With x and y running from 0 to 1, the unit square covers the whole viewport. The vertices' z
    // of -100 lies at the far distance of 100 given here, so changing one means changing the
    // other.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    SetProjectionMatrix(ortho);
    // View and world are identity so that the vertices reach the projection unchanged.
    SetViewMatrix(identity);
    SetWorldMatrix(identity);
    ImmediateBegin(kPrimitiveQuads, kClearChannelMask);
    // Set once before the vertices, so the four corners share it and the interpolated colour is
    // constant across the quad.
    ImmediateColor(color.r, color.g, color.b, color.a);
    ImmediateVertex(0.0f, 0.0f, -100.0f);
    ImmediateVertex(0.0f, 1.0f, -100.0f);
    ImmediateVertex(1.0f, 1.0f, -100.0f);
    ImmediateVertex(1.0f, 0.0f, -100.0f);
    ImmediateEnd();

    SetWireframe(wireframe);
    SetShadersThreadable(programs, params, nullptr);
    SetBlendState(reinterpret_cast<const DeviceBlendState*>(blend));
    SetRasterState(reinterpret_cast<const DeviceRasterState*>(raster));
    SetDepthState(reinterpret_cast<const DeviceDepthState*>(depth));
    // The reference goes back together with the state, because the clear replaced it with 0.
    SetStencilState(reinterpret_cast<const DeviceStencilState*>(stencil), stencilRef);
    SetProjectionMatrix(projection);
    SetViewMatrix(view);
    SetWorldMatrix(world);
    // The ring is not rewound: the saved block is copied to a new place, so the constants the quad
    // was bound to are not overwritten while the GPU may still need them.
    m_ConstantRing.RestoreBlock();
}
