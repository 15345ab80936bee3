#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/Runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using brenic::Ref;
using PlimoEngine::Object;

namespace
{
// The engine keeps the instance ID at 8, after the dispatch pointer.
struct IDHolder
{
    void* dispatch;
    int32_t instanceID;
};

Ref<Object> HandleOf(IDHolder* native)
{
    Ref<Object> handle = Ref<Object>::FromObject(brenic::NewObject(brenic::ClassOf<Object>()));
    handle->m_NativeObject = native;
    return handle;
}
} // namespace

// Script threads may be the first to read an ID: they ask for the offset side by side, and one reads on
// the fast path while another still stores the answer.
TEST(InstanceIDThreads, FirstReadersOnSeveralThreadsAllSeeTheirIDs)
{
    IDHolder first{nullptr, 4321};
    IDHolder second{nullptr, 99};
    const Ref<Object> handles[] = {HandleOf(&first), HandleOf(&second)};
    const int32_t expected[] = {4321, 99};
    for (int round = 0; round < 8; ++round)
    {
        Object::s_InstanceIDOffset = -1; // the class is initialised, nobody has asked yet
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t)
            readers.emplace_back(
                [&, t]
                {
                    while (!go.load(std::memory_order_acquire))
                    {
                    }
                    for (int i = 0; i < 100; ++i)
                        if (handles[t % 2]->GetInstanceID() != expected[t % 2])
                            wrong.fetch_add(1, std::memory_order_relaxed);
                });
        go.store(true, std::memory_order_release);
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(wrong.load(), 0) << round;
        EXPECT_EQ(Object::s_InstanceIDOffset, 8);
    }
}
