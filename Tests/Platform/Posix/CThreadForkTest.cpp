#include "Platform/CThread.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace zyn {
namespace {

// The id is noted once per thread; a forked child runs on a copy of the
// forking thread, under an id of its own, which it must tell (a thread of
// the child could later be given the parent thread's id).
TEST(CThreadForkTest, AForkedChildTellsItsOwnThreadsId)
{
    const uint32_t parent = CThread::currentId();
    ASSERT_EQ(parent, uint32_t(syscall(SYS_gettid)));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool own = CThread::currentId() == uint32_t(syscall(SYS_gettid)) && CThread::currentId() != parent;
        _exit(own ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child told another thread's id";
    EXPECT_EQ(CThread::currentId(), parent);
}

} // namespace
} // namespace zyn
