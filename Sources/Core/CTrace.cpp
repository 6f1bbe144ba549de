/*
 * Formats diagnostic text and passes it on line by line, first to the listener and then to the log
 * file. write ends in writeLogLine, which opens and closes the file for each line, so no file
 * handle is kept between calls.
 */
#include "Core/CTrace.h"

#include "Core/CTraceListener.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace zyn {

namespace {

// Set only by tests and diagnostics builds; read on every thread.
std::atomic<CTraceListener*> g_listener{nullptr};
CString g_logPath;
std::atomic<bool> g_firstWrite{true};

} // namespace

void CTrace::setLogPath(const CString& path)
{
    g_logPath = path;
    g_logPath.narrow();
    g_firstWrite = true;
}

bool CTrace::hasLogPath()
{
    return !g_logPath.isEmpty();
}

void CTrace::setListener(CTraceListener* listener)
{
    g_listener = listener;
}

void CTrace::writeLogLine(const CString& line)
{
    if (CTraceListener* listener = g_listener.load())
        listener->onTraceLine(line);
    if (g_logPath.isEmpty())
        return;
    // The exchange gives true to one caller only, so the old file is removed once and later lines
    // append. setLogPath arms it again.
    if (g_firstWrite.exchange(false))
        std::remove(g_logPath.chars());
    FILE* file = std::fopen(g_logPath.chars(), "ab");
    if (!file)
        return;
    // The line is narrowed in a copy so that its length can serve as the byte count.
    CString narrow = line;
    narrow.narrow();
    std::fwrite(narrow.chars(), 1, size_t(narrow.length()), file);
    std::fwrite("\r\n", 1, 2, file);
    std::fclose(file);
}

void CTrace::write(const CString& context, const char* format, ...)
{
    // Per-call buffers: trace sites run on the audio and the UI thread alike.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (context.isEmpty()) {
        writeLogLine(CString(message));
        return;
    }
    CString narrowContext = context;
    narrowContext.narrow();
    char joined[2048];
    std::snprintf(joined, sizeof joined, "%s // %s", message, narrowContext.chars());
    writeLogLine(CString(joined));
}

} // namespace zyn
