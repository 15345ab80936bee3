/*
 * Keeps the circular list through which a mesh reaches its users; because the head is itself a
 * node, linking and unlinking need no special case for the first or last one.
 */
#include "Runtime/Meshes/Mesh/MeshUsers.h"

void MeshUserNode::Unlink()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

MeshUserList::~MeshUserList()
{
    // -1 matches no message, so no user is called; the nodes are only freed and keep no pointer to
    // the dying head.
    NotifyMeshUsers(*this, -1);
}

void MeshUserList::PushBack(MeshUserNode& node)
{
    // Otherwise the neighbours in its old list would go on pointing at this node.
    node.Unlink();
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

void NotifyMeshUsers(MeshUserList& users, int32_t message)
{
    MeshUserNode* const head = &users.head;
    if (message == kMeshUserDestroyed || message == kMeshUserModified)
    {
        // The next node is taken first: a user may unlink itself while it hears the message.
        MeshUserNode* node = head->next;
        while (node != head)
        {
            MeshUserNode* const following = node->next;
            if (message == kMeshUserDestroyed)
                node->user->OnMeshDestroyed();
            else
                node->user->OnMeshModified();
            node = following;
        }
    }
    MeshUserNode* node = head->next;
    while (node != head)
    {
        MeshUserNode* const following = node->next;
        node->prev = node->next = nullptr;
        node = following;
    }
    head->prev = head->next = head;
}
