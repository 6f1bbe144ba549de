/*
 * Owns the image set behind a "file" attribute and finds single images in such sets by path and
 * range name. The attribute handler swaps the set through the exchange, and findImageSetImage
 * reads whichever set is held at the time of the call.
 */
#include "UI/Resources/CImageSetObject.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CTrace.h"
#include "UI/Resources/CDataSetExchange.h"

namespace zyn {

CImageSetObject::~CImageSetObject()
{
    delete m_imageSet;
}

void CImageSetObject::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setAttrHandler("file", ZYN_ATTR_THUNK(CImageSetObject, attrFile));
}

CError* CImageSetObject::attrFile(CAttrValue& value)
{
    if (isReadOnly())
        return nullptr;
    const CString name = value.toText();
    if (name.isEmpty())
        return nullptr;
    if (CError* e = CDataSetExchange::load(m_imageSet, name, getFullName()))
        return CError::add(e, ZYN_HERE, getFullName());
    return nullptr;
}

const CImage* findImageSetImage(const CString& path, const CString& rangeName, bool fallbackToFirst)
{
    const CObject* shared = CObject::sharedObject();
    // A missing shared object, an unknown path, an object of another class and a set not yet
    // loaded all end in the same null result.
    const auto* object = shared ? dynamic_cast<const CImageSetObject*>(shared->findObject(path)) : nullptr;
    const CImageSet* set = object ? object->imageSet() : nullptr;
    if (!set)
        return nullptr;
    int32_t index = 0;
    if (const CImageSetRange* range = set->findRange(rangeName)) {
        index = int32_t(range->first);
    } else if (!rangeName.isEmpty()) {
        CString name = rangeName;
        name.narrow();
        CTrace::write(CString(), "Range not found <%s>", name.chars());
    }
    if (const CImage* image = set->image(index))
        return image;
    // A range starting at 12 in a set without an image 12 gives image 0 when the fallback is on.
    return fallbackToFirst && set->imageCount() > 0 ? set->image(0) : nullptr;
}

} // namespace zyn
