// GameCenterKitScript: installs the recording kit in Awake (before anything looks the kit up), signs
// in, reports a score and loads the two friends the kit has, completing each kit request on the kit's
// threads, and logs every callback with its frame; quits a few frames after the last one.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Social/GameCenterPlatform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/GameKit/Testing/RecordingGameKit.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// The three callbacks are static and are bound by name, so the object itself holds only the
// countdown to the quit. Requests go out in Start, the answers are counted in a file-level
// counter, and Update watches that counter.
class GameCenterKitScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(GameCenterKitScript, PlimoEngine::MonoBehaviour)
public:
    static void OnSignIn(bool success, brenic::Ref<System::String> error);
    static void OnScore(bool success);
    static void OnFriends(bool success);

private:
    void Awake();
    void Start();
    void Update();
    int32_t m_Frames = 0;
};

namespace
{
// Lives for the process: the kit's classes stay registered once looked up.
gamekit::RecordingKit& GameCenterKitScriptKit()
{
    // Created on the first call, which comes from Awake, and never deleted, so no destructor runs
    // for it at exit.
    static gamekit::RecordingKit* kit = new gamekit::RecordingKit();
    return *kit;
}

// Callbacks heard so far, of any kind. It stands outside the class because the static callbacks
// have no instance to count in.
int32_t s_GameCenterKitHeard = 0;

// Shared end of the three callbacks: counts one answer, whether it succeeded or failed, and logs
// it with the current frame.
void LogGameCenterKitHeard(const char* what, bool success)
{
    ++s_GameCenterKitHeard;
    char line[128];
    std::snprintf(line, sizeof line, "GameCenterKitScript: frame %d %s %d", PlimoEngine::Time::get_frameCount(),
                  what, success ? 1 : 0);
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
}
} // namespace

void GameCenterKitScript::OnSignIn(bool success, brenic::Ref<System::String>)
{
    LogGameCenterKitHeard("sign-in", success);
}

void GameCenterKitScript::OnScore(bool success)
{
    LogGameCenterKitHeard("score", success);
}

// The callback brings only a success flag, so the list is fetched from the local user through a
// newly made platform object.
void GameCenterKitScript::OnFriends(bool success)
{
    namespace Social = PlimoEngine::SocialPlatforms;
    brenic::Ref<Social::ISocialService> service(brenic::New<Social::GameCenter::GameCenterPlatform>());
    brenic::Ref<Social::Profiles> friends = service->GetLocalUser()->get_friends();
    char what[64];
    // A null list is logged as -1, which keeps it apart from an empty one, logged as 0. With two
    // friends loaded successfully the line ends in "friends 2 1".
    std::snprintf(what, sizeof what, "friends %d", friends ? friends->GetLength() : -1);
    LogGameCenterKitHeard(what, success);
}

// The friends are filled in before Install, so the kit already has them when Start sends its first
// request.
void GameCenterKitScript::Awake()
{
    gamekit::RecordingKit& kit = GameCenterKitScriptKit();
    kit.friends = {{"Bo", "G:2", true, false}, {"Cy", "G:3", true, true}};
    kit.Install();
}

void GameCenterKitScript::Start()
{
    namespace Social = PlimoEngine::SocialPlatforms;
    brenic::Ref<Social::ISocialService> service(brenic::New<Social::GameCenter::GameCenterPlatform>());
    brenic::ClassRecord* self = brenic::ClassOf<GameCenterKitScript>();
    // The delegate has no target object because OnSignIn is static. FindMethod takes the method's
    // name as text, so this string and the one in the describe block have to stay the same.
    service->Authenticate(service->GetLocalUser(),
                          brenic::NewDelegate<Social::SignInCallback>(nullptr, brenic::FindMethod(self, "OnSignIn", -1)));
    // Completes the sign-in request before the score and the friends are asked for. Those two are
    // then requested together and completed by the second CompleteAll.
    GameCenterKitScriptKit().CompleteAll();
    service->ReportScore(12, brenic::Strings::FromUtf8("board"),
                         brenic::NewDelegate<Social::BoolCallback>(nullptr, brenic::FindMethod(self, "OnScore", -1)));
    service->LoadFriends(service->GetLocalUser(),
                         brenic::NewDelegate<Social::BoolCallback>(nullptr, brenic::FindMethod(self, "OnFriends", -1)));
    GameCenterKitScriptKit().CompleteAll();
}

void GameCenterKitScript::Update()
{
    // The && keeps m_Frames at 0 until three callbacks are counted. If the third is heard before
    // the update of frame 10, m_Frames becomes 1, 2 and 3 in frames 10, 11 and 12, and frame 12
    // quits.
    if (s_GameCenterKitHeard >= 3 && ++m_Frames == 3)
        PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::GameCenterKitScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "GameCenterKitScript")
{
    d.Method("OnSignIn", &PlimoPlayerTests::GameCenterKitScript::OnSignIn);
    d.Method("OnScore", &PlimoPlayerTests::GameCenterKitScript::OnScore);
    d.Method("OnFriends", &PlimoPlayerTests::GameCenterKitScript::OnFriends);
}
