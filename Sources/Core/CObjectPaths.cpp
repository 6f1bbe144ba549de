// Object paths: finding objects by name from any object of a tree.
#include "Core/CObject.h"

namespace zyn {

namespace {

// True for the bare prefix too; walkPath() then finds no name after it and returns null.
bool startsWithShared(const CString& path)
{
    static const CString kShared("shared::");
    return path.length() >= 8 && path.mid(0, 8) == kShared;
}

// Reads a "#+N" / "#-N" / "#N" step count; an invalid number counts as 0.
int32_t suffixNumber(const CString& text)
{
    return text.toInt(0);
}

} // namespace

// Picks the object a path starts from and the index where its names begin. A leading '.' or '^'
// starts at this object, "shared::" at the shared object with first = 8, and anything else at the
// root, so "a.b" means the same from anywhere in the tree.
CObject* CObject::lookupStart(const CString& path, int32_t& first) const
{
    first = 0;
    if (path.isEmpty())
        return nullptr;
    const uint16_t c = path.at(0);
    if (c == '.' || c == '^')
        return const_cast<CObject*>(this);
    if (startsWithShared(path)) {
        first = 8;
        return sharedObject();
    }
    return m_root;
}

// Walks the path one character at a time, with nameStart marking the name being collected. From an
// object x, "^.b" steps to the parent, passes the dot and finds the sibling b. When a name is not
// found, missingParent and missingAt tell how far the walk came; they stay null and 0 when it
// failed for another reason.
CObject* CObject::walkPath(const CString& path, CObject*& missingParent, int32_t& missingAt) const
{
    missingParent = nullptr;
    missingAt = 0;
    int32_t first = 0;
    CObject* current = lookupStart(path, first);
    if (!current)
        return nullptr;
    const int32_t n = path.length();
    int32_t nameStart = first;
    for (int32_t i = first; i < n; ++i) {
        const uint16_t c = path.at(i);
        if (c == '/') {
            current = m_root;
            if (!current)
                return nullptr;
            nameStart = i + 1;
        } else if (c == '^') {
            current = current->m_parent;
            // A path may end in '^', so "^^" yields the grandparent; going above the top yields
            // null.
            if (!current || i == n - 1)
                return current;
            nameStart = i + 1;
        } else if (c == '.') {
            if (i > nameStart) {
                CObject* child = current->findChild(path.mid(nameStart, i - nameStart));
                if (!child) {
                    missingParent = current;
                    missingAt = nameStart;
                    return nullptr;
                }
                current = child;
            } else if (i == n - 1) {
                // Reached by "." alone or a path such as "^.", which name the current object
                // itself.
                return current;
            }
            nameStart = i + 1;
        }
    }
    // Nothing follows the last separator, so "a." and "/" find no object.
    if (nameStart >= n)
        return nullptr;
    CObject* child = current->findChild(path.mid(nameStart));
    if (!child) {
        missingParent = current;
        missingAt = nameStart;
    }
    return child;
}

CObject* CObject::findObject(const CString& path) const
{
    CObject* missingParent = nullptr;
    int32_t missingAt = 0;
    return walkPath(path, missingParent, missingAt);
}

// Several children may share a name, each under its own integer key. With keys 2, 5 and 9, the
// plain name picks 2, "#+1" picks position 1 and so key 5, "#-1" counts back from the last to 5 as
// well, and "#9" asks for key 9 itself.
CObject* CObject::findChild(const CString& name) const
{
    const int32_t hash = name.find('#');
    CString key = name;
    enum { kFirst, kLast, kForward, kBackward, kExact } pick = kFirst;
    int32_t n = 0;
    if (hash >= 0 && hash == name.length() - 1) {
        pick = kLast;
    } else if (hash >= 0) {
        key = name.mid(0, hash);
        const CString suffix = name.mid(hash + 1);
        if (suffix.at(0) == '+') {
            pick = kForward;
            n = suffixNumber(suffix.mid(1));
        } else if (suffix.at(0) == '-') {
            pick = kBackward;
            n = suffixNumber(suffix.mid(1));
        } else {
            pick = kExact;
            n = suffixNumber(suffix);
        }
    }
    auto* entry = m_childIndex.find(key);
    if (!entry || entry->value.isEmpty())
        return nullptr;
    const CIntMap<CObject*>& children = entry->value;
    if (pick == kExact) {
        auto* node = children.find(n);
        return node ? node->value : nullptr;
    }
    // Position among the children of this name in ascending key order.
    int32_t position = 0;
    switch (pick) {
    case kFirst: position = 0; break;
    case kLast: position = children.count() - 1; break;
    case kForward: position = n > 0 ? n : 0; break;
    case kBackward: position = children.count() - 1 - (n > 0 ? n : 0); break;
    default: break;
    }
    // "#-3" among three children gives position -1 and finds nothing; the check also keeps the
    // steps below inside the map.
    if (position < 0 || position >= children.count())
        return nullptr;
    auto* node = children.begin();
    for (int32_t i = 0; i < position; ++i)
        node = children.next(node);
    return node->value;
}

// Gives a full name even for an object that does not exist yet: if a exists but b does not,
// "a.b.c" becomes a's full name followed by ".b.c". The result is empty when the walk failed
// without a missing name.
CString CObject::resolveObjectName(const CString& path) const
{
    CObject* missingParent = nullptr;
    int32_t missingAt = 0;
    if (CObject* object = walkPath(path, missingParent, missingAt))
        return object->m_fullName;
    if (!missingParent)
        return CString();
    // The existing part by its full name, then the rest as written.
    CString text = missingParent->m_fullName;
    text.append(CString("."));
    text.append(path.mid(missingAt));
    return text;
}

bool CObject::isBelowName(const CString& name) const
{
    if (name.isEmpty())
        return true;
    const int32_t n = name.length();
    // The dot must follow directly, so "a.bc" is not below "a.b".
    return m_fullName.length() > n && m_fullName.at(n) == '.' && m_fullName.mid(0, n) == name;
}

bool CObject::isSameOrBelowName(const CString& name) const
{
    return name.isEmpty() || m_fullName == name || isBelowName(name);
}

} // namespace zyn
