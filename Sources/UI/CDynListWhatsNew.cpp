/*
 * Flattens the shared object's tree of version blocks, paragraphs and lines into marked-up texts,
 * built anew at each call and the same for any list id.
 */
#include "UI/CDynListWhatsNew.h"

namespace zyn {

void CDynListWhatsNew::getItems(int32_t, CPtrArray<CString>& items)
{
    // Cleared before the check, so a missing shared object gives an empty list rather than old
    // texts.
    items.clear();
    const CObject* shared = sharedObject();
    if (!shared)
        return;
    const CString pattern("whatsnew*");
    for (int32_t i = 0; i < shared->getChildCount(); ++i) {
        const CObject* block = shared->getChild(i);
        if (!block->getAttrString("name").matchWildcard(pattern))
            continue;
        if (i > 0)
            items.add(new CString("[IMG=is.button#HR:Action]"));
        // The array already holds the string; appending through the returned pointer completes the
        // item in place.
        CString* heading = items.add(new CString("[B]Version "));
        heading->append(block->getAttrString("version"));
        heading->append(", ");
        heading->append(block->getAttrString("date"));
        heading->append("[/B]");
        for (int32_t p = 0; p < block->getChildCount(); ++p) {
            const CObject* paragraph = block->getChild(p);
            for (int32_t c = 0; c < paragraph->getChildCount(); ++c) {
                CString* line = items.add(new CString("[IMG=is.button#DynListCircle:ListItemMarker] "));
                line->append(paragraph->getChild(c)->getAttrString("value"));
            }
        }
    }
}

} // namespace zyn
