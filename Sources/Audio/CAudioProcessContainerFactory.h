#pragma once

namespace zyn {

class CAudioProcess;

// The multiband and the stacked container, empty, for definitions that set
// "is-multiband" or "is-stacked". Null while their classes are not built in:
// process creation then reports the definition as making no process.
CAudioProcess* newMultibandProcess();
CAudioProcess* newStackedProcess();

} // namespace zyn
