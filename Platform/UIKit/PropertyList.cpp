/*
 * Turns an XML property list into a flat array of nodes and answers look-ups on it. ReadFile loads
 * the bytes, ParseXML has libxml2 build a tree, and PropertyListReader copies that tree into
 * m_Nodes, after which the tree is freed. Nodes refer to each other by index through their parent
 * field, and a parent is added before its children, so searches start just after the parent. The
 * last part keeps one such list for the main bundle, loaded on first request and dropped when the
 * bundle path changes.
 */
#include "Platform/UIKit/PropertyList.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace uikit
{
namespace
{
// Deep enough for any real Info.plist, and keeps a hostile file off the stack.
const int kMaxDepth = 64;

bool Named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// xmlNodeGetContent returns a string the caller owns, so the text is copied before xmlFree
// releases it. A null result becomes an empty string.
core::string ContentOf(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    core::string text(content != nullptr ? reinterpret_cast<const char*>(content) : "");
    xmlFree(content);
    return text;
}

// Skips the text nodes and comments that lie between elements, such as the line breaks of an
// indented file. The given node itself may be returned, so a caller moves on by passing its next
// sibling.
const xmlNode* NextElement(const xmlNode* node)
{
    while (node != nullptr && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}
} // namespace

// Adds an element's node first and then its children, depth first, so siblings keep their document
// order in the list. A failure stops the whole walk and leaves a partial list, which ParseXML
// clears.
struct PropertyListReader
{
    PropertyList& list;
    core::string& error;

    bool Read(const xmlNode* element, int parent, const char* key, int depth)
    {
        // The top value has depth 0, so a value at depth 64 is still read and one at depth 65
        // fails the parse.
        if (depth > kMaxDepth)
            return Fail("property list nests too deeply");
        PropertyListKind kind;
        if (Named(element, "string"))
            kind = kPlistString;
        else if (Named(element, "integer"))
            kind = kPlistInteger;
        else if (Named(element, "real"))
            kind = kPlistReal;
        else if (Named(element, "true") || Named(element, "false"))
            kind = kPlistBool;
        else if (Named(element, "date"))
            kind = kPlistDate;
        else if (Named(element, "data"))
            kind = kPlistData;
        else if (Named(element, "array"))
            kind = kPlistArray;
        else if (Named(element, "dict"))
            kind = kPlistDictionary;
        else
            return Fail(core::string("unknown property list element <") +
                        reinterpret_cast<const char*>(element->name) + ">");

        const int node = list.Add(parent, key, kind);
        // This reference holds only until the next Add, which may grow the array and move its
        // nodes. The array and dictionary cases add nodes by calling Read again, so they work with
        // the index and leave value alone.
        PropertyList::Node& value = list.m_Nodes[node];
        switch (kind)
        {
        case kPlistInteger:
        case kPlistReal:
        {
            const core::string text = ContentOf(element);
            char* end = nullptr;
            if (kind == kPlistInteger)
                value.integer = std::strtoll(text.c_str(), &end, 10);
            else
                value.real = std::strtod(text.c_str(), &end);
            // The whole text must be one number: "12" passes, while "12px" leaves end at the p and
            // fails. Text without digits leaves end at the start and fails too.
            if (end == text.c_str() || *end != '\0')
                return Fail("bad number \"" + text + "\" in property list");
            // Keeps the number as it was written, so Text works on parsed numbers; nodes made by
            // AddInteger have no text.
            value.text = text;
            break;
        }
        case kPlistBool:
            value.integer = Named(element, "true") ? 1 : 0;
            break;
        case kPlistArray:
            for (const xmlNode* child = NextElement(element->children); child != nullptr;
                 child = NextElement(child->next))
            {
                if (!Read(child, node, "", depth + 1))
                    return false;
            }
            break;
        case kPlistDictionary:
            for (const xmlNode* child = NextElement(element->children); child != nullptr;
                 child = NextElement(child->next))
            {
                if (!Named(child, "key"))
                    return Fail("dictionary entry without <key>");
                const xmlNode* entry = NextElement(child->next);
                if (entry == nullptr)
                    return Fail("dictionary key without value");
                const core::string entryKey = ContentOf(child);
                if (!Read(entry, node, entryKey.c_str(), depth + 1))
                    return false;
                // Steps over the value, so that the loop's own advance lands on the next key. For
                // key A, true, key B, child goes from A to true here and then to B.
                child = entry;
            }
            break;
        default:
            value.text = ContentOf(element);
            break;
        }
        return true;
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool Fail(const core::string& reason)
    {
        error = reason;
        return false;
    }
};

PropertyList::PropertyList()
{
    Clear();
}

void PropertyList::Clear()
{
    m_Nodes.clear();
    Node root = {kPlistDictionary, kNone, core::string(kMemDefault), core::string(kMemDefault), 0, 0.0};
    m_Nodes.push_back(root);
}

int PropertyList::Add(int parent, const char* key, PropertyListKind kind)
{
    Node node = {kind, parent, core::string(key, kMemDefault), core::string(kMemDefault), 0, 0.0};
    m_Nodes.push_back(node);
    return static_cast<int>(m_Nodes.size()) - 1;
}

bool PropertyList::ParseXML(const char* bytes, size_t size, core::string& error)
{
    Clear();
    // xmlReadMemory takes its size as an int, so a larger count must be turned away before the
    // cast.
    if (size > static_cast<size_t>(INT32_MAX))
    {
        error = "property list too large";
        return false;
    }
    // No network, no entity expansion: the file is outside input.
    xmlDoc* document = xmlReadMemory(bytes, static_cast<int>(size), "Info.plist", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr)
    {
        error = "not an XML property list";
        return false;
    }
    const xmlNode* top = xmlDocGetRootElement(document);
    const xmlNode* value = top != nullptr && Named(top, "plist") ? NextElement(top->children) : nullptr;
    bool read = false;
    if (value == nullptr)
    {
        error = "no <plist> value";
    }
    else
    {
        // The root is replaced by the document's value.
        m_Nodes.clear();
        // With the list empty, the first node added gets index 0, which is what kRoot stands for.
        // The value need not be a dictionary; if it is another kind, Find on the root gives kNone
        // and the root look-ups give their fallbacks.
        PropertyListReader reader = {*this, error};
        read = reader.Read(value, kNone, "", 0);
    }
    xmlFreeDoc(document);
    if (!read)
        Clear();
    return read;
}

bool PropertyList::ReadFile(const char* path, core::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        Clear();
        error = core::string("cannot open ") + path;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseXML(bytes.data(), bytes.size(), error);
}

// Scans the rest of the list, comparing parents so that keys of nested dictionaries do not match.
// When a key occurs twice, the first one wins.
int PropertyList::Find(int dictionary, const char* key) const
{
    if (dictionary < 0 || Kind(dictionary) != kPlistDictionary)
        return kNone;
    for (size_t i = static_cast<size_t>(dictionary) + 1; i < m_Nodes.size(); ++i)
    {
        if (m_Nodes[i].parent == dictionary && m_Nodes[i].key == key)
            return static_cast<int>(i);
    }
    return kNone;
}

int PropertyList::ChildCount(int node) const
{
    int count = 0;
    for (size_t i = static_cast<size_t>(node) + 1; i < m_Nodes.size(); ++i)
        count += m_Nodes[i].parent == node;
    return count;
}

int PropertyList::Child(int node, int index) const
{
    for (size_t i = static_cast<size_t>(node) + 1; i < m_Nodes.size(); ++i)
    {
        // The index counts down only on nodes with the right parent. For index 1 the first child
        // lowers it to 0 and the second is returned.
        if (m_Nodes[i].parent == node && index-- == 0)
            return static_cast<int>(i);
    }
    return kNone;
}

// Reals are tested through their own field, because 0.5 is stored with integer left at 0. Strings,
// dates, data and containers also have integer 0 and give false.
bool PropertyList::Bool(int node) const
{
    const Node& value = m_Nodes[node];
    return value.kind == kPlistReal ? value.real != 0.0 : value.integer != 0;
}

int PropertyList::AddString(int parent, const char* key, const char* value)
{
    const int node = Add(parent, key, kPlistString);
    m_Nodes[node].text = value;
    return node;
}

int PropertyList::AddInteger(int parent, const char* key, int64_t value)
{
    const int node = Add(parent, key, kPlistInteger);
    m_Nodes[node].integer = value;
    return node;
}

int PropertyList::AddBool(int parent, const char* key, bool value)
{
    const int node = Add(parent, key, kPlistBool);
    m_Nodes[node].integer = value ? 1 : 0;
    return node;
}

bool PropertyList::GetBool(const char* key, bool fallback) const
{
    const int node = Find(kRoot, key);
    // Booleans and integers stand in for each other here and in GetInteger: an integer 1 reads as
    // true, and true reads as 1. A real gives the fallback.
    if (node == kNone || (Kind(node) != kPlistBool && Kind(node) != kPlistInteger))
        return fallback;
    return Bool(node);
}

int64_t PropertyList::GetInteger(const char* key, int64_t fallback) const
{
    const int node = Find(kRoot, key);
    if (node == kNone || (Kind(node) != kPlistInteger && Kind(node) != kPlistBool))
        return fallback;
    return Integer(node);
}

const char* PropertyList::GetString(const char* key) const
{
    const int node = Find(kRoot, key);
    return node != kNone && Kind(node) == kPlistString ? Text(node) : nullptr;
}

namespace
{
core::string& BundlePath()
{
    static core::string* s_Path = PLIMO_NEW(core::string, kMemDefault)(kMemDefault);
    return *s_Path;
}

PropertyList* s_MainInfo = nullptr;
} // namespace

void SetMainBundlePath(const char* path)
{
    BundlePath() = path;
    if (s_MainInfo != nullptr)
    {
        // Ends the life of the list GetMainBundleInfo handed out, so references to it must not be
        // kept across a path change. The new file is read at the next request.
        PLIMO_DELETE(s_MainInfo, kMemDefault);
        s_MainInfo = nullptr;
    }
}

const char* GetMainBundlePath()
{
    return BundlePath().c_str();
}

const PropertyList& GetMainBundleInfo()
{
    if (s_MainInfo == nullptr)
    {
        s_MainInfo = PLIMO_NEW(PropertyList, kMemDefault)();
        core::string error;
        const core::string path = BundlePath() + "/Info.plist";
        // A failed read leaves an empty dictionary in s_MainInfo, so it is neither tried nor
        // reported again until the path is set. With no path set, nothing is read or printed.
        if (!BundlePath().empty() && !s_MainInfo->ReadFile(path.c_str(), error))
            std::fprintf(stderr, "Info.plist: %s\n", error.c_str());
    }
    return *s_MainInfo;
}
} // namespace uikit
