#pragma once

#include <cstdint>

namespace zyn {

// The temporary memory of one design with a plan: the minimum-phase
// transform's data, magnitudes and tables, and (when the plan keeps no basis)
// the rows computed during the design. Prepared with the plan and lent to one
// design at a time, so that a design whose plan exists allocates nothing; or
// held by a caller that designs on its own thread, for every plan it fits.
class CFirDesignScratch
{
public:
    // Null when the memory cannot be had. rowDoubles is 0 for a plan that
    // keeps its basis.
    static CFirDesignScratch* create(int32_t transformLength, int64_t rowDoubles);
    ~CFirDesignScratch();
    CFirDesignScratch(const CFirDesignScratch&) = delete;
    CFirDesignScratch& operator=(const CFirDesignScratch&) = delete;

    // Whether it holds room for a design of that size. Its tables, once
    // built for a longer transform, serve a shorter one with the same values.
    bool fits(int32_t transformLength, int64_t rowDoubles) const
    {
        return transformLength <= m_transformLength && rowDoubles <= m_rowDoubles;
    }

    int32_t transformLength() const { return m_transformLength; }
    int64_t rowDoubles() const { return m_rowDoubles; }

    double* data() const { return m_data; }             // transform length
    double* magnitudes() const { return m_magnitudes; } // transform length / 2 + 1
    double* table() const { return m_table; }
    int32_t* tableState() { return m_tableState; }
    double* rows() const { return m_rows; }

    // Link of the plan's pool of free scratch areas.
    CFirDesignScratch* next = nullptr;

private:
    CFirDesignScratch() = default;

    double* m_block = nullptr;
    double* m_data = nullptr;
    double* m_magnitudes = nullptr;
    double* m_table = nullptr;
    double* m_rows = nullptr;
    int32_t m_transformLength = 0;
    int64_t m_rowDoubles = 0;
    int32_t m_tableState[2] = {0, 0};
};

} // namespace zyn
