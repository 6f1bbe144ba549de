/*
 * Collects the lines of an error as it is handed up the call chain. Each add call appends an
 * optional formatted message and then a location, creating the error on the first call, so the
 * oldest line comes first. The error owns its lines, and the pointer array starts inside the
 * object and moves to the heap when it outgrows that. takeText and logAndDelete consume the error,
 * while log only reads it.
 */
#include "Core/CError.h"

#include "Core/CTrace.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zyn {

void* CError::operator new(size_t size)
{
    if (void* p = std::malloc(size))
        return p;
    // A throwing operator new must not return null, as the constructor would then run on it.
    throw std::bad_alloc();
}

void CError::operator delete(void* p) noexcept
{
    std::free(p);
}

CError::~CError()
{
    for (int32_t i = m_lineCount - 1; i >= 0; --i)
        delete m_lines[i];
    // The inline array is part of the object; only a grown array was allocated.
    if (m_lines != m_inline)
        delete[] m_lines;
}

void CError::appendLine(CString* line)
{
    if (m_lineCount == m_capacity) {
        // Capacity runs 0, 1, 3, 7, 15: the first two steps stay in the inline array, and the
        // fourth line moves the pointers to the heap.
        const int32_t capacity = 2 * m_capacity + 1;
        CString** lines = capacity <= kInlineLines ? m_inline : new CString*[capacity];
        if (lines != m_lines) {
            for (int32_t i = 0; i < m_lineCount; ++i)
                lines[i] = m_lines[i];
            if (m_lines && m_lines != m_inline)
                delete[] m_lines;
        }
        m_lines = lines;
        m_capacity = capacity;
    }
    m_lines[m_lineCount++] = line;
}

CError* CError::add(CError* error, const CString& sourcePath, int32_t line, const CString& context,
                    const CString& message, const CString& arg1, const CString& arg2, const CString& arg3,
                    const CString& arg4, const CString& arg5)
{
    if (!error)
        error = new CError();
    if (!message.isEmpty()) {
        // A message literal's identifier ends at its first blank and never
        // reaches a reader.
        CString text = message;
        // "@some_id Text" becomes "Text"; without a blank the message stays whole.
        if (message.at(0) == '@') {
            const int32_t blank = message.find(' ');
            if (blank >= 0)
                text = message.mid(blank + 1);
        }
        const CString* args[] = {&arg1, &arg2, &arg3, &arg4, &arg5};
        error->appendLine(new CString(text.format(args, 5)));
    }
    auto* location = new CString(sourcePath);
    location->append(CString("( "));
    location->append(CString::fromInt(line));
    if (context.isEmpty()) {
        location->append(CString(" )"));
    } else {
        location->append(CString(" ) // "));
        location->append(context);
    }
    error->appendLine(location);
    return error;
}

CError* CError::add(CError* error, const char* sourceFile, int32_t line, const CString& context,
                    const CString& message, const CString& arg1, const CString& arg2, const CString& arg3,
                    const CString& arg4, const CString& arg5)
{
    return add(error, sourcePathOf(sourceFile), line, context, message, arg1, arg2, arg3, arg4, arg5);
}

CString CError::sourcePathOf(const char* sourceFile)
{
    if (!sourceFile)
        return CString();
    const char* dot = std::strrchr(sourceFile, '.');
    const char* slash = std::strrchr(sourceFile, '/');
    // A dot before the last slash belongs to a directory, so "a.b/file" is returned unchanged.
    if (!dot || (slash && dot < slash))
        return CString(sourceFile);
    return CString(sourceFile).mid(0, int32_t(dot - sourceFile));
}

bool CError::takeText(CError* error, CString& text, bool allLines)
{
    text = CString();
    if (!error)
        return false;
    const int32_t count = allLines ? error->m_lineCount : (error->m_lineCount > 0 ? 1 : 0);
    for (int32_t i = 0; i < count; ++i) {
        text.append(*error->m_lines[i]);
        text.append(CString("\r\n"));
    }
    delete error;
    return true;
}

void CError::log(const CError* error)
{
    if (!error)
        return;
    for (int32_t i = 0; i < error->m_lineCount; ++i) {
        // Narrowing works on a copy because the error is const. The text goes in as an argument to
        // "%s", so percent signs in it are not read as format codes.
        CString line = *error->m_lines[i];
        line.narrow();
        CTrace::write(CString::emptyString(), "%s", line.chars());
    }
}

void CError::logAndDelete(CError* error)
{
    // Null is accepted: log returns at once and deleting null does nothing.
    log(error);
    delete error;
}

} // namespace zyn
