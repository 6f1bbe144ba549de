#pragma once

#include <cstdint>

namespace zyn {

// The temporary memory of one design with a plan: the minimum-phase
// transform's data, magnitudes and tables, and (when the plan keeps no basis)
// the rows computed during the design. Prepared with the plan and lent to one
// design at a time, so that a design whose plan exists allocates nothing.
class CFirDesignScratch
{
public:
    // Null when the memory cannot be had. rowDoubles is 0 for a plan that
    // keeps its basis.
    static CFirDesignScratch* create(int32_t transformLength, int64_t rowDoubles);
    ~CFirDesignScratch();
    CFirDesignScratch(const CFirDesignScratch&) = delete;
    CFirDesignScratch& operator=(const CFirDesignScratch&) = delete;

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
    int32_t m_tableState[2] = {0, 0};
};

} // namespace zyn
