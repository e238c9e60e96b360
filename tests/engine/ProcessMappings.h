#pragma once
// The kernel's own account of this process's mappings (/proc/self/smaps),
// for tests that check what the allocator really did to the address space.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace TestSupport {

struct Mapping {
    uintptr_t from = 0, to = 0;
    bool writable = false;
    long residentKiB = 0;
    std::string flags; // the VmFlags line, with a space after it
};

// The mapping that holds `address`; all zero and empty if none does.
inline Mapping MappingOf(uintptr_t address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    Mapping current;
    bool inside = false;
    while (std::getline(smaps, line)) {
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            if (inside) return current;
            current = {};
            current.from = std::stoull(line.substr(0, dash), nullptr, 16);
            current.to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
            current.writable = line.compare(space + 1, 2, "rw") == 0;
            inside = address >= current.from && address < current.to;
            continue;
        }
        if (!inside) continue;
        if (line.rfind("Rss:", 0) == 0) current.residentKiB = std::atol(line.c_str() + 4);
        if (line.rfind("VmFlags:", 0) == 0) current.flags = line + " ";
    }
    return inside ? current : Mapping{};
}

} // namespace TestSupport
