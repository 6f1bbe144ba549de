#pragma once

#include "UI/Controls/CPicture.h"

namespace zyn {

class CImageLayer;
class CImageSet;

// Element "ui:overlay-gradient": a picture of its own image, a strip 32
// pixels wide and as tall as the view (at most 512 rows) whose alpha rises
// from transparent at the top to opaque in the middle and falls again to the
// bottom, drawn in the view's first colour. The strip is rebuilt when the
// height changes by two rows or more; the "image-set" of the definitions is
// ignored.
class CGradient : public CPicture
{
public:
    static constexpr int32_t kStripWidth = 32;
    static constexpr int32_t kMaxRows = 512;

    ~CGradient() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* handleViewAreaUpdate(const CViewRect& total, const CViewRect& clip) override;
    ZYN_MUST_CHECK CError* attrImageSet(CAttrValue& value) override;

    int32_t builtHeight() const { return m_builtHeight; }
    const CImageLayer* gradientLayer() const { return m_gradientLayer; }
    // The alpha of row k of a strip of n rows.
    static uint8_t rowAlpha(int32_t row, int32_t rows);

private:
    CImageLayer* m_gradientLayer = nullptr;
    CImageSet* m_ownImageSet = nullptr;
    int32_t m_builtHeight = 0;
};

} // namespace zyn
