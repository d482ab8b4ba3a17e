// Lock-free addition to shared floating-point sums, by compare-and-swap.
#pragma once

#include <atomic>

// Adds `amount` to `sum` while other threads may add too: no addition is lost. Retries the
// compare-and-swap until no other thread changed the sum in between.
template <typename T>
void atomic_add(std::atomic<T>& sum, T amount) {
    T old_value = sum.load(std::memory_order_relaxed);
    while (!sum.compare_exchange_weak(old_value, old_value + amount, std::memory_order_relaxed)) {
    }
}
