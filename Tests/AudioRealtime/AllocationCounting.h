#pragma once

namespace zyn::test {

// This program replaces the global operator new and delete to count what
// happens between startCounting and stopCounting; the other test programs
// keep the sanitizer's own heap checks.
void startCounting();
// The same for the calling thread's calls only, while other threads (an
// editor's thread meanwhile) go on uncounted; stopCounting on the same thread.
void startCountingThisThread();
void stopCounting();
long countedNews();
long countedDeletes();
// From now on the allocation after `successes` more that succeed fails, as
// do all after it (the throwing forms throw std::bad_alloc); -1 ends it.
void failAllocationsAfter(long successes);

// The calling thread's own count, kept apart from every other thread's and
// from the counts above, so that several threads (two instances' audio
// threads) count at once: from startCountingOwnCalls to stopCountingOwnCalls
// on one thread.
struct SOwnHeapCount
{
    long news = 0;
    long deletes = 0;
    long newBytes = 0;
};
void startCountingOwnCalls();
SOwnHeapCount stopCountingOwnCalls();

} // namespace zyn::test
