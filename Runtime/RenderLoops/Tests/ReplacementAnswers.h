#pragma once

#include "Runtime/RenderLoops/Lighting/LightingServices.h"

#include <map>

class Shader;

// Lighting services whose replacement sub-shader comes from a table by the object's shader, for the tag
// the case asks with (any other tag: none). The loop cases check the loops draw what the answer names;
// the lighting binding's own rule is tested where it lives.
class ScopedReplacementAnswers
{
public:
    ScopedReplacementAnswers(std::map<const Shader*, int32_t> answers, int32_t tag)
    {
        Table() = std::move(answers);
        Tag() = tag;
        LightingServices services = GetLightingServices();
        services.replacementSubShaderIndex = &Answer;
        SetLightingServices(services);
    }
    ~ScopedReplacementAnswers()
    {
        LightingServices services = GetLightingServices();
        services.replacementSubShaderIndex = nullptr;
        SetLightingServices(services);
        Table().clear();
    }
    ScopedReplacementAnswers(const ScopedReplacementAnswers&) = delete;
    ScopedReplacementAnswers& operator=(const ScopedReplacementAnswers&) = delete;

private:
    static std::map<const Shader*, int32_t>& Table()
    {
        static std::map<const Shader*, int32_t> table;
        return table;
    }
    static int32_t& Tag()
    {
        static int32_t tag = 0;
        return tag;
    }
    static int32_t Answer(const Shader& shader, const Shader* replacement, const SharedMaterialData*, int32_t tag)
    {
        if (replacement == nullptr || tag != Tag())
            return -1;
        const auto found = Table().find(&shader);
        return found != Table().end() ? found->second : -1;
    }
};
