#pragma once

namespace zyn {

struct CElementClassRow;

// Every element class the module knows: the core's rows, then the audio
// side's, then the user interface's, ended by a row without a factory.
const CElementClassRow* moduleElementClasses();

} // namespace zyn
