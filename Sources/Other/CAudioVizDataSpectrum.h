#pragma once

#include "Other/CAudioVizData.h"

#include <cstdint>

namespace zyn {

// A spectrum: a run of values and four numbers whose meaning belongs to the
// producer. Up to four values live inside the record; more take one heap
// block.
class CAudioVizDataSpectrum : public CAudioVizData
{
public:
    static constexpr uint32_t kInlineValues = 4;

    CAudioVizDataSpectrum() : CAudioVizData(kSpectrum) {}
    ~CAudioVizDataSpectrum() override;

    ZYN_MUST_CHECK CError* write(COutputStream& out) const override;
    // Drops the values held first; the count read is checked against the
    // bytes the stream still holds before any storage is taken for it.
    ZYN_MUST_CHECK CError* read(CInputStream& in) override;

    uint32_t count() const { return m_count; }
    // Null while the record holds no values.
    const double* values() const { return m_values; }
    // count values, copied; null values give zeros.
    void setValues(const double* values, uint32_t count);
    // True while the values live in the heap block.
    bool usesHeap() const { return m_values && m_values != m_inline; }

    double real0 = 0.0;
    uint32_t int0 = 0;
    uint32_t int1 = 0;
    double real1 = 0.0;

private:
    void dropValues();
    // Room for count values, uninitialised.
    double* takeStorage(uint32_t count);

    uint32_t m_count = 0;
    double* m_values = nullptr;
    double m_inline[kInlineValues] = {};
};

} // namespace zyn
