// MessageQueueScript: plays a native producer of the platform's message queue. In its first Update it
// queues, for the delivery after the scripts' update: a message to an object that does not exist, one to a
// method its object lacks, a string to itself (whose receipt queues another message, delivered in the same
// pass), an int to itself by its root path, and arrays nested twelve deep. Each receipt is logged with the
// frame.

#include "Classes/Messages/PlatformMessages.h"
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <cstring>

namespace PlimoPlayerTests
{
class MessageQueueScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MessageQueueScript, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { queued = false; }
    void OnQueued(brenic::Ref<System::Object> value);

private:
    void Update();
    bool queued;
};
} // namespace PlimoPlayerTests

namespace
{
void MessageQueueLog(const char* text)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(text));
}

// How many arrays of one element are nested before a null or a non-array.
int MessageNestedArrays(brenic::Ref<System::Object> value)
{
    int depth = 0;
    for (;;)
    {
        brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> array =
            brenic::As<brenic::Array<brenic::Ref<System::Object>>>(value);
        if (!array || array->GetLength() != 1)
            return depth;
        ++depth;
        value = (*array)[0];
    }
}
} // namespace

namespace PlimoPlayerTests
{
void MessageQueueScript::Update()
{
    if (queued)
        return;
    queued = true;
    const core::string self = brenic::Strings::ToUtf8(get_name());
    PlatformMessageQueue& queue = GetPlatformMessageQueue();
    queue.Enqueue("NoSuchObject", "OnQueued", MessageArgument());
    queue.Enqueue(self.c_str(), "NoSuchMethod", MessageArgument());
    MessageArgument text;
    text.type = MessageArgument::kString;
    text.stringChars = const_cast<char*>("first");
    text.stringLength = 5;
    queue.Enqueue(self.c_str(), "OnQueued", text);
    MessageArgument number;
    number.type = MessageArgument::kInteger;
    number.intValue = 7;
    queue.Enqueue(("/" + self).c_str(), "OnQueued", number);
    // Twelve arrays, each holding the next; the innermost holds an int.
    MessageArgument levels[13];
    levels[12].type = MessageArgument::kInteger;
    for (int i = 11; i >= 0; --i)
    {
        levels[i].type = MessageArgument::kArray;
        levels[i].count = 1;
        levels[i].elements = &levels[i + 1];
    }
    queue.Enqueue(self.c_str(), "OnQueued", levels[0]);
    char line[96];
    std::snprintf(line, sizeof(line), "MessageQueueScript: queued at frame %d",
                  PlimoEngine::Time::get_frameCount());
    MessageQueueLog(line);
}

void MessageQueueScript::OnQueued(brenic::Ref<System::Object> value)
{
    char line[160];
    const int frame = PlimoEngine::Time::get_frameCount();
    brenic::Ref<System::String> text = brenic::As<System::String>(value);
    if (text)
    {
        const core::string utf8 = brenic::Strings::ToUtf8(text);
        std::snprintf(line, sizeof(line), "MessageQueueScript: got \"%s\" at frame %d", utf8.c_str(), frame);
        MessageQueueLog(line);
        if (utf8 == "first")
        {
            MessageArgument again;
            again.type = MessageArgument::kString;
            again.stringChars = const_cast<char*>("again");
            again.stringLength = 5;
            GetPlatformMessageQueue().Enqueue(brenic::Strings::ToUtf8(get_name()).c_str(), "OnQueued", again);
        }
        return;
    }
    const int depth = MessageNestedArrays(value);
    if (depth > 0)
        std::snprintf(line, sizeof(line), "MessageQueueScript: got %d nested arrays at frame %d", depth,
                      frame);
    else
        std::snprintf(line, sizeof(line), "MessageQueueScript: got a value at frame %d:", frame);
    MessageQueueLog(line);
    // The value's own text on the next line.
    if (depth == 0)
        PlimoEngine::Debug::Log(value);
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::MessageQueueScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "MessageQueueScript")
{
    d.Field("queued", &PlimoPlayerTests::MessageQueueScript::queued);
    d.Method("OnQueued", &PlimoPlayerTests::MessageQueueScript::OnQueued);
}
