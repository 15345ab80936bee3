/*
 * Answers look-ups by name for descriptor classes, protocol methods and class properties. The
 * setters and the queries build the same prefixed key, such as "class MTLCompileOptions", and meet
 * in one mutex-guarded set of names marked missing. A class must also stand in the fixed table to
 * be found, while a method or property counts as present unless it is marked. The marks are
 * process-wide and stay until they are cleared one by one or all at once.
 */
#include "Platform/Metal/MetalRuntime.h"

#include "Platform/Metal/MetalLibrary.h"
#include "Platform/Metal/MetalPipeline.h"
#include "Platform/Metal/MetalResources.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace mtl
{
namespace
{
template <class T>
Object* Make()
{
    return new T();
}

const Class kClasses[] = {
    {"MTLDepthStencilDescriptor", &Make<DepthStencilDescriptor>},
    {"MTLStencilDescriptor", &Make<StencilDescriptor>},
    {"MTLRenderPipelineDescriptor", &Make<RenderPipelineDescriptor>},
    {"MTLComputePipelineDescriptor", &Make<ComputePipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &Make<RenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &Make<RenderPassDescriptor>},
    {"MTLRenderPassAttachmentDescriptor", &Make<RenderPassAttachmentDescriptor>},
    {"MTLRenderPassColorAttachmentDescriptor", &Make<RenderPassColorAttachmentDescriptor>},
    {"MTLRenderPassDepthAttachmentDescriptor", &Make<RenderPassDepthAttachmentDescriptor>},
    {"MTLRenderPassStencilAttachmentDescriptor", &Make<RenderPassStencilAttachmentDescriptor>},
    {"MTLSamplerDescriptor", &Make<SamplerDescriptor>},
    {"MTLVertexDescriptor", &Make<VertexDescriptor>},
    {"MTLVertexAttributeDescriptor", &Make<VertexAttributeDescriptor>},
    {"MTLVertexBufferLayoutDescriptor", &Make<VertexBufferLayoutDescriptor>},
    {"MTLTextureDescriptor", &Make<TextureDescriptor>},
    {"MTLCompileOptions", &Make<CompileOptions>},
};

// Guards s_Missing. The two helpers below and ResetRuntimeSettings each take it for one set
// operation; it is not recursive, so none of them may be called with it held.
std::mutex s_Mutex;
std::set<std::string> s_Missing;

bool IsMissing(const std::string& key)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Missing.count(key) != 0;
}

void SetMissing(const std::string& key, bool missing)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (missing)
        s_Missing.insert(key);
    else
        s_Missing.erase(key);
}
} // namespace

Bundle* FrameworkBundle()
{
    // Made with the process, so it is live before any case counts the layer's objects.
    static Bundle* bundle = new Bundle();
    return bundle;
}

namespace
{
// The constructor runs during static initialisation and forces the function-local static in
// FrameworkBundle, which would otherwise be made on the first call.
struct MakeBundleAtStart
{
    MakeBundleAtStart() { FrameworkBundle(); }
} s_MakeBundleAtStart;
} // namespace

const Class* ClassNamed(const char* name)
{
    // The null test comes first because the key is built from name.
    if (name == nullptr || IsMissing(std::string("class ") + name))
        return nullptr;
    for (const Class& entry : kClasses)
        if (std::strcmp(entry.name(), name) == 0)
            return &entry;
    return nullptr;
}

bool ProtocolDeclaresMethod(const char* protocol, const char* selector)
{
    // A protocol or selector this layer has never heard of also gives true, since only marked
    // names are refused.
    return !IsMissing(std::string("method ") + protocol + " " + selector);
}

bool ClassHasProperty(const char* className, const char* property)
{
    return !IsMissing(std::string("property ") + className + " " + property);
}

void SetClassMissing(const char* name, bool missing)
{
    SetMissing(std::string("class ") + name, missing);
}

void SetProtocolMethodMissing(const char* protocol, const char* selector, bool missing)
{
    SetMissing(std::string("method ") + protocol + " " + selector, missing);
}

void SetClassPropertyMissing(const char* className, const char* property, bool missing)
{
    SetMissing(std::string("property ") + className + " " + property, missing);
}

void ResetRuntimeSettings()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Missing.clear();
}
} // namespace mtl
