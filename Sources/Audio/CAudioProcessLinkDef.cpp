/*
 * Reads the attributes of one link definition into its fields and checks them. init needs both
 * ends to be present, has readPortRef split each into process and port, then reads the state and
 * the bypass states. The first error ends it, so later fields keep the values they had.
 */
#include "Audio/CAudioProcessLinkDef.h"

#include "Core/CError.h"
#include "Core/CPtrArray.h"

namespace zyn {

CError* CAudioProcessLinkDef::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (getAttrString("src").isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioProcessLinkDef_init_NoSrc No 'src' attribute defined.");
    if (getAttrString("dst").isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioProcessLinkDef_init_NoDst No 'dst' attribute defined.");

    static const PortRef kSrc = {
        "src", "@zynstr_CAudioProcessLinkDef_init_SrcPortError Invalid port in the 'src' attribute value '%1' specified.",
        "@zynstr_CAudioProcessLinkDef_init_SrcNameError Invalid process in the 'src' attribute value '%1' specified."};
    static const PortRef kDst = {
        "dst", "@zynstr_CAudioProcessLinkDef_init_DstPortError Invalid port in the 'dst' attribute value '%1' specified.",
        "@zynstr_CAudioProcessLinkDef_init_DstNameError Invalid process in the 'dst' attribute value '%1' specified."};
    if (CError* error = readPortRef(kSrc, m_srcProcess, m_srcPort))
        return error;
    if (CError* error = readPortRef(kDst, m_dstProcess, m_dstPort))
        return error;

    // The shared integer parser saturates instead of wrapping, so a number
    // far below -1 can never come back as an accepted state.
    const CString& stateText = getAttrString("state-id");
    bool ok = false;
    // Text that does not parse leaves m_stateId as it was, without an error. A number that parses
    // but lies below -1, such as -2, is rejected below.
    const int32_t state = stateText.toInt(kDefaultState, &ok);
    if (ok)
        m_stateId = state;
    if (m_stateId < kDefaultState)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioProcessLinkDef_init_StateError Invalid state identifier '%1' specified.",
                           stateText);

    // Cleared first, so that a second init does not add to the old list. Parts that are negative
    // or not a number are skipped silently: "0 -4 3" yields 0 and 3.
    m_bypassStateIds.clear();
    CPtrArray<CString> parts;
    getAttrString("bypass-state-id").split(parts, u' ', true);
    for (const CString* part : parts) {
        const int32_t id = part->toInt(-1, &ok);
        if (ok && id >= 0)
            m_bypassStateIds.add(id);
    }
    return nullptr;
}

// The port is read before the name, so a reference that is wrong in both
// reports its port.
CError* CAudioProcessLinkDef::readPortRef(const PortRef& ref, CString& process, int32_t& port)
{
    const CString& text = getAttrString(ref.attrName);
    const int32_t slash = text.find('/');
    port = 0;
    // "abc/2" gives process "abc" and port 2, and "abc" alone gives port 0. A port that does not
    // parse becomes -1 and is reported as a port error, while "/2" passes here and fails on its
    // empty name.
    if (slash >= 0) {
        port = text.mid(slash + 1).toInt(-1);
    }
    if (port < 0)
        return CError::add(nullptr, ZYN_HERE, getFullName(), ref.portError, text);
    process = slash >= 0 ? text.mid(0, slash) : text;
    if (process.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(), ref.nameError, text);
    return nullptr;
}

} // namespace zyn
