#pragma once

// Links of a script component's running coroutines. The head is self-linked when empty; a record that
// is in no list has null links. Joining and leaving allocate nothing.
struct CoroutineListNode
{
    CoroutineListNode* previous = nullptr;
    CoroutineListNode* next = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
};

struct ScriptCoroutine;

class CoroutineList
{
public:
    CoroutineList() { m_Head.previous = m_Head.next = &m_Head; }
    CoroutineList(const CoroutineList&) = delete;
    CoroutineList& operator=(const CoroutineList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    void PushBack(CoroutineListNode& node)
    {
        node.previous = m_Head.previous;
        node.next = &m_Head;
        m_Head.previous->next = &node;
        m_Head.previous = &node;
    }
    // Null when empty.
    ScriptCoroutine* Front() const;
    // Walks from the front: null after the last.
    ScriptCoroutine* Next(const ScriptCoroutine& record) const;

private:
    CoroutineListNode m_Head;
};
