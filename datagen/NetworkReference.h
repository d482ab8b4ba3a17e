// Reads the network reference files of network/data (<name>_reference.bin): positions as packed
// input planes with a symmetry, and the float64 outputs the trainer's evaluation gave for them.
//
// Little-endian: "VTKNREF1", uint32 entries, uint32 doubles per entry; then per entry 1444 bytes
// of planes (bit p * 361 + i is plane p, point i), int32 symmetry, the doubles.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace network_reference {

inline constexpr int PLANES = 32;
inline constexpr int POINTS = 361;
inline constexpr std::size_t PLANE_BYTES = PLANES * POINTS / 8;

struct Entry {
    std::vector<std::bitset<POINTS>> planes;  // 32
    int symmetry = 0;
    std::vector<double> outputs;
};

// Policy files: the last layer's 361 outputs in network order, then the probabilities by board
// point. Value files: the output before squashing, then the win chance.
inline constexpr std::size_t POLICY_PROBABILITIES = POINTS;

// Every entry of the file; raises std::runtime_error when it cannot be read or is malformed.
inline std::vector<Entry> read_file(const std::string& file_name) {
    std::ifstream in(file_name, std::ios::binary | std::ios::ate);
    const std::streamoff file_size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::string bytes(file_size > 0 ? static_cast<std::size_t>(file_size) : 0, '\0');
    in.seekg(0);
    if (file_size < 0 || !in.read(bytes.data(), file_size)) {
        throw std::runtime_error("cannot read " + file_name);
    }
    std::size_t at = 0;
    const auto take = [&](void* into, std::size_t size) {
        if (bytes.size() - at < size) {
            throw std::runtime_error(file_name + " ends early");
        }
        std::memcpy(into, bytes.data() + at, size);
        at += size;
    };
    char magic[8];
    take(magic, sizeof magic);
    if (std::string(magic, sizeof magic) != "VTKNREF1") {
        throw std::runtime_error(file_name + " is not a network reference file");
    }
    std::uint32_t count = 0;
    std::uint32_t doubles = 0;
    take(&count, sizeof count);
    take(&doubles, sizeof doubles);

    std::vector<Entry> entries(count);
    for (Entry& entry : entries) {
        unsigned char packed[PLANE_BYTES];
        take(packed, sizeof packed);
        entry.planes.resize(PLANES);
        for (int bit = 0; bit < PLANES * POINTS; bit++) {
            if ((packed[bit / 8] >> (bit % 8)) & 1) {
                entry.planes[static_cast<std::size_t>(bit / POINTS)].set(static_cast<std::size_t>(bit % POINTS));
            }
        }
        std::int32_t symmetry = 0;
        take(&symmetry, sizeof symmetry);
        entry.symmetry = symmetry;
        entry.outputs.resize(doubles);
        take(entry.outputs.data(), doubles * sizeof(double));
    }
    if (at != bytes.size()) {
        throw std::runtime_error(file_name + " holds more than its entries");
    }
    return entries;
}

}  // namespace network_reference
