#include "Platform/CThread.h"

#include <pthread.h>
#include <unistd.h>

namespace zyn {

namespace {

// The calling thread's id, asked of the system once per thread: the audio
// thread notes itself in every process call, and asking each time is a
// system call per block (microseconds on a virtual machine). 0 until asked.
// Initial-exec: the module is loaded after the host's threads started, and
// the general model would have the first access of each thread allocate its
// storage, on the audio thread too.
__attribute__((tls_model("initial-exec"))) thread_local uint32_t t_threadId = 0;

// A forked child runs on a copy of the forking thread, with an id of its
// own: the copied note would name the parent's thread, whose id another
// thread of the child could be given once the parent's thread is gone.
void forgetIdInChild()
{
    t_threadId = 0;
}

uint32_t askThreadId()
{
    static const int forkHandler = pthread_atfork(nullptr, nullptr, &forgetIdInChild);
    (void)forkHandler;
    t_threadId = uint32_t(gettid());
    return t_threadId;
}

} // namespace

uint32_t CThread::currentId()
{
    const uint32_t id = t_threadId;
    return id != 0 ? id : askThreadId();
}

} // namespace zyn
