#include "imaging/recycled_image.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "imaging/large_block.h"

namespace korva::imaging {

namespace {

// Blocks kept for reuse. A run gives back two blocks a shot (the picture shown
// before last and the unpainted picture of the last histogram) while it needs
// two (the new picture, read into the views, and its painted copy); the new
// picture is read before either goes, so with one block kept the second went
// back to the system and came fresh again a moment later. Every block kept
// stays resident.
constexpr std::size_t kKeptBlocks = 2;

struct Block {
    std::size_t size = 0;
    std::uint8_t* bytes = nullptr;
    ~Block() { FreeLarge(bytes, size); }
};

struct Pool {
    std::mutex lock;
    std::vector<Block*> free;

    Block* take(std::size_t size) {
        {
            std::lock_guard<std::mutex> hold(lock);
            for (auto it = free.begin(); it != free.end(); ++it)
                if ((*it)->size == size) {
                    Block* b = *it;
                    free.erase(it);
                    return b;
                }
        }
        auto* b = new (std::nothrow) Block;
        if (!b) return nullptr;
        b->bytes = static_cast<std::uint8_t*>(AllocateLarge(size));
        if (!b->bytes) {
            delete b;
            return nullptr;
        }
        b->size = size;
        return b;
    }

    void giveBack(Block* b) {
        std::lock_guard<std::mutex> hold(lock);
        free.push_back(b);
        // The oldest go first: the newest have the sizes in use now.
        while (free.size() > kKeptBlocks) {
            delete free.front();
            free.erase(free.begin());
        }
    }
};

// Never destroyed: a picture may outlive the program's static objects.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

void GiveBack(void* info) {
    ThePool().giveBack(static_cast<Block*>(info));
}

}  // namespace

QImage RecycledImage(int width, int height, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0) return {};
    // Scan lines 32-bit aligned, as QImage makes its own.
    const std::int64_t bytesPerLine = (static_cast<std::int64_t>(width) * depth + 31) / 32 * 4;
    if (bytesPerLine > std::numeric_limits<qsizetype>::max() / height ||
        bytesPerLine > std::numeric_limits<int>::max())
        return {};
    const auto size = static_cast<std::size_t>(bytesPerLine * height);
    Block* b = ThePool().take(size);
    if (!b) return {};
    return QImage(b->bytes, width, height, static_cast<qsizetype>(bytesPerLine), format, &GiveBack,
                  b);
}

}  // namespace korva::imaging
