/*
 * Gives CApplicationData its three fixed strings and keeps the one shared store.
 */
#include "Core/CLocalData.h"

namespace zyn {

CLocalData::CLocalData() : CApplicationData("Zynthar/Audio Plug-Ins/Brisal BSQ/", "Brisal BSQ/", "AppDataLocal_")
{
}

CLocalData& CLocalData::instance()
{
    static CLocalData store;
    return store;
}

} // namespace zyn
