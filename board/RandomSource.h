// The program's pseudo-random generator (xoroshiro128+): one per thread, plus fixed-seed instances.
#pragma once

#include <array>
#include <cstdint>

// Sequences are reproduced bit for bit from the seed: the hashing keys depend on it.
class RandomSource {
public:
    // A seed of -1 takes one from the clock and the calling thread.
    explicit RandomSource(int32_t seed = -1);

    // One step; returns the sum of the two state words before the step.
    uint64_t next();
    // Uniform on 0..n-1 from the upper 32 bits of next(); 0 for n = 0.
    uint32_t next_below(uint32_t n);
    // Uniform in [0, 1) with 24 random bits.
    float next_float();

    // The calling thread's generator, seeded from the clock and the thread on its first use.
    static RandomSource& thread_instance();

private:
    std::array<uint64_t, 2> state;
};
