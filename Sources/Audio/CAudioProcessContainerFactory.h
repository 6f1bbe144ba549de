#pragma once

namespace zyn {

class CAudioProcessBase;

// The multiband and the stacked container, empty, for definitions that set
// "is-multiband" or "is-stacked"; process creation fills in the rest.
CAudioProcessBase* newMultibandProcess();
CAudioProcessBase* newStackedProcess();

} // namespace zyn
