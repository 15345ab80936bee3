/*
 * Checks how EventSession keeps itself as a folder on disk and reads it back: "e" holds the
 * events, "s" the header, "g" the marker and "d" the mark of delivery. Saving clears separate
 * dirty states for header and events, so a part that failed is written by the next save. Loading
 * has to cope with damaged files and odd folder names, and deleting with files that another
 * process has locked. The fixture's session does the writing; most loading tests use a fresh
 * session so that nothing carries over.
 */
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Networking/CloudWebServices/Tests/CloudArchiveTestSupport.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <utility>

using namespace PlimoEngine::CloudWebService;
using cloudtest::MakeEvent;
using cloudtest::Str;

namespace
{
class EventSessionTest : public cloudtest::ArchiveTest
{
protected:
    void SetUp() override
    {
        cloudtest::ArchiveTest::SetUp();
        m_Session.Setup(1, nullptr, Archive());
    }

    // Gives up the test's reference once the session has taken its own.
    void Add(const std::string& json, uint32_t flags = 0)
    {
        QueuedEvent* event = MakeEvent(json, flags);
        m_Session.AddEvent(event);
        event->Release();
    }

    // Turns events into pairs of flags and text, since comparing the event pointers of two
    // sessions would say nothing about their content.
    std::vector<std::pair<uint32_t, std::string>> Loaded(const EventSession& session) const
    {
        std::vector<std::pair<uint32_t, std::string>> events;
        for (const QueuedEvent* event : session.GetEvents())
            events.emplace_back(event->GetFlags(), Str(event->GetJson()));
        return events;
    }

    // Writes a session folder by hand and loads it with the given read buffer size.
    bool LoadWritten(EventSession& session, const std::string& folder, const char* events, const char* header,
                     size_t bufferSize = 2048)
    {
        mkdir((m_Archive + "/" + folder).c_str(), 0755);
        // Null leaves the file out altogether, which is a different case from an empty string,
        // which writes an empty file.
        if (events != nullptr)
            fstest::WriteFile(SessionFile(folder, "e"), events);
        if (header != nullptr)
            fstest::WriteFile(SessionFile(folder, "s"), header);
        std::vector<char> buffer(bufferSize);
        return session.Load(core::string(folder.c_str()), buffer.data(), buffer.size());
    }

    EventSession m_Session;
};
} // namespace

TEST_F(EventSessionTest, SaveWritesTheArchiveFormat)
{
    const std::string header = R"({"sessionid":"42","platform":"Linux"})";
    m_Session.SetHeader(core::string(header.c_str()));
    Add(R"({"type":"a"})");
    Add(R"({"type":"b"})", 2);
    Add(R"({"type":"c"})", 1);
    // Just the event with flag 1 counts as priority; flag 2 does not.
    EXPECT_EQ(m_Session.GetPriorityEventCount(), 1u);
    const time_t before = std::time(nullptr);
    ASSERT_TRUE(m_Session.Save());
    EXPECT_FALSE(m_Session.IsDirty());
    EXPECT_FALSE(m_Session.IsHeaderDirty());

    const uint64_t blockId = m_Session.GetBlockId();
    // The block id packs time and sequence into one number: second 1700000001 with sequence 2
    // gives 170000000100002.
    EXPECT_EQ(blockId, uint64_t(m_Session.GetCreationTime()) * 100000 + m_Session.GetSequenceNumber());
    // The clock can tick between the session's own reading and the one above, hence the slack of
    // two seconds.
    EXPECT_LE(std::abs(static_cast<long>(m_Session.GetCreationTime()) - static_cast<long>(before)), 2);
    char expected[64];
    // The folder is named after the block id in decimal, a dot and the header's 32-bit hash as
    // eight hex digits. The hash seed is part of the name format, so changing it in the code under
    // test must fail here.
    std::snprintf(expected, sizeof(expected), "%" PRIu64 ".%08x", blockId,
                  XXH32(header.data(), header.size(), 0x8f37154b));
    EXPECT_EQ(Str(m_Session.GetFolderName()), expected);
    ASSERT_EQ(Folders(), std::vector<std::string>{expected});

    EXPECT_EQ(fstest::ReadFile(SessionFile(expected, "s")), header);
    EXPECT_EQ(fstest::ReadFile(SessionFile(expected, "e")), "{\"type\":\"a\"}\n(2){\"type\":\"b\"}\n(1){\"type\":\"c\"}\n");
    // Without a marker no "g" file is made.
    EXPECT_FALSE(fstest::PathExists(SessionFile(expected, "g")));
    for (const char* file : {"s", "e"})
        EXPECT_TRUE(IsExcludedFromBackup(SessionFile(expected, file).c_str())) << file;

    // A marker goes to "g"; the folder keeps its name.
    m_Session.SetMarker(core::string("3|https://example.invalid/raw"));
    ASSERT_TRUE(m_Session.Save());
    // The name was settled by the first save. A marker set afterwards must not move the session to
    // another folder.
    EXPECT_EQ(Str(m_Session.GetFolderName()), expected);
    EXPECT_EQ(fstest::ReadFile(SessionFile(expected, "g")), "3|https://example.invalid/raw");
}

TEST_F(EventSessionTest, SaveAfterRemovalKeepsOnlyTheRemainingEvents)
{
    Add("{\"n\":1}", 1);
    Add("{\"n\":2}");
    Add("{\"n\":3}", 2);
    ASSERT_TRUE(m_Session.Save());
    const std::string folder = Str(m_Session.GetFolderName());

    // Removal takes events from the front. Event 1 carried the priority flag, so the priority
    // count has to drop from 1 to 0 with it.
    m_Session.RemoveEvents(2);
    EXPECT_TRUE(m_Session.IsDirty());
    EXPECT_EQ(m_Session.GetPriorityEventCount(), 0u);
    ASSERT_TRUE(m_Session.SaveEvents());
    // The file is replaced, not added to: a line left over from the first save would bring a
    // removed event back on the next load.
    EXPECT_EQ(fstest::ReadFile(SessionFile(folder, "e")), "(2){\"n\":3}\n");

    // One event is left, so asking for five must stop at the end of the list.
    m_Session.RemoveEvents(5);
    EXPECT_EQ(m_Session.GetEventCount(), 0u);
    ASSERT_TRUE(m_Session.Save());
    EXPECT_EQ(fstest::ReadFile(SessionFile(folder, "e")), "");
}

TEST_F(EventSessionTest, SaveFailsWithoutTheArchiveFolderAndStaysDirty)
{
    EventSession session;
    // The parent folder is missing too. Save does not create the archive folder but reports
    // failure, and both dirty states stay set for the retry further down.
    session.Setup(0, nullptr, core::string(Path("missing/ArchivedEvents").c_str()));
    session.SetHeader(core::string("{}"));
    QueuedEvent* event = MakeEvent("{}");
    session.AddEvent(event);
    event->Release();
    EXPECT_FALSE(session.Save());
    EXPECT_TRUE(session.IsDirty());
    EXPECT_TRUE(session.IsHeaderDirty());

    // Once the folder exists, the next save writes everything.
    ASSERT_TRUE(CreateDirectoryRecursive(core::string(Path("missing/ArchivedEvents").c_str())));
    EXPECT_TRUE(session.Save());
    EXPECT_FALSE(session.IsDirty());
}

TEST_F(EventSessionTest, AFailedEventsWriteIsNotTakenForASave)
{
    m_Session.SetHeader(core::string("{}"));
    Add("{\"n\":1}");
    ASSERT_TRUE(m_Session.Save());
    const std::string folder = Str(m_Session.GetFolderName());
    // Something in the way of "e": the header part succeeds, the events do not.
    ASSERT_EQ(::remove(SessionFile(folder, "e").c_str()), 0);
    // A folder named "e" cannot be opened for writing as a file, which makes the events part fail
    // while the header can still be written. The real file had to go first, as mkdir fails on a
    // name that exists.
    ASSERT_EQ(mkdir(SessionFile(folder, "e").c_str(), 0755), 0);
    Add("{\"n\":2}");
    m_Session.SetHeader(core::string("{\"h\":2}"));
    EXPECT_FALSE(m_Session.Save());
    EXPECT_TRUE(m_Session.IsDirty());
    // The header reached the disk, so its state is cleared although the save as a whole failed.
    // The events stay dirty, and that is what makes the next save write both of them.
    EXPECT_FALSE(m_Session.IsHeaderDirty());
    EXPECT_EQ(fstest::ReadFile(SessionFile(folder, "s")), "{\"h\":2}");

    // The next save writes the events that were kept dirty.
    ASSERT_EQ(rmdir(SessionFile(folder, "e").c_str()), 0);
    EXPECT_TRUE(m_Session.Save());
    EXPECT_EQ(fstest::ReadFile(SessionFile(folder, "e")), "{\"n\":1}\n{\"n\":2}\n");
}

TEST_F(EventSessionTest, BlockIdsOfOneSecondDiffer)
{
    EventSession other;
    other.Setup(2, nullptr, Archive());
    Add("{}");
    QueuedEvent* event = MakeEvent("{}");
    other.AddEvent(event);
    event->Release();
    // Both sessions are likely to be created within one second, so the time part of the id cannot
    // tell them apart; the sequence number has to.
    EXPECT_NE(m_Session.GetBlockId(), other.GetBlockId());
    EXPECT_NE(m_Session.GetSequenceNumber(), other.GetSequenceNumber());
}

// A run started within the second the last run archived a session under the same header counts its
// sequence from one again, so the name it would take can already be on disk.
TEST_F(EventSessionTest, ANewSessionNeverTakesTheFolderOfAnArchivedOne)
{
    const std::string header = R"({"sessionid":"7"})";
    m_Session.SetHeader(core::string(header.c_str()));
    Add(R"({"type":"mine"})");
    // Works out the name the session would take and occupies it before the first save.
    const std::string taken = Str(EventSession::MakeFolderName(m_Session.GetBlockId(), m_Session.GetHeader()));
    mkdir((m_Archive + "/" + taken).c_str(), 0755);
    fstest::WriteFile(SessionFile(taken, "s"), header);
    fstest::WriteFile(SessionFile(taken, "e"), "{\"type\":\"earlier\"}\n");

    ASSERT_TRUE(m_Session.Save());
    // Save must notice the existing folder and choose another name, leaving the earlier session's
    // events as they were.
    EXPECT_NE(Str(m_Session.GetFolderName()), taken);
    EXPECT_EQ(fstest::ReadFile(SessionFile(taken, "e")), "{\"type\":\"earlier\"}\n");
    EXPECT_EQ(fstest::ReadFile(SessionFile(Str(m_Session.GetFolderName()), "e")), "{\"type\":\"mine\"}\n");
    EXPECT_EQ(Folders().size(), 2u);
    // Its later saves stay in the folder it chose.
    const std::string chosen = Str(m_Session.GetFolderName());
    Add(R"({"type":"more"})");
    ASSERT_TRUE(m_Session.Save());
    // The session now owns its folder, so the check for a taken name must not send it on to yet
    // another one.
    EXPECT_EQ(Str(m_Session.GetFolderName()), chosen);
    EXPECT_EQ(fstest::ReadFile(SessionFile(taken, "e")), "{\"type\":\"earlier\"}\n");
}

TEST_F(EventSessionTest, SavedSessionLoadsBack)
{
    m_Session.SetHeader(core::string("{\"h\":1}"));
    Add("{\"n\":1}");
    Add("{\"n\":2}", 3);
    ASSERT_TRUE(m_Session.Save());

    // The small buffers force a line across several reads: the first event takes 8 bytes with its
    // line feed, so a buffer of 5 needs two reads and a buffer of 1 needs eight. The result must
    // not depend on the size.
    for (size_t bufferSize : {size_t(2048), size_t(5), size_t(1)})
    {
        EventSession loaded;
        loaded.Setup(0, nullptr, Archive());
        std::vector<char> buffer(bufferSize);
        ASSERT_TRUE(loaded.Load(m_Session.GetFolderName(), buffer.data(), buffer.size())) << bufferSize;
        EXPECT_EQ(Loaded(loaded), Loaded(m_Session)) << bufferSize;
        EXPECT_EQ(Str(loaded.GetHeader()), "{\"h\":1}");
        EXPECT_EQ(loaded.GetBlockId(), m_Session.GetBlockId());
        // Time and sequence can be recovered from the block id: 170000000100002 divided by 100000
        // gives 1700000001, with 2 left over.
        EXPECT_EQ(loaded.GetCreationTime(), m_Session.GetCreationTime());
        EXPECT_EQ(loaded.GetSequenceNumber(), m_Session.GetSequenceNumber());
        // Flags 3 include the priority bit, so this event counts although its flags are not
        // exactly 1.
        EXPECT_EQ(loaded.GetPriorityEventCount(), 1u);
        // What was just read matches the disk, so a load must not leave anything to be saved.
        EXPECT_FALSE(loaded.IsDirty());
        EXPECT_FALSE(loaded.IsHeaderDirty());
    }
}

TEST_F(EventSessionTest, EventLinesLoadInTheirForms)
{
    typedef std::vector<std::pair<uint32_t, std::string>> Events;
    struct Case
    {
        const char* name;
        const char* content;
        Events expected;
    };
    // Longer than the 2048 bytes LoadWritten reads with by default, so this line has to be put
    // together from more than one read.
    const std::string longLine(3000, 'x');
    const std::string longFile = "{\"a\":\"" + longLine + "\"}\n(1){}\n";
    // A prefix is taken off when it is a closed pair of parentheses around a number that fits 32
    // bits; otherwise the line is kept whole with flags 0. 4294967296 is one more than the largest
    // such number. Empty lines are skipped, and text after the last line feed is dropped as an
    // unfinished write, so the final case loads with no events.
    const Case cases[] = {
        {"flags", "(3){\"a\":1}\n", {{3, "{\"a\":1}"}}},
        {"no number", "(x){\"a\":1}\n", {{0, "(x){\"a\":1}"}}},
        {"only flags", "(1)\n", {{1, ""}}},
        {"empty parentheses", "(){}\n", {{0, "(){}"}}},
        {"number too large", "(4294967296){}\n", {{0, "(4294967296){}"}}},
        {"no closing", "(12{}\n", {{0, "(12{}"}}},
        {"empty lines and a last line without line feed", "\n{}\n\n{\"b\":2}\n{\"cut", {{0, "{}"}, {0, "{\"b\":2}"}}},
        {"line longer than the buffer", longFile.c_str(), {{0, "{\"a\":\"" + longLine + "\"}"}, {1, "{}"}}},
        {"no line feed at all", "{\"truncated\":", {}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        EventSession session;
        session.Setup(0, nullptr, Archive());
        // A new folder for each case, starting at 100000.00000000, keeps files of one case out of
        // the next.
        const std::string folder = std::to_string(100000 + index++) + ".00000000";
        EXPECT_TRUE(LoadWritten(session, folder, c.content, "{}")) << c.name;
        EXPECT_EQ(Loaded(session), c.expected) << c.name;
    }
}

TEST_F(EventSessionTest, DamagedFoldersLoadWithoutTrust)
{
    struct Case
    {
        const char* name;
        std::string folder;
        const char* events; // null: no file
        const char* header;
        bool loads;
        uint64_t blockId;
        size_t eventCount;
    };
    // The length is given because the data contains zero bytes, which would end a plain C string.
    // It has two line feeds, so two events are expected, and the byte after the last one is
    // dropped.
    const std::string binary("\x00\xff(\x01)\n\x00\x00\n\xfe", 10);
    // A name without a number loads with block id 0, while a number beyond 64 bits refuses the
    // folder: 18446744073709551615 still fits, one more does not. An empty header is accepted
    // beside an event, but a folder that yields neither header nor events does not load.
    const Case cases[] = {
        {"junk name", "junk", "{}\n", "{}", true, 0, 1},
        {"name of 24 digits", "123456789012345678901234.0a0b0c0d", "{}\n", "{}", false, 0, 0},
        {"largest block id", "18446744073709551615.0a0b0c0d", "{}\n", "{}", true, UINT64_MAX, 1},
        {"one past the largest", "18446744073709551616.0a0b0c0d", "{}\n", "{}", false, 0, 0},
        {"binary events", "170000000000001.0a0b0c0d", binary.c_str(), "{}", true, 170000000000001ull, 2},
        {"empty header", "170000000000002.0a0b0c0d", "{}\n", "", true, 170000000000002ull, 1},
        {"empty events and no header", "170000000000003.0a0b0c0d", "", nullptr, false, 170000000000003ull, 0},
        {"nothing at all", "170000000000004.0a0b0c0d", nullptr, nullptr, false, 170000000000004ull, 0},
    };
    for (const Case& c : cases)
    {
        EventSession session;
        session.Setup(0, nullptr, Archive());
        mkdir((m_Archive + "/" + c.folder).c_str(), 0755);
        if (c.events != nullptr)
        {
            FILE* file = std::fopen(SessionFile(c.folder, "e").c_str(), "wb");
            ASSERT_NE(file, nullptr);
            // The pointer comparison picks out the binary case, for which strlen would stop at the
            // leading zero byte and write nothing.
            std::fwrite(c.events, 1, c.events == binary.c_str() ? binary.size() : std::strlen(c.events), file);
            std::fclose(file);
        }
        if (c.header != nullptr)
            fstest::WriteFile(SessionFile(c.folder, "s"), c.header);
        char buffer[2048];
        EXPECT_EQ(session.Load(core::string(c.folder.c_str()), buffer, sizeof(buffer)), c.loads) << c.name;
        // For the rows that do not load, the block id in the table is not compared.
        if (c.loads)
            EXPECT_EQ(session.GetBlockId(), c.blockId) << c.name;
        // Checked for refused folders as well: they must leave the session without events.
        EXPECT_EQ(session.GetEventCount(), c.eventCount) << c.name;
    }
}

TEST_F(EventSessionTest, FolderNamesStayInsideTheArchive)
{
    // A session folder beside the archive that a bad name would reach.
    fstest::WriteFile(Path("keep"), "x");
    // A real session inside the archive, so that a name reaching into it through a slash has
    // something to hit.
    const std::string nested = m_Archive + "/170000000000001.0a0b0c0d";
    mkdir(nested.c_str(), 0755);
    fstest::WriteFile(nested + "/e", "{}\n");
    // The empty name and "." would mean the archive itself, ".." and "a/../.." lead out of it, and
    // the others point at a file outside or inside a session. Load, Delete, MarkDelivered and
    // IsDelivered must refuse them all.
    for (const char* name : {"", ".", "..", "../keep", "170000000000001.0a0b0c0d/e", "a/../.."})
    {
        const core::string folder(name);
        char buffer[64];
        EXPECT_FALSE(m_Session.Load(folder, buffer, sizeof(buffer))) << name;
        EXPECT_FALSE(m_Session.Delete(folder)) << name;
        EXPECT_FALSE(m_Session.MarkDelivered(folder)) << name;
        EXPECT_FALSE(m_Session.IsDelivered(folder)) << name;
    }
    // Refusing is not enough: a Delete that returned false after removing something would show up
    // here.
    EXPECT_TRUE(fstest::PathExists(Path("keep")));
    EXPECT_TRUE(fstest::PathExists(nested + "/e"));
    EXPECT_TRUE(fstest::PathExists(m_Archive));
}

TEST_F(EventSessionTest, DeliveredMarkerAndDeletion)
{
    Add("{}");
    ASSERT_TRUE(m_Session.Save());
    const core::string folder = m_Session.GetFolderName();
    EXPECT_FALSE(m_Session.IsDelivered(folder));
    ASSERT_TRUE(m_Session.MarkDelivered(folder));
    EXPECT_TRUE(m_Session.IsDelivered(folder));
    EXPECT_EQ(fstest::ReadFile(SessionFile(Str(folder), "d")), "");

    // Removes the folder together with the delivery mark in it; a file left behind would keep the
    // folder in the list below.
    EXPECT_TRUE(m_Session.Delete(folder));
    EXPECT_TRUE(Folders().empty());
    const EventSession::LockReport& report = m_Session.GetLockReport();
    // The sum is zero when none of the three was found locked.
    EXPECT_EQ(report.folderLocked + report.eventsFileLocked + report.headerFileLocked, 0);
}

TEST_F(EventSessionTest, DeletingAFolderAnotherProcessLocksReportsTheLock)
{
    m_Session.SetHeader(core::string("{}"));
    Add("{\"n\":1}");
    ASSERT_TRUE(m_Session.Save());
    const core::string folder = m_Session.GetFolderName();
    const std::string eventsPath = SessionFile(Str(folder), "e");

    // One pipe tells the parent that the lock is held, the other tells the child to let go, so the
    // test needs no sleeps.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The other process: holds the lock until told to let go.
        close(ready[0]);
        // The child must close its copy of the writing end, or its read below would not see the
        // end of the pipe when the parent closes its own.
        close(release[1]);
        const int fd = open(eventsPath.c_str(), O_RDONLY);
        // Sends 'l' when the lock is held and 'x' otherwise, so a failed open or lock stops the
        // test rather than passing for a held lock.
        const char status = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'l' : 'x';
        (void)!write(ready[1], &status, 1);
        char byte;
        (void)!read(release[0], &byte, 1);
        // Leaves without running the exit handlers and destructors that the child copied from the
        // test process.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char status = 0;
    // Blocks until the child has reported, so Delete cannot run before the lock is in place.
    ASSERT_EQ(read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'l');

    // Fails because of "e", yet still removes the header file. The events file stays, with its
    // opening brace overwritten by a line feed, so the first record no longer reads as an event
    // object.
    EXPECT_FALSE(m_Session.Delete(folder));
    const EventSession::LockReport& report = m_Session.GetLockReport();
    EXPECT_EQ(report.eventsFileLocked, 1);
    EXPECT_EQ(report.eventsFileDeleted, 0);
    EXPECT_EQ(report.headerFileDeleted, 1);
    EXPECT_EQ(report.headerFileLocked, 0);
    // The first record is spoilt so that it is not sent again.
    EXPECT_EQ(fstest::ReadFile(eventsPath).substr(0, 2), "\n\"");

    // Closing the last writing end makes the child's read return, and the child then exits.
    close(release[1]);
    int exitStatus = 0;
    // The lock goes when the child ends, so the second Delete has to wait for that. It must also
    // succeed although the header file is already gone.
    waitpid(child, &exitStatus, 0);
    close(ready[0]);
    EXPECT_TRUE(m_Session.Delete(folder));
    EXPECT_TRUE(Folders().empty());
}
