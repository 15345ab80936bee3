#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Stands in for the platform's property lists: the bundle's "Info.plist" (XML, read with libxml2) and
// the dictionaries carried as user information of notifications. Values sit in one flat node list;
// node 0 is the root.
namespace uikit
{
enum PropertyListKind : uint8_t
{
    kPlistString,
    kPlistInteger,
    kPlistReal,
    kPlistBool,
    kPlistDate,
    kPlistData,
    kPlistArray,
    kPlistDictionary,
};

class PropertyList
{
public:
    enum
    {
        kNone = -1,
        kRoot = 0
    };

    // An empty dictionary as root.
    PropertyList();

    // Replaces the contents with the XML property list in the bytes. False, with the reason in error and
    // an empty dictionary left, when the text is no property list or nests deeper than the reader allows.
    bool ParseXML(const char* bytes, size_t size, core::string& error);
    // Reads the file; a missing file is an error too.
    bool ReadFile(const char* path, core::string& error);

    PropertyListKind Kind(int node) const { return m_Nodes[node].kind; }
    // The value of the key in the dictionary node; kNone when absent.
    int Find(int dictionary, const char* key) const;
    int ChildCount(int node) const;
    // The children of an array or dictionary in order; kNone past the end.
    int Child(int node, int index) const;
    const char* Key(int node) const { return m_Nodes[node].key.c_str(); }
    // Strings, dates and data as text (data as its base64 text).
    const char* Text(int node) const { return m_Nodes[node].text.c_str(); }
    int64_t Integer(int node) const { return m_Nodes[node].integer; }
    double Real(int node) const { return m_Nodes[node].real; }
    // Booleans; integers and reals are true when not 0.
    bool Bool(int node) const;

    // Building dictionaries in code: a value appended under the key of the dictionary node (or to the
    // array node, key ignored). The new node.
    int AddString(int parent, const char* key, const char* value);
    int AddInteger(int parent, const char* key, int64_t value);
    int AddBool(int parent, const char* key, bool value);

    // Root-level look-ups of a dictionary root: the value or the fallback when the key is absent or of
    // another kind.
    bool GetBool(const char* key, bool fallback) const;
    int64_t GetInteger(const char* key, int64_t fallback) const;
    const char* GetString(const char* key) const;

private:
    struct Node
    {
        PropertyListKind kind;
        int parent;
        core::string key;
        core::string text;
        int64_t integer;
        double real;
    };
    int Add(int parent, const char* key, PropertyListKind kind);
    void Clear();

    friend struct PropertyListReader;
    dynamic_array<Node> m_Nodes{kMemDefault};
};

// The main bundle's "Info.plist", read from the bundle folder on first use; an empty dictionary when the
// bundle has none or it does not parse (reported once on standard error).
const PropertyList& GetMainBundleInfo();
void SetMainBundlePath(const char* path);
const char* GetMainBundlePath();
} // namespace uikit
