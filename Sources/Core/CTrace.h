#pragma once

#include "Core/CString.h"

namespace zyn {

class CTraceListener;

// The library's one diagnostic channel. Lines go to an optional listener and,
// when a log path is set, are appended to the log file (replaced by the first
// write of the process). Neither is set in the shipped library.
class CTrace
{
public:
    static void writeLogLine(const CString& line);

    // printf-style line ("%s", "%i", "%p"), joined with a non-empty context
    // as "%s // %s". Bounded: 1023 characters of message, 2047 in all.
    static void write(const CString& context, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    static void setLogPath(const CString& path);
    // Whether lines go to a log file: error texts shown to the user then
    // carry their location lines too.
    static bool hasLogPath();
    static void setListener(CTraceListener* listener);
};

} // namespace zyn
