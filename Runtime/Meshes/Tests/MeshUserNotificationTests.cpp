/*
 * Tests the linked list through which a mesh tells its users that it is being destroyed or was
 * modified. Users embed a node, the list threads through those nodes and back to its own head, and
 * a notification both calls the users and unlinks their nodes. A list is therefore spent after one
 * notification, and users must be pushed again to hear another.
 */
#include "Runtime/Meshes/Mesh/MeshUsers.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

#include <string>
#include <vector>

namespace
{
// The node holds this object's address and is itself part of the list, so a user must stay where
// it is while linked.
struct RecordingUser final : IMeshUser
{
    std::string name;
    std::vector<std::string>* log = nullptr;
    MeshUserNode node{this};
    bool leaveWhenDestroyed = false;

    void OnMeshDestroyed() override
    {
        log->push_back(name + ":destroyed");
        if (leaveWhenDestroyed)
            node.Unlink();
    }
    void OnMeshModified() override { log->push_back(name + ":modified"); }
};
} // namespace

// The two unknown messages, 2 and -1, call no user but still empty the list, so unlinking does not
// depend on the message being recognised.
TEST(MeshUserNotification, EachMessageReachesItsOperationInListOrderAndEveryNodeIsLetGo)
{
    struct Case
    {
        int32_t message;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {kMeshUserDestroyed, {"a:destroyed", "b:destroyed", "c:destroyed"}},
        {kMeshUserModified, {"a:modified", "b:modified", "c:modified"}},
        {2, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::vector<std::string> log;
        MeshUserList list;
        RecordingUser users[3];
        const char* names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
        {
            users[i].name = names[i];
            users[i].log = &log;
            list.PushBack(users[i].node);
        }
        NotifyMeshUsers(list, c.message);
        EXPECT_EQ(log, c.heard);
        EXPECT_TRUE(list.IsEmpty());
        // An empty list is a head that points to itself both ways; a stale pointer here would lead
        // the next push into a user that has left.
        EXPECT_EQ(list.head.next, &list.head);
        EXPECT_EQ(list.head.prev, &list.head);
        for (RecordingUser& user : users)
        {
            EXPECT_FALSE(user.node.IsLinked());
            EXPECT_EQ(user.node.prev, nullptr);
        }
    }
}

// With the head pointing to itself the walk has nothing to visit, and it must not upset the head.
TEST(MeshUserNotification, AnEmptyListHearsNothingAndStaysEmpty)
{
    MeshUserList list;
    NotifyMeshUsers(list, kMeshUserDestroyed);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.head.prev, &list.head);
}

TEST_F(MeshFixture, ADestroyedMeshTellsItsUsersOnceAndTheirLaterRemovalLeavesItsListAlone)
{
    Mesh* mesh = NewMeshWithPositions(3);
    std::vector<std::string> log;
    RecordingUser first, second, third;
    first.name = "first";
    second.name = "second";
    third.name = "third";
    for (RecordingUser* user : {&first, &second, &third})
    {
        user->log = &log;
        mesh->GetMeshUsers().PushBack(user->node);
    }
    // Leaving while told must not cut the walk short.
    first.leaveWhenDestroyed = true;
    // Edits reach renderers through the other list; these users only hear of the end.
    mesh->MarkChanged(1, false);
    EXPECT_TRUE(log.empty());

    // Keeps the fixture from destroying the mesh again after this case has done so.
    m_Meshes.clear();
    Object::DestroyAndFree(mesh);
    EXPECT_EQ(log, (std::vector<std::string>{"first:destroyed", "second:destroyed", "third:destroyed"}));
    // The mesh is gone: unlinking now must be a no-op (the sanitizer catches a touch of its memory).
    second.node.Unlink();
    EXPECT_FALSE(second.node.IsLinked());
    EXPECT_FALSE(third.node.IsLinked());
}

TEST(MeshUserNotification, UnlinkingOneUserKeepsTheOthersLinkedInOrder)
{
    std::vector<std::string> log;
    MeshUserList list;
    RecordingUser users[3];
    for (int i = 0; i < 3; ++i)
    {
        users[i].name = std::string(1, char('a' + i));
        users[i].log = &log;
        list.PushBack(users[i].node);
    }
    // The second call finds the node already unlinked and must change nothing; the neighbours
    // would otherwise be joined through stale pointers.
    users[1].node.Unlink();
    users[1].node.Unlink();
    // Pushing a linked node moves it to the end.
    list.PushBack(users[0].node);
    NotifyMeshUsers(list, kMeshUserModified);
    // Without b the list is a, c; pushing a again makes it c, a, with a present once.
    EXPECT_EQ(log, (std::vector<std::string>{"c:modified", "a:modified"}));
}
