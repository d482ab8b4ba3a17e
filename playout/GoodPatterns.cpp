// Counting the pattern keys of the gathered candidates and keeping the frequent ones.
#include "playout/GoodPatterns.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "board/Logging.h"

std::vector<std::int64_t> choose_good_patterns(const std::vector<TuneTeam>& teams, long long min_count) {
    // Hashed while counting (tens of millions of candidates); the order comes from the sort.
    std::unordered_map<std::uint32_t, long long> counts;
    for (const TuneTeam& team : teams) {
        for (const TuneCandidate& candidate : team.candidates) {
            counts[candidate.pattern_key]++;
        }
    }
    std::vector<std::pair<long long, std::int64_t>> counted;
    counted.reserve(counts.size());
    for (const auto& [key, count] : counts) {
        counted.emplace_back(count, static_cast<std::int64_t>(key));
    }
    std::sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::int64_t> good;
    for (const auto& [count, key] : counted) {
        if (count < min_count) {
            break;
        }
        good.push_back(key);
    }
    log_printf("Good patterns: %d (original: %d)\n", static_cast<int>(good.size()),
               static_cast<int>(counted.size()));
    return good;
}
