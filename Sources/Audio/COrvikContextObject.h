#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class COrvikContext;

// The definition element "audio:orvik-context": owns the instance's DSP
// context from its init until it is detached from its tree.
class COrvikContextObject : public CObject
{
public:
    COrvikContextObject() = default;
    ~COrvikContextObject() override;

    ZYN_MUST_CHECK CError* init() override;
    void detach() override;

    COrvikContext* context() const { return m_context; }

private:
    COrvikContext* m_context = nullptr;
};

} // namespace zyn
