#include "Game/World/FloatingTextQueue.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void FloatingTextQueue::Ctor()
{
    pending = brenic::New<TextList>();
}

void FloatingTextQueue::Enqueue(brenic::Ref<System::String> text, int32_t)
{
    pending->Add(text);
}
void FloatingTextQueue::EnqueueDelayed(brenic::Ref<System::String> text, int32_t style, float)
{
    Enqueue(text, style);
}
} // namespace Marrowtide

using Marrowtide::FloatingTextQueue;
PLIMO_DESCRIBE(FloatingTextQueue, kMarrowtideImage, "", "FloatingTextQueue")
{
    d.Field("pending", &FloatingTextQueue::pending);
    d.Method("Enqueue", &FloatingTextQueue::Enqueue);
    d.Method("EnqueueDelayed", &FloatingTextQueue::EnqueueDelayed);
}
