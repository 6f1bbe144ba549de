#include "Audio/COrvikContextObject.h"

#include "Audio/COrvikContext.h"

#include <new>

namespace zyn {

COrvikContextObject::~COrvikContextObject()
{
    delete m_context;
}

CError* COrvikContextObject::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    if (!m_context) {
        m_context = new (std::nothrow) COrvikContext();
        if (!m_context)
            return CError::add(nullptr, ZYN_HERE, getFullName(),
                               "@zynstr_COrvikContextObject_init_NoMemory Not enough memory for the DSP context.");
    }
    return nullptr;
}

void COrvikContextObject::detach()
{
    CObject::detach();
    delete m_context;
    m_context = nullptr;
}

} // namespace zyn
