#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace PlimoPlayerTests
{
// Logs, in every late update (after the animation stages of the frame), the intensity of every light by
// its game object's name, as "frame <n> light <name> intensity <value>", and quits at frame quitAtFrame.
class LightLogger : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LightLogger, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { quitAtFrame = 3; }
    int32_t quitAtFrame;

private:
    void LateUpdate()
    {
        const int32_t frame = PlimoEngine::Time::get_frameCount();
        dynamic_array<::Object*> lights(kMemTempAlloc);
        ::Object::FindObjectsOfType(Light::GetClassTypeRecord(), lights);
        std::vector<std::pair<std::string, float>> found;
        for (::Object* object : lights)
        {
            const Light& light = *static_cast<Light*>(object);
            if (light.IsAttached())
                found.emplace_back(light.GetGameObject().GetName(), light.GetSharedLightData()->m_Intensity);
        }
        std::sort(found.begin(), found.end());
        for (const auto& [name, intensity] : found)
            ConsolePrintf("frame %d light %s intensity %.4f\n", frame, name.c_str(), intensity);
        if (frame == quitAtFrame)
            PlimoEngine::Application::Quit();
    }
    friend struct brenic::Describe<LightLogger>;
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::LightLogger, kPlimoPlayerTestsImage, "PlimoPlayerTests", "LightLogger")
{
    d.Field("quitAtFrame", &PlimoPlayerTests::LightLogger::quitAtFrame, brenic::kFieldPublic);
}
