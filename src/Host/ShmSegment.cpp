#include "Host/ShmSegment.hpp"

#include "Host/XErrors.hpp"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <system_error>

namespace glimmer {

ShmSegment::ShmSegment() { m_info.shmid = -1; }

ShmSegment::~ShmSegment()
{
    if (m_prefault.joinable())
        m_prefault.join();
    if (m_display)
        XShmDetach(m_display, &m_info);
    markForRemoval();
    if (m_mapped)
        shmdt(m_info.shmaddr);
}

bool ShmSegment::map(std::size_t bytes)
{
    if (m_info.shmid >= 0)
        return false;
    m_info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_info.shmid < 0)
        return false;
    void* address = shmat(m_info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        markForRemoval();
        return false;
    }
    m_info.shmaddr = static_cast<char*>(address);
    m_mapped = true;
#if defined(MADV_POPULATE_WRITE)
    // The first frame writes every byte. Faulting the pages in with one call
    // costs half of taking them one by one (65 ms instead of 130 for a 4K
    // screen on a virtual machine; shared memory gets no huge pages), and on
    // a thread of its own it runs while the first frame is laid out and
    // drawn. Older kernels refuse the advice, and the pages fault in as they
    // are drawn.
    auto prefault = [address, bytes] { madvise(address, bytes, MADV_POPULATE_WRITE); };
    try {
        m_prefault = std::thread(prefault);
    } catch (const std::system_error&) {
        prefault();
    }
#endif
    return true;
}

bool ShmSegment::attach(Display* display)
{
    if (!m_mapped || m_display)
        return false;
    m_info.readOnly = False;
    bool attached = false;
    {
        XErrors::Trap trap(display);
        attached = XShmAttach(display, &m_info) && !trap.caughtError();
    }
    markForRemoval();
    if (attached)
        m_display = display;
    return attached;
}

void ShmSegment::markForRemoval()
{
    if (m_info.shmid < 0 || m_marked)
        return;
    shmctl(m_info.shmid, IPC_RMID, nullptr);
    m_marked = true;
}

} // namespace glimmer
