/*
 * Creates the DSP context at init and destroys it at detach.
 */
#include "Audio/COrvikContextObject.h"

#include "Audio/COrvikContext.h"

#include <new>

namespace zyn {

COrvikContextObject::COrvikContextObject() = default;

COrvikContextObject::~COrvikContextObject() = default;

CError* COrvikContextObject::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    // A repeated init keeps the existing context, so pointers already taken from context() stay
    // valid.
    if (!m_context) {
        m_context.reset(new (std::nothrow) COrvikContext());
        if (!m_context)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_COrvikContextObject_init_NoMemory Not enough memory for the DSP context.");
    }
    return nullptr;
}

void COrvikContextObject::detach()
{
    // The base detaches first, while the context still exists; afterwards context() returns null.
    CObject::detach();
    m_context.reset();
}

} // namespace zyn
