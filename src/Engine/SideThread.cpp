#include "Engine/SideThread.hpp"

#include <system_error>

namespace glimmer {

SideThread::~SideThread()
{
    wait();
    if (m_thread.joinable()) {
        m_quit = true;
        m_go.release();
        m_thread.join();
    }
}

bool SideThread::start(const std::function<void()>& job)
{
    wait();
    if (m_failed)
        return false;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            // No thread to be had (a tight limit on processes): the frame's
            // own thread does all the work, as on one core.
            m_failed = true;
            return false;
        }
    }
    m_job = &job;
    m_running = true;
    m_go.release();
    return true;
}

void SideThread::wait()
{
    if (!m_running)
        return;
    m_done.acquire();
    m_running = false;
    m_job = nullptr;
}

void SideThread::loop()
{
    for (;;) {
        m_go.acquire();
        if (m_quit)
            return;
        (*m_job)();
        m_done.release();
    }
}

} // namespace glimmer
