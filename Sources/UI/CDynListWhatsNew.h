#pragma once

#include "UI/CDynListObject.h"

namespace zyn {

// Element "ui:dynlist-whats-new": the what's-new texts of the shared
// definitions as one list. Every child of the shared object whose "name"
// matches "whatsnew*" gives a heading with its "version" and "date" and one
// bulleted item per text line of its paragraphs; a rule separates version
// blocks. Records no item states.
class CDynListWhatsNew : public CDynListObject
{
public:
    void getItems(int32_t listId, CPtrArray<CString>& items) override;
};

} // namespace zyn
