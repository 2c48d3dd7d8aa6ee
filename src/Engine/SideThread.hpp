#pragma once

#include <functional>
#include <semaphore>
#include <thread>

namespace glimmer {

// One long-lived thread that runs a job while the frame's own thread does
// other work, so a frame can play its panels on two cores without starting
// a thread each time. Its start comes on the first job.
class SideThread {
public:
    SideThread() = default;
    ~SideThread();
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    // Runs `job` on the thread and returns at once; `job` must stay alive
    // until `wait()`. False, with nothing run, where no thread can be had.
    bool start(const std::function<void()>& job);
    // Returns once the started job is done; at once if none runs.
    void wait();

private:
    void loop();

    std::thread m_thread;
    std::binary_semaphore m_go { 0 };
    std::binary_semaphore m_done { 0 };
    const std::function<void()>* m_job = nullptr;
    bool m_running = false; // a job was started and not waited for
    bool m_quit = false;
    bool m_failed = false; // the thread could not be started
};

} // namespace glimmer
