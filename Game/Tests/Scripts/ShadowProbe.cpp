#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/ShadowLight.h"
#include "Game/World/ShadowMap.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

// On its first frame asks the scene's shadow map whether each point stands in baked shadow, logs the
// answers ("shadow probe: x z in" or "out", or that the scene has no map) and quits.
class ShadowProbe : public PE::MonoBehaviour
{
    PLIMO_CLASS(ShadowProbe, PE::MonoBehaviour)
public:
    Ref<brenic::Array<PE::Vector3>> points;

private:
    void Update()
    {
        Ref<Marrowtide::ShadowLight> light = Marrowtide::ShadowLight::get_Instance();
        if (!PE::Object::op_Implicit(light) || !PE::Object::op_Implicit(light->shadowMap))
            LogLine("shadow probe: no shadow map");
        else
            for (int32_t i = 0; points && i < points->GetLength(); ++i)
            {
                const PE::Vector3 p = (*points)[i];
                LogLine("shadow probe: " + FloatText(p.x) + " " + FloatText(p.z) + " " +
                        (light->shadowMap->IsInShadow(p) ? "in" : "out"));
            }
        PE::Application::Quit();
    }

    friend struct brenic::Describe<ShadowProbe>;
};

PLIMO_DESCRIBE(ShadowProbe, kMarrowtideTestsImage, "", "ShadowProbe")
{
    d.Field("points", &ShadowProbe::points, brenic::kFieldPublic);
}
