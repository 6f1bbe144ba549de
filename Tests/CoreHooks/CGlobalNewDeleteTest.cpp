/*
 * Checks that the global new and delete operators are served by CAllocator, from static
 * construction before main() until static destruction after it. The tag of a block tells which
 * size class it came from, and most checks rest on that tag or on the block's address. A static
 * holder covers the time outside main(), where no test can run, and the tests cover size classes,
 * every delete form, alignment, exhaustion and containers.
 */
#include "Core/CAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A 16-byte request belongs to class 0, so any other tag means that the size classes did not serve
// it.
bool servedByClassZero()
{
    void* probe = allocMemory(16);
    bool fromClass = CAllocator::tagOf(probe) == 0;
    freeMemory(probe);
    return fromClass;
}

// A static of ordinary priority that holds a framework block from before
// main() until after it: the allocator must be up when it is built and still
// up when it is destroyed, or this program fails at exit.
struct CStaticHolder
{
    // The string is made in the initializer, so global new is already used before the body checks
    // the allocator.
    CStaticHolder() : text(new std::string(100, 'x'))
    {
        if (!servedByClassZero())
            fail("allocator not ready for a static constructor");
    }
    ~CStaticHolder()
    {
        if (!servedByClassZero())
            fail("allocator torn down before a static destructor");
        delete text;
    }
    static void fail(const char* why)
    {
        std::fputs(why, stderr);
        std::fputs("\n", stderr);
        // No test is running at this point, so the exit code carries the failure. _Exit ends the
        // process at once, without running further static destructors.
        std::_Exit(3);
    }
    std::string* text;
} g_holder;

TEST(CGlobalNewDeleteTest, NewServesFromTheSizeClasses)
{
    EXPECT_EQ(*g_holder.text, std::string(100, 'x'));
    struct Case
    {
        size_t size;
        uint8_t tag;
    };
    // Classes are 16 bytes apart: 100 bytes need 7 steps and get tag 6. 4080 is the largest size
    // with a class, and 255 marks everything above it.
    const Case cases[] = {{1, 0}, {17, 1}, {100, 6}, {4080, 254}, {4081, 255}};
    for (const Case& c : cases) {
        char* p = new char[c.size];
        EXPECT_EQ(CAllocator::tagOf(p), c.tag) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        delete[] p;
    }
}

// Each delete form must hand the block back to its class, which then gives it
// out again at once.
TEST(CGlobalNewDeleteTest, EveryDeleteFormReturnsTheBlockToItsClass)
{
    const std::align_val_t a16{16};
    // The sized forms must be given the size that was allocated, 40, and the aligned ones an
    // alignment that plain new already meets.
    const std::function<void(void*)> forms[] = {
        [](void* p) { ::operator delete(p); },
        [](void* p) { ::operator delete[](p); },
        [](void* p) { ::operator delete(p, 40); },
        [](void* p) { ::operator delete[](p, 40); },
        [](void* p) { ::operator delete(p, std::nothrow); },
        [](void* p) { ::operator delete[](p, std::nothrow); },
        [&](void* p) { ::operator delete(p, a16); },
        [&](void* p) { ::operator delete[](p, a16); },
        [&](void* p) { ::operator delete(p, 40, a16); },
        [&](void* p) { ::operator delete[](p, 40, a16); },
        [&](void* p) { ::operator delete(p, a16, std::nothrow); },
        [&](void* p) { ::operator delete[](p, a16, std::nothrow); },
    };
    int form = 0;
    for (const auto& release : forms) {
        void* p = ::operator new(40);
        release(p);
        // Nothing may allocate from this class between the release and this request, or the block
        // could go elsewhere and the comparison would fail.
        void* again = ::operator new(40, std::nothrow);
        EXPECT_EQ(again, p) << "delete form " << form;
        ::operator delete(again);
        ++form;
    }
    ::operator delete(nullptr);
    ::operator delete[](nullptr, a16);
}

// 64 exceeds the default alignment of new, so the compiler picks the overloads that take
// std::align_val_t.
struct alignas(64) CWide
{
    double lanes[8];
};

TEST(CGlobalNewDeleteTest, OverAlignedTypesGetTheirAlignment)
{
    auto* one = new CWide{};
    auto* many = new CWide[5]{};
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 64, 0u);
    void* page = ::operator new[](100, std::align_val_t{4096}, std::nothrow);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % 4096, 0u);
    ::operator delete[](page, std::align_val_t{4096});
    delete one;
    delete[] many;
}

TEST(CGlobalNewDeleteTest, ExhaustionThrowsOrAnswersNull)
{
    volatile size_t huge = SIZE_MAX; // out of the compiler's sight
    EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
    // Adding 63 to SIZE_MAX - 8 to make room for the alignment would wrap to a small number; the
    // request has to fail all the same.
    EXPECT_THROW(static_cast<void>(::operator new[](huge - 8, std::align_val_t{64})), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](huge, std::align_val_t{32}, std::nothrow), nullptr);

    // The new-handler gets its chance before the request fails.
    static int calls;
    // The handler is a plain function pointer and cannot capture, hence the static counter, reset
    // here for repeated runs.
    calls = 0;
    std::set_new_handler([] {
        ++calls;
        // operator new calls the handler again after each failed attempt, so one that stayed
        // installed would loop forever. With none left, the next failure throws.
        std::set_new_handler(nullptr);
    });
    EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
    EXPECT_EQ(calls, 1);
}

TEST(CGlobalNewDeleteTest, StandardContainersRunOnTheAllocator)
{
    std::vector<std::string> texts;
    // Lengths run from 0 to 89, which mixes empty, short and heap-held texts while the vector
    // keeps moving to larger blocks.
    for (int i = 0; i < 1000; ++i)
        texts.push_back(std::string(static_cast<size_t>(i % 90), static_cast<char>('a' + i % 26)));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(texts[static_cast<size_t>(i)], std::string(static_cast<size_t>(i % 90), static_cast<char>('a' + i % 26)));
    EXPECT_EQ(CAllocator::tagOf(texts.data()), 255); // 24 kB of strings
}

} // namespace
} // namespace zyn
