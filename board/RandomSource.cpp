/*
 * Expands a 32-bit seed into two state words by multiplication and steps them with xors, shifts
 * and rotations. The bounded and floating draws are both scaled from the upper half of one output.
 */
#include "board/RandomSource.h"

#include <ctime>
#include <functional>
#include <thread>

namespace {

constexpr uint32_t SEED_MULTIPLIER = 741103597u;

uint32_t fnv1a(uint32_t value) {
    uint32_t hash = 0x811c9dc5u;
    for (int byte = 0; byte < 4; byte++) {
        hash = (hash ^ ((value >> (8 * byte)) & 0xFFu)) * 0x1000193u;
    }
    return hash;
}

uint32_t seed_from_clock_and_thread() {
    const auto thread = static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    const auto seconds = static_cast<uint32_t>(std::time(nullptr));
    return seconds ^ fnv1a(thread);
}

// Needs k in 1..63, because a shift by 64 is undefined.
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

RandomSource::RandomSource(int32_t seed) {
    const uint32_t a = seed == -1 ? seed_from_clock_and_thread() : static_cast<uint32_t>(seed);
    const uint32_t s0 = a * SEED_MULTIPLIER;
    state[0] = s0;
    state[1] = static_cast<uint64_t>(s0) * SEED_MULTIPLIER;
}

uint64_t RandomSource::next() {
    const uint64_t s0 = state[0];
    const uint64_t s1 = state[1];
    const uint64_t result = s0 + s1;
    const uint64_t t = s1 ^ s0;
    state[0] = rotl(s0, 55) ^ t ^ (t << 14);
    state[1] = rotl(t, 36);
    return result;
}

uint32_t RandomSource::next_below(uint32_t n) {
    // Scales by multiplying instead of taking a remainder: upper bits 0x80000000 with n = 10 give
    // 5 * 2^32, so the result is 5.
    return static_cast<uint32_t>(((next() >> 32) * n) >> 32);
}

float RandomSource::next_float() {
    // A float holds 24 bits exactly, so the largest result is 16777215/16777216 and rounding never
    // yields 1.
    return static_cast<float>((next() >> 32) >> 8) * (1.0f / 16777216.0f);
}

RandomSource& RandomSource::thread_instance() {
    // Constructed, and so seeded, on the thread's first draw.
    thread_local RandomSource generator(-1);
    return generator;
}
