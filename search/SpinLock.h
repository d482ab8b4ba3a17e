// A one-byte spin lock for the short sections of the search tree and the transposition table.
#pragma once

#include <atomic>
#include <cstdint>

// Taken by exchanging 1 in until the old value was 0, released by storing 0. Meets the standard
// Lockable requirements, so std::lock_guard holds it and releases it on every path out, exceptions
// included. Held only for a few list or slot operations: never across an evaluation or a playout.
class SpinLock {
public:
    void lock() {
        while (flag.exchange(1, std::memory_order_acquire) != 0) {
            // Wait on plain loads, so the waiting threads do not keep stealing the cache line.
            while (flag.load(std::memory_order_relaxed) != 0) {
            }
        }
    }
    bool try_lock() { return flag.exchange(1, std::memory_order_acquire) == 0; }
    void unlock() { flag.store(0, std::memory_order_release); }

private:
    std::atomic<uint8_t> flag{0};
};

static_assert(sizeof(SpinLock) == 1);
