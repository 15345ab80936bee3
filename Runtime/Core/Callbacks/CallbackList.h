#pragma once

// Reports a registration into a full list; kept out of line so the template stays light.
void ReportCallbackListFull();

// A fixed list of up to kMaxCallback functions called when its owner's event happens. Functions
// registered with user data receive it as their first argument. Allocates nothing; not locked.
template <typename... Args>
class CallbackList
{
public:
    enum
    {
        kMaxCallback = 65
    };

    typedef void (*Function)(Args...);
    typedef void (*FunctionWithUserData)(void* userData, Args...);

    // Constant-initialisable: the engine-wide lists are cleared before any static initialiser runs.
    constexpr CallbackList() : m_Entries(), m_Count(0) {}

    // Exactly one of the two functions is given. A full list refuses the registration (reported).
    bool Register(Function function, FunctionWithUserData functionWithUserData = nullptr,
                  void* userData = nullptr)
    {
        if (m_Count >= kMaxCallback)
        {
            ReportCallbackListFull();
            return false;
        }
        Entry& entry = m_Entries[m_Count];
        if (function != nullptr)
        {
            entry.function = function;
            entry.functionWithUserData = nullptr;
            entry.hasUserData = false;
        }
        else
        {
            entry.function = nullptr;
            entry.functionWithUserData = functionWithUserData;
            entry.hasUserData = true;
        }
        entry.userData = userData;
        ++m_Count;
        return true;
    }
    bool Register(FunctionWithUserData function, void* userData)
    {
        return Register(nullptr, function, userData);
    }

    // Removes the first entry with this function and user data; the others keep their order.
    void Unregister(Function function, void* userData = nullptr)
    {
        UnregisterEntry(function, nullptr, userData);
    }
    void Unregister(FunctionWithUserData function, void* userData)
    {
        UnregisterEntry(nullptr, function, userData);
    }

    // The count is read anew before each call: callbacks may register or unregister entries.
    void Invoke(Args... args)
    {
        for (unsigned i = 0; i < m_Count; ++i)
        {
            const Entry& entry = m_Entries[i];
            if (entry.hasUserData)
                entry.functionWithUserData(entry.userData, args...);
            else
                entry.function(args...);
        }
    }

    void Clear()
    {
        for (Entry& entry : m_Entries)
            entry = Entry();
        m_Count = 0;
    }

    unsigned GetCount() const { return m_Count; }

private:
    struct Entry
    {
        Function function = nullptr;
        FunctionWithUserData functionWithUserData = nullptr;
        void* userData = nullptr;
        bool hasUserData = false;
    };

    void UnregisterEntry(Function function, FunctionWithUserData functionWithUserData, void* userData)
    {
        for (unsigned i = 0; i < m_Count; ++i)
        {
            const Entry& entry = m_Entries[i];
            if (entry.function != function || entry.functionWithUserData != functionWithUserData ||
                entry.userData != userData)
                continue;
            --m_Count;
            for (unsigned j = i; j < m_Count; ++j)
                m_Entries[j] = m_Entries[j + 1];
            m_Entries[m_Count] = Entry();
            return;
        }
    }

    Entry m_Entries[kMaxCallback];
    unsigned m_Count;
};
