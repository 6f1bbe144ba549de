#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"
#include "Other/CImageSet.h"

namespace zyn {

class CAttrValue;
class CClassInfo;
class CImage;

// The element "imageset": loads the image set named by its attribute "file"
// (an embedded resource name, else a file) and holds it; a new name replaces
// the set only when the new one loads.
class CImageSetObject : public CObject
{
public:
    CImageSetObject() = default;
    ~CImageSetObject() override;

    ZYN_MUST_CHECK virtual CError* attrFile(CAttrValue& value);

    // Null until a "file" value has loaded.
    const CImageSet* imageSet() const { return m_imageSet; }

    static void registerHandlers(CClassInfo& info);

private:
    CImageSet* m_imageSet = nullptr;
};

// The image at the start of the named range of the image-set object that
// path names from the shared object ("is.button"); null when the path names
// no loaded image-set object. An unknown range (traced unless its name is
// empty) starts at index 0; an index that holds no image gives, with
// fallbackToFirst, the image at index 0, else null.
const CImage* findImageSetImage(const CString& path, const CString& rangeName, bool fallbackToFirst);

} // namespace zyn
