#pragma once

namespace zyn::test {

// What the code linked into this program asks of the C heap (malloc, calloc,
// realloc and free) between startCountingCHeap and stopCountingCHeap, as a
// host that interposes its own allocator would see it: the DSP context's
// blocks, the library's allocator chunks and the kernels' memory come from
// there, not from operator new. The program's link wraps those calls
// (Tests/CMakeLists.txt); where it cannot (the Windows build, whose C
// runtime is imported), isCHeapCounted is false and the counts stay 0.
void startCountingCHeap();
// The same for the calling thread's calls only; stopCountingCHeap on the
// same thread.
void startCountingCHeapThisThread();
void stopCountingCHeap();
long countedCHeapAllocations();
long countedCHeapFrees();
bool isCHeapCounted();

// The calling thread's own count, kept apart from every other thread's and
// from the counts above, so that several threads count at once: from
// startCountingOwnCHeapCalls to stopCountingOwnCHeapCalls on one thread.
struct SOwnCHeapCount
{
    long allocations = 0;
    long frees = 0;
    long allocatedBytes = 0;
};
void startCountingOwnCHeapCalls();
SOwnCHeapCount stopCountingOwnCHeapCalls();

} // namespace zyn::test
