/*
 * Sets up a GL call layer for each test, records its calls, and puts the real function table back
 * before the context goes.
 */
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"

#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

ContextNameGLES TestContextDefaults::GetDefaultVertexArray()
{
    // Made once and then reused; below ES 3.1 the name stays 0.
    if (vertexArray.name == 0 && m_Layer.Level() >= kContextLevelES31)
        vertexArray = m_Layer.GenVertexArray();
    return vertexArray;
}

void CallLayerFixture::SetUp()
{
    GLContextFixture::SetUp();
    if (HasFatalFailure())
        return;
    layer = std::make_unique<CallLayerGLES>();
    defaults = std::make_unique<TestContextDefaults>(*layer);
    defaults->framebuffer = {0, GetCurrentNativeContext()};
    level = Level();
    {
        fstest::ConsoleCapture quiet;
        layer->InitCallLayer(level);
    }
    layer->ResetState(*defaults);
    recorder = std::make_unique<RecorderGLES>(layer->GL());
}

void CallLayerFixture::TearDown()
{
    // The recorder goes before the table it was built on is restored.
    recorder.reset();
    if (m_RealTable != nullptr)
        layer->GL() = *m_RealTable;
    if (layer != nullptr)
        DrainGLErrors();
    defaults.reset();
    layer.reset();
    GLContextFixture::TearDown();
}

void CallLayerFixture::DrainGLErrors()
{
    // At most 16 reads, so a glGetError that keeps failing cannot hang the test.
    for (int i = 0; i < 16 && layer->GL().glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

void CallLayerFixture::ReplaceSlots(const std::function<void(EntryPointsGLES&)>& change)
{
    recorder.reset();
    // Saved on the first replacement only; a second would save the fakes.
    if (m_RealTable == nullptr)
        m_RealTable = std::make_unique<EntryPointsGLES>(layer->GL());
    change(layer->GL());
    recorder = std::make_unique<RecorderGLES>(layer->GL());
}
