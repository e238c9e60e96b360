#include "engine/platform/ThreadHeap.h"

#include <cstdlib>
#include <vector>

namespace Engine {

void ThreadHeap::Reserve(size_t bytes) {
    std::vector<void*> pieces;
    pieces.reserve(bytes / PieceBytes + 1);
    for (size_t total = 0; total < bytes; total += PieceBytes) {
        void* piece = std::malloc(PieceBytes);
        if (!piece) break;
        pieces.push_back(piece);
    }
    // Newest first: each piece joins the free end of the heap, which the
    // allocator then gives back to the system as a whole.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) std::free(*it);
}

} // namespace Engine
