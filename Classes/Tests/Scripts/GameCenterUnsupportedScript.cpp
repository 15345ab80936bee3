// GameCenterUnsupportedScript: signs in where there is no game centre, reports a score, logs what each
// callback heard and in which frame, and quits a few frames later.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Social/GameCenterPlatform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Start sends both requests one after the other, the static callbacks log the answers, and Update
// ends the run by its own count without looking at them.
class GameCenterUnsupportedScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(GameCenterUnsupportedScript, PlimoEngine::MonoBehaviour)
public:
    static void OnSignIn(bool success, brenic::Ref<System::String> error);
    static void OnScore(bool success);

private:
    void Start();
    void Update();
    int32_t m_Frames = 0;
};

// The error may be null, and "<null>" in the log tells that apart from an empty text.
void GameCenterUnsupportedScript::OnSignIn(bool success, brenic::Ref<System::String> error)
{
    char line[160];
    // The string made by ToUtf8 lives until the end of this statement, so its c_str stays valid
    // while snprintf copies it. A long error is cut to fit the 160 bytes.
    std::snprintf(line, sizeof line, "GameCenterUnsupportedScript: frame %d sign-in %d %s",
                  PlimoEngine::Time::get_frameCount(), success ? 1 : 0,
                  error ? brenic::Strings::ToUtf8(error).c_str() : "<null>");
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}

// Logs the result as a word, where the sign-in line has 1 or 0.
void GameCenterUnsupportedScript::OnScore(bool success)
{
    char line[96];
    std::snprintf(line, sizeof line, "GameCenterUnsupportedScript: frame %d score %s",
                  PlimoEngine::Time::get_frameCount(), success ? "true" : "false");
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}

void GameCenterUnsupportedScript::Start()
{
    namespace Social = PlimoEngine::SocialPlatforms;
    brenic::Ref<Social::ISocialService> service(brenic::New<Social::GameCenter::GameCenterPlatform>());
    brenic::ClassRecord* self = brenic::ClassOf<GameCenterUnsupportedScript>();
    char line[96];
    // Logged before Authenticate, so this line comes first even if a callback is called from
    // within the request. Comparing its frame with those of the callbacks shows how late each
    // answer came.
    std::snprintf(line, sizeof line, "GameCenterUnsupportedScript: frame %d signing in",
                  PlimoEngine::Time::get_frameCount());
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    service->Authenticate(service->GetLocalUser(),
                          brenic::NewDelegate<Social::SignInCallback>(nullptr, brenic::FindMethod(self, "OnSignIn", -1)));
    // Sent without waiting for the sign-in callback, so the score is reported whatever the
    // sign-in's result.
    service->ReportScore(12, brenic::Strings::FromUtf8("board"),
                         brenic::NewDelegate<Social::BoolCallback>(nullptr, brenic::FindMethod(self, "OnScore", -1)));
}

void GameCenterUnsupportedScript::Update()
{
    // Counts updates from the first one, whether or not a callback was heard, so a missing answer
    // cannot keep the run going. The test for equality asks for the quit once, in the fifth
    // update.
    if (++m_Frames == 5)
        PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::GameCenterUnsupportedScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "GameCenterUnsupportedScript")
{
    // Start finds both callbacks by these names, so a renamed method needs its string changed here
    // and there.
    d.Method("OnSignIn", &PlimoPlayerTests::GameCenterUnsupportedScript::OnSignIn);
    d.Method("OnScore", &PlimoPlayerTests::GameCenterUnsupportedScript::OnScore);
}
