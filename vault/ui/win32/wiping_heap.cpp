// Every block that the program frees through operator delete is zeroed first. The vault holds
// decrypted texts in strings and lists that grow, are copied and are thrown away; each growth and each
// temporary leaves a freed block behind, and a freed block keeps its bytes until the heap hands it out
// again. Zeroed here, at the one place all of them pass, none of them outlives its owner, so that the
// lock's wipe of what is still held leaves no plain text in the program's heap.
//
// The blocks come from malloc, as the C++ library's own operator new takes them; _msize tells a
// block's whole size, also where the sized delete is not called.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

void* allocate(std::size_t n) {
    if (n == 0) n = 1;
    for (;;) {
        if (void* p = std::malloc(n)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void release(void* p) noexcept {
    if (!p) return;
    std::memset(p, 0, _msize(p));
    // The stores are needed although the block is freed next: the compiler must not drop them.
    asm volatile("" : : "r"(p) : "memory");
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
