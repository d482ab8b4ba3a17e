// Replaces the global operator new and delete of the test program with counting versions that
// can be told to fail once, so that tests can cut a computation short at any allocation. Every
// form is replaced, so that each block is given back by the same allocator that made it.
#include "tests/tactics/AllocationFailure.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The allocations still to pass before one fails; negative means disarmed. Constant initialization
// makes these counters ready before any other file's static objects allocate.
std::atomic<long> countdown{-1};
std::atomic<long> live{0};
std::atomic<long> live_size{0};
std::atomic<long> peak_size{0};
std::atomic<long> total_size{0};

void* allocate(std::size_t size) {
    // fetch_sub returns the old value: after fail_at(2) the calls see 2, 1 and 0, and the third
    // throws. That leaves -1, so the failure disarms itself. Loading first keeps a disarmed
    // counter from running down.
    if (countdown.load(std::memory_order_relaxed) >= 0 && countdown.fetch_sub(1) == 0) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    live.fetch_add(1, std::memory_order_relaxed);
    // The usable size can exceed the request. give_back can ask for the same figure again, so
    // additions and subtractions balance.
    total_size.fetch_add(static_cast<long>(malloc_usable_size(block)), std::memory_order_relaxed);
    const long now = live_size.fetch_add(static_cast<long>(malloc_usable_size(block)),
                                         std::memory_order_relaxed) +
                     static_cast<long>(malloc_usable_size(block));
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    for (long peak = peak_size.load(std::memory_order_relaxed);
         now > peak && !peak_size.compare_exchange_weak(peak, now);) {
    }
    return block;
}

void give_back(void* block) noexcept {
    if (block != nullptr) {
        live.fetch_sub(1, std::memory_order_relaxed);
        // The size has to be read before the block is freed.
        live_size.fetch_sub(static_cast<long>(malloc_usable_size(block)),
                            std::memory_order_relaxed);
        std::free(block);
    }
}

// Goes through allocate, so nothrow requests are counted and can be made to fail as well.
void* allocate_nothrow(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace AllocationFailure {

void fail_at(long count) {
    countdown.store(count);
}

void disarm() {
    countdown.store(-1);
}

long live_blocks() {
    return live.load();
}

long live_bytes() {
    return live_size.load();
}

void restart_peak() {
    peak_size.store(live_size.load());
}

long peak_bytes() {
    return peak_size.load();
}

long total_bytes() {
    return total_size.load();
}

}  // namespace AllocationFailure

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow(size);
}
void operator delete(void* block) noexcept {
    give_back(block);
}
void operator delete[](void* block) noexcept {
    give_back(block);
}
// The size passed in is ignored; the allocator's own figure is used.
void operator delete(void* block, std::size_t) noexcept {
    give_back(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    give_back(block);
}
// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    give_back(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    give_back(block);
}
