/*
 * Exercises an atomic stack and queue, first on one thread, where every returned pointer can be
 * predicted, then with four threads that pass a small set of nodes around. Under threads the order
 * is not predictable, so the stress tests check conservation instead: nodes, values and sums are
 * counted once all threads have been joined. The containers link nodes that the tests supply, so a
 * node has to stay alive while any container can reach it. A queue also keeps one node as its
 * dummy, which decides who frees what at the end.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/StressSize.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// The result is only compared or cast back to an integer, never dereferenced, so any small number
// will do.
void* Payload(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}
} // namespace

TEST(AtomicStack, EmptyPopsLeaveTheTagAlone)
{
    AtomicStack* stack = CreateAtomicStack();
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);
    // A pop that finds nothing must not count as a change of the head, so the tag still has its
    // starting value.
    EXPECT_EQ(stack->GetTag(), 0u);
    DestroyAtomicStack(stack);
}

TEST(AtomicStack, PushAllThenPopsReturnFirstToLast)
{
    AtomicStack stack;
    AtomicNode nodes[3];
    // Only the inner links are set here. The link of the last node is for PushAll to write, as it
    // has to lead to the old head.
    nodes[0]._next = &nodes[1];
    nodes[1]._next = &nodes[2];
    stack.PushAll(&nodes[0], &nodes[2]);
    EXPECT_EQ(stack.Pop(), &nodes[0]);
    EXPECT_EQ(stack.Pop(), &nodes[1]);
    EXPECT_EQ(stack.Pop(), &nodes[2]);
    EXPECT_TRUE(stack.IsEmpty());

    AtomicNode single;
    // nodes[0] was linked to nodes[1] above. Finding null behind it later shows that the old link
    // did not survive the new push.
    stack.Push(&nodes[0]);
    stack.Push(&single);
    AtomicNode* all = stack.PopAll();
    EXPECT_EQ(all, &single);
    EXPECT_EQ(all->Next(), &nodes[0]);
    EXPECT_EQ(nodes[0].Next(), nullptr);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(AtomicQueue, PayloadsTravelThroughTheDummy)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    // Even an empty queue holds one node. Its address is kept because the first successful Dequeue
    // returns this node, not the one enqueued.
    AtomicQueueNode* dummy = queue->GetTail();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    auto newNode = [](uintptr_t payload)
    {
        auto* node =
            static_cast<AtomicQueueNode*>(AllocateWithLabel(sizeof(AtomicQueueNode), 16, kMemThread));
        node->SetData(0, Payload(payload));
        return node;
    };
    AtomicQueueNode* a = newNode(0xA);
    AtomicQueueNode* b = newNode(0xB);
    queue->Enqueue(a);
    queue->Enqueue(b);
    // Dequeue hands out the old dummy with the next payload moved into it, and the node that
    // carried the payload becomes the new dummy. So 0xA comes back in the original dummy, 0xB
    // comes back in a, and b stays behind. Callers must read the data from the returned node and
    // not from the one they enqueued.
    AtomicQueueNode* first = queue->Dequeue();
    EXPECT_EQ(first, dummy);
    EXPECT_EQ(first->GetData(0), Payload(0xA));
    AtomicQueueNode* second = queue->Dequeue();
    EXPECT_EQ(second, a);
    EXPECT_EQ(second->GetData(0), Payload(0xB));
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // As many dequeues as enqueues: the last node enqueued is the dummy.
    EXPECT_EQ(queue->GetTail(), b);

    // EnqueueAll keeps the order of a ready-linked list.
    first->SetData(0, Payload(1));
    second->SetData(0, Payload(2));
    first->SetNext(second);
    queue->EnqueueAll(first, second);
    AtomicQueueNode* one = queue->Dequeue();
    AtomicQueueNode* two = queue->Dequeue();
    EXPECT_EQ(one->GetData(0), Payload(1));
    EXPECT_EQ(two->GetData(0), Payload(2));
    EXPECT_EQ(queue->GetTail(), second);
    // The dummy was b, so one is b and two is first. The remaining node, second, is now the dummy
    // and goes with the queue, which is why it is not freed here.
    FreeWithLabel(one, kMemThread);
    FreeWithLabel(two, kMemThread);
    DestroyAtomicQueue(queue, kMemThread);
}

namespace
{
// Threads pass a fixed set of nodes around: each pops from one container and pushes to the other.
// Every node must be somewhere at the end, once, and every value carried must arrive exactly once.
struct StackStress
{
    AtomicStack a;
    AtomicStack b;
    // Counts only transfers that really happened. Relaxed increments are enough, as the total is
    // read after the threads are joined.
    std::atomic<int> moves{0};
};

void* StackStressBody(void* user)
{
    StackStress* s = static_cast<StackStress*>(user);
    for (int i = 0; i < StressSize(20000); ++i)
    {
        // Odd rounds move from a to b and even rounds from b to a, so nodes keep flowing both ways
        // and neither stack drains for good.
        AtomicStack& from = (i & 1) ? s->a : s->b;
        AtomicStack& to = (i & 1) ? s->b : s->a;
        if (i % 7 == 0)
        {
            // Whole lists move too.
            AtomicNode* list = from.PopAll();
            if (list == nullptr)
                continue;
            AtomicNode* last = list;
            // PopAll detached the list, so this thread alone owns it and may walk it without
            // synchronisation. PushAll needs the last node as well as the first.
            while (last->Next() != nullptr)
                last = last->Next();
            to.PushAll(list, last);
            s->moves.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        // An empty stack is normal here, since other threads may hold the nodes. The round is
        // simply given up, so the loop always ends.
        if (AtomicNode* node = from.Pop())
        {
            to.Push(node);
            s->moves.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return nullptr;
}
} // namespace

TEST(AtomicStack, StressEveryNodeSurvivesOnce)
{
    constexpr int kNodes = 64;
    // The stacks store addresses into this vector, so it must not be resized while they are in
    // use.
    std::vector<AtomicNode> nodes(kNodes);
    StackStress s;
    for (AtomicNode& node : nodes)
        s.a.Push(&node);
    Thread threads[4];
    for (Thread& t : threads)
        t.Run(&StackStressBody, &s);
    for (Thread& t : threads)
        t.WaitForExit();

    // The total alone would miss one node lost and another seen twice, so each node is also
    // counted by its index.
    std::vector<int> seen(kNodes, 0);
    int total = 0;
    for (AtomicStack* stack : {&s.a, &s.b})
        while (AtomicNode* node = stack->Pop())
        {
            ++seen[node - nodes.data()];
            ++total;
        }
    EXPECT_EQ(total, kNodes);
    for (int count : seen)
        EXPECT_EQ(count, 1);
    EXPECT_GT(s.moves.load(), 0);
}

namespace
{
// Nodes circulate from freeNodes through a producer, the queue and a consumer, then back to
// freeNodes.
struct QueueStress
{
    // The consumer's lastSeen array and its & 1 mask both assume two producers, so they must
    // change together with this number.
    static constexpr int kProducers = 2;
    static constexpr int kPerProducer = StressSize(20000);
    AtomicQueue* queue;
    AtomicStack freeNodes;
    std::atomic<int> producersDone{0};
    std::atomic<long long> sum{0};
    std::atomic<int> received{0};
    std::atomic<int> outOfOrder{0};
    std::vector<AtomicQueueNode*> allocated;
};

void* QueueProducer(void* user)
{
    QueueStress* s = static_cast<QueueStress*>(user);
    // The counter outlives a run. On a repeated run the ids would be 2 and 3, which the consumer's
    // mask brings back to 0 and 1.
    static std::atomic<int> nextId{0};
    const uintptr_t producer = static_cast<uintptr_t>(nextId.fetch_add(1));
    // Values start at 1 because the consumer's lastSeen starts at 0 and takes a value that is not
    // larger as out of order.
    for (int i = 1; i <= QueueStress::kPerProducer; ++i)
    {
        AtomicQueueNode* node;
        // With so few nodes a producer often has to wait here until a consumer gives one back.
        while ((node = static_cast<AtomicQueueNode*>(s->freeNodes.Pop())) == nullptr)
            Thread::Sleep(0);
        node->SetData(0, Payload(producer));
        node->SetData(1, Payload(static_cast<uintptr_t>(i)));
        s->queue->Enqueue(node);
    }
    // This must follow the last Enqueue. Otherwise a consumer could see all producers done and an
    // empty queue while values were still to come.
    s->producersDone.fetch_add(1);
    return nullptr;
}

void* QueueConsumer(void* user)
{
    QueueStress* s = static_cast<QueueStress*>(user);
    uintptr_t lastSeen[2] = {0, 0};
    for (;;)
    {
        AtomicQueueNode* node = s->queue->Dequeue();
        if (node == nullptr)
        {
            // The order of the two checks matters. If emptiness were tested first, a producer
            // could enqueue its last value and finish in between, and that value would be left
            // behind.
            if (s->producersDone.load() == QueueStress::kProducers && s->queue->IsEmpty())
                break;
            Thread::Sleep(0);
            continue;
        }
        const uintptr_t producer = reinterpret_cast<uintptr_t>(node->GetData(0)) & 1;
        const uintptr_t value = reinterpret_cast<uintptr_t>(node->GetData(1));
        // One producer's values arrive in order at any single consumer.
        if (value <= lastSeen[producer])
            s->outOfOrder.fetch_add(1);
        lastSeen[producer] = value;
        s->sum.fetch_add(static_cast<long long>(value));
        s->received.fetch_add(1);
        // The node goes back only after both slots were read, since a producer may overwrite them
        // as soon as it is pushed.
        s->freeNodes.Push(node);
    }
    return nullptr;
}
} // namespace

TEST(AtomicQueue, StressProducersAndConsumersConserveEveryValue)
{
    QueueStress s;
    s.queue = CreateAtomicQueue(kMemThread);
    // Few nodes, so that each is recycled many times and the tags are what keeps the lists sound.
    for (int i = 0; i < 16; ++i)
    {
        auto* node =
            static_cast<AtomicQueueNode*>(AllocateWithLabel(sizeof(AtomicQueueNode), 16, kMemThread));
        s.allocated.push_back(node);
        s.freeNodes.Push(node);
    }
    Thread threads[4];
    threads[0].Run(&QueueProducer, &s);
    threads[1].Run(&QueueConsumer, &s);
    threads[2].Run(&QueueProducer, &s);
    threads[3].Run(&QueueConsumer, &s);
    for (Thread& t : threads)
        t.WaitForExit();

    // The sum 1 + 2 + ... + n is n(n + 1) / 2, which is 200010000 for n = 20000. Widening the
    // first factor keeps the product out of int range limits.
    const long long perProducer =
        static_cast<long long>(QueueStress::kPerProducer) * (QueueStress::kPerProducer + 1) / 2;
    EXPECT_EQ(s.received.load(), QueueStress::kProducers * QueueStress::kPerProducer);
    EXPECT_EQ(s.sum.load(), QueueStress::kProducers * perProducer);
    EXPECT_EQ(s.outOfOrder.load(), 0);
    EXPECT_TRUE(s.queue->IsEmpty());

    // Every node is either free or the queue's dummy; free the free ones and the queue with its dummy.
    int free = 0;
    std::vector<AtomicQueueNode*> freed;
    while (AtomicNode* node = s.freeNodes.Pop())
    {
        freed.push_back(static_cast<AtomicQueueNode*>(node));
        ++free;
    }
    // There are 17 nodes in all, the 16 allocated above and the one the queue was created with.
    // One is the dummy, which leaves 16.
    EXPECT_EQ(free, 16);
    AtomicQueueNode* dummy = s.queue->GetTail();
    for (AtomicQueueNode* node : freed)
        if (node != dummy)
            FreeWithLabel(node, kMemThread);
    // One of the 16 we allocated is now the dummy, and the original dummy is among the free ones.
    DestroyAtomicQueue(s.queue, kMemThread);
}
