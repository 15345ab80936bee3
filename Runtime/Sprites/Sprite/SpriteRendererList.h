#pragma once

// What a sprite tells the renderers that draw it. A renderer keeps a SpriteRendererLink as a member and
// links it into the list of the sprite it shows.
class SpriteRendererUser
{
public:
    // The sprite's texture binding or rectangles changed: material properties, bounds and any generated
    // geometry are rebuilt.
    virtual void RefreshSpriteRenderer() = 0;
    // The sprite goes away: the cached sprite and its data are cleared.
    virtual void ForgetSprite() = 0;

protected:
    ~SpriteRendererUser() = default;
};

// A node of a sprite's renderer list; unlinks itself when it goes away.
class SpriteRendererLink
{
public:
    explicit SpriteRendererLink(SpriteRendererUser& user) : m_User(&user) {}
    ~SpriteRendererLink() { Unlink(); }
    SpriteRendererLink(const SpriteRendererLink&) = delete;
    SpriteRendererLink& operator=(const SpriteRendererLink&) = delete;

    bool IsLinked() const { return m_Prev != nullptr; }
    void Unlink()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    SpriteRendererUser& GetUser() const { return *m_User; }

private:
    friend class SpriteRendererList;
    SpriteRendererLink() = default;

    SpriteRendererUser* m_User = nullptr;
    SpriteRendererLink* m_Prev = nullptr;
    SpriteRendererLink* m_Next = nullptr;
};

// The circular list's head lives in the sprite.
class SpriteRendererList
{
public:
    SpriteRendererList() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    ~SpriteRendererList() { Clear(); }
    SpriteRendererList(const SpriteRendererList&) = delete;
    SpriteRendererList& operator=(const SpriteRendererList&) = delete;

    bool IsEmpty() const { return m_Head.m_Next == &m_Head; }
    // A node in another list moves here.
    void PushBack(SpriteRendererLink& link)
    {
        link.Unlink();
        link.m_Prev = m_Head.m_Prev;
        link.m_Next = &m_Head;
        m_Head.m_Prev->m_Next = &link;
        m_Head.m_Prev = &link;
    }
    // The next node is taken before the call, so a renderer may unlink itself from inside it.
    template <typename Function>
    void ForEach(Function function)
    {
        for (SpriteRendererLink* link = m_Head.m_Next; link != &m_Head;)
        {
            SpriteRendererLink* next = link->m_Next;
            function(link->GetUser());
            link = next;
        }
    }
    void Clear()
    {
        while (!IsEmpty())
            m_Head.m_Next->Unlink();
    }

private:
    SpriteRendererLink m_Head;
};
