#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

#include <memory>

namespace zyn {

class COrvikContext;

// The definition element "audio:orvik-context": owns the instance's DSP
// context from its init until it is detached from its tree.
class COrvikContextObject : public CObject
{
public:
    // Both out of line: the context is only declared here.
    COrvikContextObject();
    ~COrvikContextObject() override;

    ZYN_MUST_CHECK CError* init() override;
    void detach() override;

    COrvikContext* context() const { return m_context.get(); }

private:
    std::unique_ptr<COrvikContext> m_context;
};

} // namespace zyn
