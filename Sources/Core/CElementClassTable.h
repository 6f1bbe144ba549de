#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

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

// A row for tag: objects of Class, handlers from Table's registerHandlers.
#define ZYN_ELEMENT(tag, Class, Table) {tag, &::zyn::CObject::createInstance<Class>, &Table::registerHandlers}

// The element tags of the framework core, with their classes. The audio and
// user-interface libraries keep tables of their own in the same form (a core
// table naming their classes would make the core depend on them); start-up
// registers the core's first.
class CElementClassTable
{
public:
    // The rows, ended by a row without a factory.
    static const CElementClassRow* rows();

    // Gives the default class info its "release-child-bridged" entry, then
    // registers the rows in order; the first error stops it.
    ZYN_MUST_CHECK static CError* registerAll();

    // Registers the rows of any table in order; the first error stops it.
    ZYN_MUST_CHECK static CError* registerRows(const CElementClassRow* rows);
};

} // namespace zyn
