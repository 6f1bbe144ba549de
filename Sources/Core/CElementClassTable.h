#pragma once

#include "Core/CObject.h"

namespace zyn {

class CError;

// One row of the element class table: a tag, the factory of its class and
// the handler-table function that fills the tag's class info.
struct CElementClassRow
{
    const char* tag;
    CObject::Factory factory;
    CObject::HandlerTable registerHandlers;
};

// Every element tag the definitions may use, with its class.
class CElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();

    // Gives the default class info its "release-child-bridged" entry, then
    // registers the rows in order; the first error stops it.
    static CError* registerAll();
};

} // namespace zyn
