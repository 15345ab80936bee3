#pragma once

#include <cstdint>

// What an object drawing with a mesh it does not own (particle meshes, tree instances) hears from it.
class IMeshUser
{
public:
    // The mesh is going away; the user's link has already been cut when this returns.
    virtual void OnMeshDestroyed() = 0;
    virtual void OnMeshModified() = 0;

protected:
    ~IMeshUser() = default;
};

// A node of a mesh's intrusive user list. The list head is a node without a user that links to itself
// when the list is empty; a free node has both links null.
struct MeshUserNode
{
    MeshUserNode* prev = nullptr;
    MeshUserNode* next = nullptr;
    IMeshUser* user = nullptr;

    MeshUserNode() = default;
    explicit MeshUserNode(IMeshUser* owner) : user(owner) {}
    ~MeshUserNode() { Unlink(); }
    MeshUserNode(const MeshUserNode&) = delete;
    MeshUserNode& operator=(const MeshUserNode&) = delete;

    bool IsLinked() const { return next != nullptr; }
    // Safe on a node that the mesh already let go of: a free node touches nothing.
    void Unlink();
};

struct MeshUserList
{
    MeshUserNode head;

    MeshUserList() { head.prev = head.next = &head; }
    ~MeshUserList();
    MeshUserList(const MeshUserList&) = delete;
    MeshUserList& operator=(const MeshUserList&) = delete;

    bool IsEmpty() const { return head.next == &head; }
    // Links the node last; a node linked elsewhere moves here.
    void PushBack(MeshUserNode& node);
};

enum MeshUserMessage : int32_t
{
    kMeshUserDestroyed = 0,
    kMeshUserModified = 1,
};

// Message 0 calls every user's OnMeshDestroyed, 1 its OnMeshModified, any other nothing, walking from the
// first node; then every node is unlinked and the list left empty.
void NotifyMeshUsers(MeshUserList& users, int32_t message);
