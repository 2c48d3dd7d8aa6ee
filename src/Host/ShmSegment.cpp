#include "Host/ShmSegment.hpp"

#include "Host/XErrors.hpp"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <system_error>
#include <unistd.h>

namespace glimmer {

namespace {

    void touchPages(const char* address, std::size_t bytes)
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        char sum = 0;
        for (std::size_t at = 0; at < bytes; at += page)
            sum = static_cast<char>(sum + __atomic_load_n(address + at, __ATOMIC_RELAXED));
        // Keeps the loads from being dropped as unused.
        __asm__ volatile("" : : "r"(sum));
    }

} // namespace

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
    // Pixels move in once every page is in place. On a thread of its own,
    // faulting them in runs beside the frames drawn meanwhile: one call does
    // the kernel's part (half the cost of taking the pages one by one; shared
    // memory gets no huge pages), and a read of each page through our own
    // mapping does the rest, which a virtual machine that shadows page tables
    // charges again at the first touch (70 ms for a 4K screen). Kernels
    // without the advice fault the pages in on those reads.
    auto prefault = [this, address, bytes] {
#if defined(MADV_POPULATE_WRITE)
        madvise(address, bytes, MADV_POPULATE_WRITE);
#endif
        touchPages(static_cast<const char*>(address), bytes);
        m_prefaulted.store(true, std::memory_order_release);
    };
    try {
        m_prefault = std::thread(prefault);
    } catch (const std::system_error&) {
        prefault();
    }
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
