/*
 * Lends prepared transforms by order. Acquiring takes the first setup of the order's free chain or
 * prepares a new one, and releasing puts it back at the front. A lent setup is in no chain, so the
 * destructor deletes only those that were given back.
 */
#include "Audio/Filters/COrvikRealDFTWorkspace.h"

#include "Audio/COrvikContext.h"
#include "Audio/Filters/OrvikRealDFTSetup.h"

#include <new>

namespace zyn {

COrvikRealDFTWorkspace::~COrvikRealDFTWorkspace()
{
    for (auto* node = m_free.begin(); node; node = m_free.next(node)) {
        while (OrvikRealDFTSetup* setup = node->value) {
            // The link is read before the setup that holds it is deleted.
            node->value = setup->next;
            delete setup;
        }
    }
}

COrvikRealDFTWorkspace* COrvikRealDFTWorkspace::get(COrvikContext* context)
{
    if (!context)
        return nullptr;
    if (auto* found = context->findWorkspace(COrvikContext::kRealDFTWorkspaceKey))
        return static_cast<COrvikRealDFTWorkspace*>(found);
    auto* workspace = new (std::nothrow) COrvikRealDFTWorkspace(context);
    if (!workspace)
        return nullptr;
    try {
        context->addWorkspace(COrvikContext::kRealDFTWorkspaceKey, workspace);
    } catch (const std::bad_alloc&) {
        delete workspace;
        return nullptr;
    }
    return workspace;
}

OrvikRealDFTSetup* COrvikRealDFTWorkspace::acquireSetup(int32_t order)
{
    // A node stays in the map when its chain runs empty, so finding one does not yet mean a setup
    // is free.
    if (auto* node = m_free.find(order); node && node->value) {
        OrvikRealDFTSetup* setup = node->value;
        node->value = setup->next;
        setup->next = nullptr;
        return setup;
    }
    auto* setup = new (std::nothrow) OrvikRealDFTSetup();
    if (!setup || !setup->init(m_context, order)) {
        // The setup may be null here, which delete accepts.
        delete setup;
        return nullptr;
    }
    // The pool's place for this order is made now, while preparing anyway,
    // so that giving the setup back never allocates.
    try {
        m_free.findOrInsert(order);
    } catch (const std::bad_alloc&) {
        delete setup;
        return nullptr;
    }
    return setup;
}

void COrvikRealDFTWorkspace::releaseSetup(OrvikRealDFTSetup* setup)
{
    if (!setup)
        return;
    auto* node = m_free.find(setup->order());
    if (!node) {
        // Not lent out by this workspace.
        delete setup;
        return;
    }
    setup->next = node->value;
    node->value = setup;
}

} // namespace zyn
