#pragma once

#include "Core/CString.h"
#include "Core/MustCheck.h"

#include <cstddef>
#include <cstdint>

namespace zyn {

// A failure travelling up the call chain by return value (null is success):
// the formatted message, then one location line per frame that raised or
// passed it on, innermost first. Error objects live on the C runtime heap so
// that an exhausted framework allocator can still be reported.
class CError
{
public:
    ~CError();
    CError(const CError&) = delete;
    CError& operator=(const CError&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    // Creates the error when null is passed; appends the message (unless
    // empty) formatted over the five argument texts, then always a location
    // line "<source>( <line> )" or "<source>( <line> ) // <context>".
    ZYN_MUST_CHECK static CError* add(CError* error, const CString& sourcePath, int32_t line,
                                      const CString& context = CString::emptyString(),
                                      const CString& message = CString::emptyString(),
                                      const CString& arg1 = CString::emptyString(),
                                      const CString& arg2 = CString::emptyString(),
                                      const CString& arg3 = CString::emptyString(),
                                      const CString& arg4 = CString::emptyString(),
                                      const CString& arg5 = CString::emptyString());

    // The same with the compiler's file name ("Sources/Core/CSystem.cpp"),
    // named in location lines without its extension.
    ZYN_MUST_CHECK static CError* add(CError* error, const char* sourceFile, int32_t line,
                                      const CString& context = CString::emptyString(),
                                      const CString& message = CString::emptyString(),
                                      const CString& arg1 = CString::emptyString(),
                                      const CString& arg2 = CString::emptyString(),
                                      const CString& arg3 = CString::emptyString(),
                                      const CString& arg4 = CString::emptyString(),
                                      const CString& arg5 = CString::emptyString());

    // Moves the first line, or every line, each ended by CR LF, into text and
    // deletes the error; false (and empty text) for null.
    static bool takeText(CError* error, CString& text, bool allLines);

    // Writes every line to the trace; the error stays with the caller.
    static void log(const CError* error);

    // Writes the error to the trace and deletes it: the end of most errors.
    static void logAndDelete(CError* error);

    int32_t lineCount() const { return m_lineCount; }
    const CString& line(int32_t index) const { return *m_lines[index]; }

    // "Sources/Core/CSystem.cpp" -> "Sources/Core/CSystem".
    static CString sourcePathOf(const char* sourceFile);

private:
    CError() = default;
    void appendLine(CString* line);

    static constexpr int32_t kInlineLines = 4;

    int32_t m_lineCount = 0;
    CString* m_inline[kInlineLines] = {};
    CString** m_lines = nullptr;
    int32_t m_capacity = 0;
};

} // namespace zyn

// Location of the calling line, for CError::add.
#define ZYN_HERE __FILE__, __LINE__
