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

} // namespace zyn::test
