// The definition loader of CObject: builds object trees from compiled
// definition documents and instantiates run-time templates.

#include "Core/CDecimalText.h"
#include "Core/CDefCursor.h"
#include "Core/CDefStringTable.h"
#include "Core/CMemoryBlock.h"
#include "Core/CObject.h"
#include "Core/CResourceReader.h"
#include "Core/CTemplateDef.h"

namespace zyn {

namespace {

// A document read from a file is copied into memory first; none of ours
// comes near this.
constexpr uint64_t kMaxDocumentSize = 64u << 20;

// Kind byte of an ordinary element; loadNode() takes a node of another kind as a template record.
constexpr uint8_t kElementNode = 0;

} // namespace

// Loads the document that runs from the reader's position to its end into this object. When the
// reader offers its bytes directly, they are parsed where they lie; otherwise they are read into a
// local buffer first. initRoot decides whether this object is initialised too or only receives its
// attributes and children.
CError* CObject::loadDefinition(const CString& name, bool initRoot)
{
    CResourceReader reader;
    if (CError* error = reader.open(name))
        return CError::add(error, ZYN_HERE, m_fullName);
    uint64_t position = 0;
    uint64_t size = 0;
    if (CError* error = reader.getPosition(position))
        return CError::add(error, ZYN_HERE, m_fullName);
    if (CError* error = reader.getSize(size))
        return CError::add(error, ZYN_HERE, m_fullName);
    // A position at or past the end counts as an empty document: size 100 and position 120 give 0,
    // where the unsigned subtraction would wrap to a huge length.
    const uint64_t length = size > position ? size - position : 0;
    // The limit of 67108864 bytes also keeps the casts of length to int32_t below from
    // overflowing.
    if (length > kMaxDocumentSize)
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_loadDefinition_TooLarge Definition '%1' is too large (%2 bytes).", name,
                           CDecimalText::fromUnsigned(length));
    if (const uint8_t* data = reader.getDataPtr()) {
        // The reader ends with this function, so template bodies used in place depend on bytes
        // that outlive it.
        if (CError* error = loadDocument(name, data, int32_t(length), true, initRoot))
            return CError::add(error, ZYN_HERE, m_fullName);
        return nullptr;
    }
    // A stream without data of its own: the loader keeps the bytes only for
    // the load, so template bodies are copied.
    CMemoryBlock buffer;
    buffer.set(nullptr, int32_t(length));
    if (length) {
        if (CError* error = reader.read(buffer.data(), int32_t(length)))
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    if (CError* error = loadDocument(name, buffer.data(), int32_t(length), false, initRoot))
        return CError::add(error, ZYN_HERE, m_fullName);
    return nullptr;
}

// A document is a string pool followed directly by the root element. The pool is decoded first,
// because nodes name their tags, attributes and values through the table; poolEnd is where the
// root starts and also the cursor's starting offset.
CError* CObject::loadDocument(const CString& name, const uint8_t* data, int32_t size, bool inPlace, bool initRoot)
{
    CDefStringTable* table = new CDefStringTable(name);
    uint32_t poolEnd = 0;
    CError* error = table->decode(data, size > 0 ? uint32_t(size) : 0u, poolEnd);
    if (!error) {
        CDefCursor cursor(data + poolEnd, data + size, *table, poolEnd);
        // The root's tag is skipped because this object already exists and stands for it.
        error = loadNode(cursor, *table, {.inPlace = inPlace, .initNode = initRoot, .skipRootTag = true});
        if (!error && cursor.remaining())
            error = cursor.trailingBytes("the root element");
    }
    // Released rather than deleted: a CTemplateDef made during the load is given the same table
    // and reads its strings when the template is instantiated later.
    table->release();
    return error ? CError::add(error, ZYN_HERE, m_fullName) : nullptr;
}

// Reads one node into this object: kind byte, attribute count, attribute pairs, then the children.
// With initNode the order is fixed: attributes are stored, init() runs, applyAttrs() follows, and
// only then are children created, so they meet a parent that is already set up. initChilds() comes
// last, and kLoaded is set only when all of it succeeded.
CError* CObject::loadNode(CDefCursor& cursor, CDefStringTable& table, const SLoadNodeFlags& flags)
{
    CError* error = nullptr;
    uint8_t kind = 0;
    if (flags.skipRootTag)
        error = cursor.skip(4);
    if (!error)
        error = cursor.readU8(kind);
    if (error)
        return CError::add(error, ZYN_HERE, m_fullName);
    // A template record has no attribute list or child list here, so of the flags only inPlace
    // still matters.
    if (kind != kElementNode)
        return loadTemplateRecord(cursor, table, flags.inPlace);

    uint16_t count = 0;
    if ((error = cursor.readU16(count)))
        return CError::add(error, ZYN_HERE, m_fullName);
    if (flags.skipAttrs) {
        // An attribute takes four bytes, its name and its value, so three attributes skip 12 bytes
        // and leave the cursor at the child count.
        if ((error = cursor.skip(uint32_t(count) * 4)))
            return CError::add(error, ZYN_HERE, m_fullName);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            const CString* attrName = nullptr;
            const CString* value = nullptr;
            if ((error = cursor.readString(attrName)) || (error = cursor.readString(value)))
                return CError::add(error, ZYN_HERE, m_fullName);
            // An empty or "false" value restates the default of an absent
            // attribute; it only matters over one that exists already.
            const bool restatesDefault = value->isEmpty() || *value == "false";
            if (restatesDefault && !m_attrs.find(*attrName))
                continue;
            // Stored without immediate effect, since init() has not run yet for a node being
            // initialised; applyAttrs() follows it below.
            if ((error = storeAttr(*attrName, *value, false)))
                return CError::add(error, ZYN_HERE, m_fullName);
        }
    }
    if (flags.initNode) {
        if ((error = init()))
            return CError::add(error, ZYN_HERE, m_fullName);
        if ((error = applyAttrs()))
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    if (!flags.skipChildren) {
        if ((error = loadChildren(cursor, table, flags.inPlace)))
            return CError::add(error, ZYN_HERE, m_fullName);
    }
    // Without initNode the object's life state stays as it was, and initialising it is left to the
    // caller.
    if (!flags.initNode)
        return nullptr;
    if ((error = initChilds()))
        return CError::add(error, ZYN_HERE, m_fullName);
    m_lifeState = kLoaded;
    return nullptr;
}

// Creates each child from its tag and name, then lets loadNode() read the rest of its record,
// which recurses back here for deeper levels. The first error ends the loop; siblings loaded
// before it stay in the tree.
CError* CObject::loadChildren(CDefCursor& cursor, CDefStringTable& table, bool inPlace)
{
    uint16_t count = 0;
    if (CError* error = cursor.readU16(count))
        return error;
    for (uint32_t i = 0; i < count; ++i) {
        const CString* tag = nullptr;
        const CString* name = nullptr;
        CError* error = cursor.readString(tag);
        if (!error)
            error = cursor.readString(name);
        if (error)
            return error;
        CObject* child = nullptr;
        if ((error = addChild(child, *tag, *name, false)))
            return error;
        // leave() balances every successful enter(), also when the child fails to load; a refused
        // enter() has nothing to undo.
        if (!(error = cursor.enter())) {
            error = child->loadNode(cursor, table, {.inPlace = inPlace, .initNode = true});
            cursor.leave();
        }
        // A child that failed halfway is removed with its subtree, so the parent keeps no partly
        // loaded object.
        if (error) {
            destroyTree(child);
            return error;
        }
        // Only a template record sets m_templateDef. A later template with the same name takes
        // over the entry.
        if (child->m_templateDef)
            m_templates.findOrInsert(child->getAttrString("name"))->value = child;
    }
    return nullptr;
}

// Turns this object into a template: the record gives a root tag, a byte length and a body, which
// is checked and kept but creates no objects yet. readSourceTemplate() reads that body later into
// an instance.
CError* CObject::loadTemplateRecord(CDefCursor& cursor, CDefStringTable& table, bool inPlace)
{
    const CString* rootTag = nullptr;
    uint32_t length = 0;
    CError* error = cursor.readString(rootTag);
    if (!error)
        error = cursor.readU32(length);
    // A length beyond the remaining bytes, such as 500 with 200 left, relies on skip() to report
    // the error, before a body cursor could reach past the document.
    if (!error && length > cursor.remaining())
        error = cursor.skip(length);
    if (!error) {
        // Checked now, so that creating objects from it later cannot meet a
        // damaged body.
        CDefCursor body(cursor.position(), cursor.position() + length, table, cursor.offset());
        error = body.checkTemplateBody();
    }
    // Taken before skip() moves the cursor past the body to the next record.
    const uint8_t* bodyStart = cursor.position();
    if (!error)
        error = cursor.skip(length);
    if (error)
        return CError::add(error, ZYN_HERE, m_fullName);
    m_templateDef = std::make_unique<CTemplateDef>(table, *rootTag, bodyStart, length, inPlace);
    if ((error = applyAttrs()))
        return CError::add(error, ZYN_HERE, m_fullName);
    if ((error = initChilds()))
        return CError::add(error, ZYN_HERE, m_fullName);
    m_lifeState = kLoaded;
    return nullptr;
}

// Reads the body of m_sourceTemplate, which must be set, into this object in one of two passes.
// With attributes true it stores the root's attributes and stops before the children; with false
// it passes over the attributes and loads the children. Each pass starts again at the body's first
// byte, and neither initialises this object itself.
CError* CObject::readSourceTemplate(bool attributes)
{
    const CTemplateDef* definition = m_sourceTemplate->m_templateDef.get();
    if (!definition)
        return CError::add(nullptr, ZYN_HERE, m_fullName,
                           "@zynstr_CObject_readSourceTemplate_NoDefinition Run-time template '%1' has no definition.",
                           m_sourceTemplate->getFullName());
    // Offsets count from the start of the body here, not from the start of the document as during
    // the load.
    CDefCursor cursor(definition->body(), definition->body() + definition->length(), definition->strings(), 0);
    CError* error = loadNode(cursor, definition->strings(),
                             {.inPlace = definition->inPlace(),
                              .skipRootTag = true,
                              .skipAttrs = !attributes,
                              .skipChildren = attributes});
    return error ? CError::add(error, ZYN_HERE, m_fullName) : nullptr;
}

// Stores an attribute from text, creating its slot if needed. A read-only object or an empty name
// is no error: the call succeeds and changes nothing.
CError* CObject::storeAttr(const CString& name, const CString& text, bool immediate)
{
    if (m_readOnly || name.isEmpty())
        return nullptr;
    bool replaced = false;
    // Only text with a '{' can hold references, so other values skip the expansion.
    const CString value = text.find('{') >= 0 ? expandReferences(name, text, replaced) : text;
    CAttrValue& slot = m_attrs.findOrInsert(name)->value;
    slot.setFromText(value);
    return storeSlot(name, slot, immediate);
}

} // namespace zyn
