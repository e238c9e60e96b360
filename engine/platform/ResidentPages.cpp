#include "engine/platform/ResidentPages.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {
namespace {

struct Walk {
    uintptr_t page = 4096;
    const char* only = nullptr; // a part of the one library's file name, or all
    size_t droppedBytes = 0;
};

// True when the object's dynamic section asks for relocations in its code
// (those pages are private copies too).
bool PatchesItsCode(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_DYNAMIC) continue;
        const auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + ph.p_vaddr);
        for (; dyn->d_tag != DT_NULL; ++dyn) {
            if (dyn->d_tag == DT_TEXTREL) return true;
            if (dyn->d_tag == DT_FLAGS && (dyn->d_un.d_val & DF_TEXTREL)) return true;
        }
    }
    return false;
}

int DropObject(dl_phdr_info* info, size_t, void* data) {
    auto& walk = *static_cast<Walk*>(data);
    const char* name = info->dlpi_name;
    // The program itself comes first with an empty name; the kernel's own
    // page of system calls ("linux-vdso.so.1") is no file.
    if (name && name[0] != '\0' && name[0] != '/') return 0;
    if (walk.only && !(name && std::strstr(name, walk.only))) return 0;
    if (PatchesItsCode(info)) return 0;
    uintptr_t relroBegin = 0, relroEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_GNU_RELRO) continue;
        relroBegin = (info->dlpi_addr + ph.p_vaddr) & ~(walk.page - 1);
        relroEnd = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + walk.page - 1) & ~(walk.page - 1);
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || ph.p_filesz == 0) continue;
        // Whole pages of the segment's file part only: a page it shares
        // with a neighbour is left alone.
        uintptr_t begin = (info->dlpi_addr + ph.p_vaddr + walk.page - 1) & ~(walk.page - 1);
        uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_filesz) & ~(walk.page - 1);
        const auto drop = [&](uintptr_t b, uintptr_t e) {
            if (e <= b) return;
            if (madvise(reinterpret_cast<void*>(b), e - b, MADV_DONTNEED) == 0) walk.droppedBytes += e - b;
        };
        if (relroEnd > relroBegin && relroBegin < end && relroEnd > begin) {
            drop(begin, relroBegin);
            drop(relroEnd, end);
        } else {
            drop(begin, end);
        }
    }
    return 0;
}

// A debugger's breakpoints are private copies of code pages; dropping them
// would take the breakpoints away. Nothing is dropped while one is attached.
bool Traced() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "TracerPid:") {
            long pid = 0;
            status >> pid;
            return pid != 0;
        }
        status.ignore(4096, '\n');
    }
    return false;
}

} // namespace

bool ResidentPages::Enabled() {
    const char* keep = std::getenv("KORVANE_KEEP_PAGES");
    return !(keep && std::strcmp(keep, "1") == 0);
}

size_t ResidentPages::DropCodePages(const char* only) {
    if (!Enabled() || Traced()) return 0;
    Walk walk;
    walk.only = only;
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) walk.page = static_cast<uintptr_t>(page);
    dl_iterate_phdr(DropObject, &walk);
    return walk.droppedBytes / 1024;
}

namespace {

// Looks at the resident file pages often (a small read) and drops them when
// they have grown by GrowthKiB since the last drop, and at least once a
// second.
class Trimmer {
public:
    static constexpr int PollMilliseconds = 20;

    Trimmer(size_t growthKiB, bool dropAtOnce)
        : _growthKiB(growthKiB), _dropAtOnce(dropAtOnce), _thread([this] { Run(); }) {}
    void SetGrowth(size_t growthKiB) { _growthKiB = growthKiB; }
    ~Trimmer() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }

private:
    // Resident pages of files (and shared memory), from /proc/self/statm;
    // -1 where it cannot be read.
    static long ResidentFilePages() {
        std::ifstream statm("/proc/self/statm");
        long size = 0, resident = 0, shared = -1;
        if (!(statm >> size >> resident >> shared)) return -1;
        return shared;
    }

    void Run() {
        using namespace std::chrono;
        const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
        std::unique_lock lock(_mutex);
        // What ran before (loading the driver, its first programs) goes at
        // once, unless a window's first frame is still to come: that frame
        // runs much of the same code again. A first start's compiling of
        // everything then makes the pages grow, and the drop comes with the
        // growth.
        if (_dropAtOnce) ResidentPages::DropCodePages();
        auto lastDrop = steady_clock::now();
        long afterDrop = ResidentFilePages();
        while (!_stop) {
            const long now = ResidentFilePages();
            const long growth = static_cast<long>(_growthKiB.load()) * 1024 / page;
            if ((now >= 0 && now - afterDrop > growth) || steady_clock::now() - lastDrop >= seconds(1)) {
                ResidentPages::DropCodePages();
                afterDrop = ResidentFilePages();
                lastDrop = steady_clock::now();
            }
            _wake.wait_for(lock, milliseconds(PollMilliseconds), [this] { return _stop; });
        }
    }

    std::atomic<size_t> _growthKiB;
    const bool _dropAtOnce;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

} // namespace

void ResidentPages::StartTrimming(size_t growthKiB, bool dropAtOnce) {
    if (!Enabled()) return;
    static Trimmer trimmer(growthKiB, dropAtOnce);
    trimmer.SetGrowth(growthKiB);
}

} // namespace Engine
