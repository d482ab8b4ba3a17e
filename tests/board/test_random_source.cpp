/*
 * Pins RandomSource's exact arithmetic as well as its ranges. The first output is rebuilt from the
 * seeding formula, and scaled draws are compared with a second, equally seeded generator that must
 * advance in step. The rest covers repeatability, bounds and one generator per thread.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "board/RandomSource.h"

TEST(RandomSource, FirstOutputIsTheSumOfTheSeededWords) {
    // s0 = seed * 741103597 in 32 bits, s1 = s0 * 741103597 in 64 bits.
    const uint64_t multiplier = 741103597u;
    for (int32_t seed : {1, 5489, -5, 2147483647}) {
        // The inner cast makes the product unsigned, so it wraps modulo 2^32; seed -5 enters as
        // 4294967291.
        const uint64_t s0 = static_cast<uint32_t>(static_cast<uint32_t>(seed) * 741103597u);
        RandomSource generator(seed);
        EXPECT_EQ(generator.next(), s0 + s0 * multiplier) << seed;
    }
}

TEST(RandomSource, SameSeedSameSequenceOtherSeedOtherSequence) {
    RandomSource a(5489);
    RandomSource b(5489);
    RandomSource c(5490);
    int differences = 0;
    for (int i = 0; i < 1000; i++) {
        const uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        differences += x != c.next();
    }
    EXPECT_GT(differences, 990);
}

TEST(RandomSource, DrawsStayInTheirRanges) {
    RandomSource generator(42);
    std::set<uint32_t> seen;
    for (int i = 0; i < 10000; i++) {
        const uint32_t below = generator.next_below(7);
        EXPECT_LT(below, 7u);
        seen.insert(below);
        const float f = generator.next_float();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
        EXPECT_EQ(generator.next_below(0), 0u);
        EXPECT_EQ(generator.next_below(1), 0u);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST(RandomSource, NextBelowScalesTheUpperHalf) {
    RandomSource reference(99);
    RandomSource generator(99);
    for (uint32_t n : {2u, 3u, 361u, 0xFFFFFFFFu}) {
        const uint64_t raw = reference.next();
        // With n = 3 and an upper half of 0x80000000, the product is 0x180000000 and the result 1.
        EXPECT_EQ(generator.next_below(n), static_cast<uint32_t>(((raw >> 32) * n) >> 32));
    }
    const uint64_t raw = reference.next();
    // The shift leaves 24 bits, which a float holds exactly, so the quotient stays below 1.
    EXPECT_EQ(generator.next_float(), static_cast<float>(raw >> 40) / 16777216.0f);
}

TEST(RandomSource, EveryThreadHasItsOwnGenerator) {
    RandomSource* mine = &RandomSource::thread_instance();
    EXPECT_EQ(mine, &RandomSource::thread_instance());
    RandomSource* other = nullptr;
    std::thread thread([&] {
        other = &RandomSource::thread_instance();
        other->next();
    });
    thread.join();
    // Only addresses are compared here, since the other generator may have ended with its thread.
    EXPECT_NE(mine, other);
}
