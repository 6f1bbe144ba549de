#pragma once

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CTrace.h"
#include "Core/MustCheck.h"

#include <memory>

namespace zyn {

// How the resource elements take a new data set: it replaces the one they
// hold only when it loaded without error and in the version the class reads.
// A set of another version reads as empty without error; taking it would
// throw a good set away, so it is traced and dropped.
class CDataSetExchange
{
public:
    template <class T>
    ZYN_MUST_CHECK static CError* load(T*& held, const CString& resourceName, const CString& ownerName)
    {
        std::unique_ptr<T> loaded(new T());
        if (CError* e = loaded->loadResource(resourceName))
            return CError::add(e, ZYN_HERE);
        if (loaded->readVersion() != T::kVersion) {
            traceUnsupported(ownerName, resourceName, loaded->readVersion());
            return nullptr;
        }
        delete held;
        held = loaded.release();
        return nullptr;
    }

    static void traceUnsupported(const CString& ownerName, const CString& resourceName, uint32_t version)
    {
        CString name = resourceName;
        name.narrow();
        CTrace::write(ownerName, "Unsupported version %u of '%s'; the previous data stays in use.", version,
                      name.chars());
    }
};

} // namespace zyn
