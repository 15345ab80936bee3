#include "Classes/Messages/PlatformMessages.h"

#include <gtest/gtest.h>

namespace
{
int s_DestroyedHandlers = 0;
int s_DestroyedPayloads = 0;

struct CountedHandler : PlatformEventHandler
{
    ~CountedHandler() override { ++s_DestroyedHandlers; }
};

struct CountedPayload : PlatformEventPayload
{
    ~CountedPayload() override { ++s_DestroyedPayloads; }
};

CountedHandler* NewHandler()
{
    return PLIMO_NEW(CountedHandler, kMemDefault)();
}

CountedPayload* NewPayload()
{
    return PLIMO_NEW(CountedPayload, kMemDefault)();
}
} // namespace

// The sweep takes completed records with a handler that are not held off the list; each record goes
// with its last reference, taking the payload and the two handler references with it.
TEST(PlatformEvents, TheSweepDeliversCompletedRecordsAndTheLastReferenceFreesThem)
{
    s_DestroyedHandlers = s_DestroyedPayloads = 0;
    CountedHandler* handler = NewHandler();
    PlatformEventRecord* done = AddPlatformEvent("done", NewPayload(), handler);
    PlatformEventRecord* held = AddPlatformEvent("held", NewPayload(), NewHandler());
    PlatformEventRecord* pending = AddPlatformEvent("pending", NewPayload(), NewHandler());
    PlatformEventRecord* unhandled = AddPlatformEvent("unhandled", NewPayload(), nullptr);
    EXPECT_EQ(2, handler->references) << "the producer's and the record's second";
    CompletePlatformEvent(done);
    CompletePlatformEvent(held);
    SetPlatformEventHeld(held, true);
    CompletePlatformEvent(unhandled);
    SweepPlatformEvents();
    EXPECT_TRUE(IsPlatformEventDelivered(done));
    EXPECT_FALSE(IsPlatformEventDelivered(held));
    EXPECT_FALSE(IsPlatformEventDelivered(pending));
    EXPECT_FALSE(IsPlatformEventDelivered(unhandled));
    EXPECT_EQ(3u, GetPlatformEventCount());
    EXPECT_EQ(0, s_DestroyedPayloads) << "the producer still holds the delivered record";

    // The producer lets the delivered record go: the record, its payload and the handler's two
    // references go.
    handler->references += 1;
    ReleasePlatformEvent(done);
    EXPECT_EQ(1, s_DestroyedPayloads);
    EXPECT_EQ(1, handler->references);
    handler->references -= 1;
    PLIMO_DELETE(handler, kMemDefault);
    EXPECT_EQ(1, s_DestroyedHandlers);

    // Held no more, the next sweep takes it; the end of the list lets every record lose the list's reference.
    SetPlatformEventHeld(held, false);
    SweepPlatformEvents();
    EXPECT_TRUE(IsPlatformEventDelivered(held));
    EXPECT_EQ(2u, GetPlatformEventCount());
    for (PlatformEventRecord* record : {held, pending, unhandled})
        ReleasePlatformEvent(record);
    EXPECT_EQ(2, s_DestroyedPayloads) << "the two still listed wait for the list's end";
    CleanupPlatformEvents();
    EXPECT_EQ(0u, GetPlatformEventCount());
    EXPECT_EQ(4, s_DestroyedPayloads);
    EXPECT_EQ(3, s_DestroyedHandlers) << "the unhandled record had none";
}
