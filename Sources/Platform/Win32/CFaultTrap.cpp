/*
 * Ends the process with a fixed exit status when a hardware fault or fatal runtime report is
 * raised, after writing its code and address to stderr. install() registers a vectored handler,
 * which runs before frame-based handlers, so even a fault that an enclosing __except block would
 * have caught ends the process.
 */
#include "Platform/CFaultTrap.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace zyn {

namespace {

// Hardware faults and the runtime's fatal reports; software exceptions (a
// C++ throw, a debug print) pass on to their handlers.
bool isFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case STATUS_HEAP_CORRUPTION:
    case STATUS_STACK_BUFFER_OVERRUN:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK endAtFault(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (!isFault(record->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    std::fprintf(stderr, "fault 0x%08lX at %p\n", static_cast<unsigned long>(record->ExceptionCode),
                 record->ExceptionAddress);
    // TerminateProcess runs no clean-up in the process, so text still buffered would be lost.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), CFaultTrap::kFaultStatus);
    return EXCEPTION_CONTINUE_SEARCH;
}

std::atomic<bool> g_installed{false};

} // namespace

void CFaultTrap::install()
{
    // exchange() returns the previous value, so just the first of several calls, even concurrent
    // ones, adds the handler. The 1 puts it ahead of those already registered.
    if (!g_installed.exchange(true))
        AddVectoredExceptionHandler(1, &endAtFault);
}

} // namespace zyn
