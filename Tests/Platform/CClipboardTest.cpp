#include "Platform/CClipboard.h"
#include "Platform/CClipboardHolder.h"
#include "Platform/CDesktop.h"
#include "Tests/Platform/CSharedClipboardLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace zyn {
namespace {

// The system clipboard while another program holds it open for a moment, as
// clipboard managers do after every change: a write, and then a read of what
// it wrote, wait for the holder to let go rather than fail. The holder (a
// thread of its own) lets go 10 ms after the caller has begun.
TEST(CClipboardTest, AWriteAndAReadWaitForAMomentaryHolder)
{
    if (!CDesktop::showsWindows())
        GTEST_SKIP() << "the headless clipboard belongs to its process: no other can hold it";
    test::CSharedClipboardLock shared;
    ASSERT_TRUE(shared.isHeld()) << "another test kept the clipboard";
    const std::u16string text = u"-4.5";
    for (const bool write : {true, false}) {
        SCOPED_TRACE(write ? "write" : "read");
        std::atomic<int> held{-1};
        std::atomic<bool> begun{false};
        std::thread holder([&] {
            CClipboardHolder hold;
            held = hold.hold() ? 1 : 0;
            while (!begun)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        while (held < 0)
            std::this_thread::yield();
        begun = true;
        if (held != 1) {
            holder.join();
            FAIL() << "the holder could not open the clipboard";
        }
        if (write) {
            EXPECT_TRUE(CClipboard::setText(text.data(), uint32_t(text.size())));
        } else {
            std::u16string read;
            EXPECT_TRUE(CClipboard::getText(read));
            EXPECT_EQ(read, text);
        }
        holder.join();
    }
}

} // namespace
} // namespace zyn
