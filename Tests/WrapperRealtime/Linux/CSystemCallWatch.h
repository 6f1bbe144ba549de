#pragma once

// The system calls one thread makes, as the kernel sees them. The thread
// installs a seccomp filter for itself alone (no other thread of the
// program is touched) that hands each of its calls to a listener; a
// supervising thread lets every call go on as if nothing watched, and
// notes its number while counting is on. The filter stays with the thread
// until it ends, so the thread is one the test starts for the purpose.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zyn::test {

class CSystemCallWatch
{
public:
    CSystemCallWatch() : m_supervisor([this] { supervise(); }) {}
    // Once the watched thread has ended (joined): its last calls, those of
    // its ending, still need an answer.
    ~CSystemCallWatch()
    {
        m_end.store(true);
        m_supervisor.join();
    }
    CSystemCallWatch(const CSystemCallWatch&) = delete;
    CSystemCallWatch& operator=(const CSystemCallWatch&) = delete;

    // On the thread to watch, for the rest of its life. False, with why(),
    // when the system offers no such filter to an unprivileged thread.
    bool watchThisThread()
    {
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            return refuse("prctl(PR_SET_NO_NEW_PRIVS)");
        sock_filter notify[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF)};
        sock_fprog program{};
        program.len = 1;
        program.filter = notify;
        const long fd = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
        if (fd < 0)
            return refuse("seccomp(SECCOMP_FILTER_FLAG_NEW_LISTENER)");
        // From here on every call of this thread waits for the supervisor.
        m_listener.store(int(fd));
        return true;
    }
    const std::string& why() const { return m_why; }

    // On the watched thread; neither makes a system call.
    void startCounting() { m_counting.store(true); }
    void stopCounting() { m_counting.store(false); }

    // The numbers of the calls made while counting, in order; after the
    // watched thread has ended.
    std::vector<long> calls()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }
    // False when the kernel could not let a call go on (the thread's calls
    // then failed): nothing counted means nothing.
    bool couldContinue() const { return m_continued.load(); }

    // "futex (202)": a call's name where it is a usual one, and its number.
    static std::string nameOf(long number)
    {
        struct Named
        {
            long number;
            const char* name;
        };
        static const Named kNames[] = {
            {SYS_gettid, "gettid"},
            {SYS_getpid, "getpid"},
            {SYS_futex, "futex"},
            {SYS_sched_yield, "sched_yield"},
            {SYS_clock_gettime, "clock_gettime"},
            {SYS_clock_nanosleep, "clock_nanosleep"},
            {SYS_nanosleep, "nanosleep"},
            {SYS_mmap, "mmap"},
            {SYS_munmap, "munmap"},
            {SYS_madvise, "madvise"},
            {SYS_brk, "brk"},
            {SYS_write, "write"},
            {SYS_read, "read"},
            {SYS_rt_sigprocmask, "rt_sigprocmask"},
        };
        for (const Named& n : kNames)
            if (n.number == number)
                return std::string(n.name) + " (" + std::to_string(number) + ")";
        return std::to_string(number);
    }

private:
    bool refuse(const char* what)
    {
        m_why = std::string(what) + ": " + std::strerror(errno);
        return false;
    }

    void supervise()
    {
        int fd = -1;
        while ((fd = m_listener.load()) < 0) {
            if (m_end.load())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seccomp_notif_sizes sizes{};
        if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
            sizes = {uint16_t(sizeof(seccomp_notif)), uint16_t(sizeof(seccomp_notif_resp)), 0};
        std::vector<unsigned char> request(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
        std::vector<unsigned char> response(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
        auto* req = reinterpret_cast<seccomp_notif*>(request.data());
        auto* resp = reinterpret_cast<seccomp_notif_resp*>(response.data());
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, 100);
            // The watched thread has ended: nobody uses the filter any more.
            if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) != 0)
                break;
            if (ready <= 0) {
                if (m_end.load())
                    break;
                continue;
            }
            std::fill(request.begin(), request.end(), 0);
            if (ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, req) != 0)
                continue;
            if (m_counting.load()) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_calls.push_back(long(req->data.nr));
            }
            std::fill(response.begin(), response.end(), 0);
            resp->id = req->id;
            resp->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            if (ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, resp) != 0 && errno == EINVAL) {
                // A kernel without the flag: the call fails instead.
                m_continued.store(false);
                resp->flags = 0;
                resp->error = -ENOSYS;
                ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, resp);
            }
        }
        close(fd);
    }

    std::atomic<int> m_listener{-1};
    std::atomic<bool> m_counting{false};
    std::atomic<bool> m_continued{true};
    std::atomic<bool> m_end{false};
    std::mutex m_lock;
    std::vector<long> m_calls;
    std::string m_why;
    std::thread m_supervisor;
};

} // namespace zyn::test
