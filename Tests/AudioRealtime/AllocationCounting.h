#pragma once

namespace zyn::test {

// This program replaces the global operator new and delete to count what
// happens between startCounting and stopCounting; the other test programs
// keep the sanitizer's own heap checks.
void startCounting();
void stopCounting();
long countedNews();
long countedDeletes();

} // namespace zyn::test
