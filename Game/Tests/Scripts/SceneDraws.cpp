#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/Describe.h"

#include <string>

namespace PE = PlimoEngine;

// Writes the scene's first draw from the engine's random stream as it wakes, then draws once a frame, as
// the people of a scene do while it runs, for the given frames; then it loads the next scene, or quits when
// it names none.
class SceneDraws : public PE::MonoBehaviour
{
    PLIMO_CLASS(SceneDraws, PE::MonoBehaviour)
public:
    int32_t frames;
    int32_t next;

private:
    int32_t drawn = 0;

    void Awake() { LogLine("First draw of the scene " + FloatText(PE::Random::get_value())); }
    void Update()
    {
        if (drawn++ < frames)
        {
            PE::Random::get_value();
            return;
        }
        if (next >= 0)
            PE::SceneManagement::SceneManager::LoadScene(next);
        else
            PE::Application::Quit();
        frames = 1 << 30;
    }
};

PLIMO_DESCRIBE(SceneDraws, kMarrowtideTestsImage, "", "SceneDraws")
{
    d.Field("frames", &SceneDraws::frames, brenic::kFieldPublic)
        .Field("next", &SceneDraws::next, brenic::kFieldPublic)
        .Field("drawn", &SceneDraws::drawn);
}
