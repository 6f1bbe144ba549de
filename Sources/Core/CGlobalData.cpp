/*
 * Passes CApplicationData its fixed arguments and hands out one function-local static store.
 */
#include "Core/CGlobalData.h"

namespace zyn {

CGlobalData::CGlobalData() : CApplicationData("Zynthar/Audio Plug-Ins/", "", "AppDataGlobal_")
{
}

CGlobalData& CGlobalData::instance()
{
    static CGlobalData store;
    return store;
}

} // namespace zyn
