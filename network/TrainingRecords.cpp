/*
 * Streams fixed-size training records behind a header that is written twice. The constructor
 * writes it with a count of 0, which reserves its 32 bytes so that records can follow at once.
 * add_policy and add_value arrange their fields and hand them to add, which packs the planes,
 * appends the parts and counts the record. finish comes last: it overwrites the header with the
 * real count and commits the file.
 */
#include "network/TrainingRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "records are written in host order");

namespace {

std::array<std::uint8_t, TRAINING_HEADER_BYTES> header(TrainingRecordKind kind, std::uint64_t count) {
    std::array<std::uint8_t, TRAINING_HEADER_BYTES> bytes{};
    const char* name = kind == TrainingRecordKind::POLICY ? "VTKPOLIC" : "VTKVALUE";
    const std::uint32_t version = kind == TrainingRecordKind::POLICY ? POLICY_RECORD_VERSION : VALUE_RECORD_VERSION;
    const std::uint32_t size = kind == TrainingRecordKind::POLICY ? POLICY_RECORD_BYTES : VALUE_RECORD_BYTES;
    // Copies the eight letters without the terminating zero. The fields end at byte 24, and the
    // rest stays zero from the initialisation.
    std::memcpy(bytes.data(), name, 8);
    std::memcpy(bytes.data() + 8, &version, 4);
    std::memcpy(bytes.data() + 12, &size, 4);
    std::memcpy(bytes.data() + 16, &count, 8);
    return bytes;
}

}  // namespace

PackedPlanes pack_planes(const NetworkPlanes& planes) {
    PackedPlanes packed{};
    // Planes beyond the 32nd are ignored, and missing ones leave their bits zero.
    for (int p = 0; p < NETWORK_INPUT_PLANES && p < static_cast<int>(planes.size()); p++) {
        for (int i = 0; i < NETWORK_POINTS; i++) {
            if (planes[p].test(i)) {
                // Plane 1, point 2 is bit 363: byte 45, bit 3.
                const int bit = p * NETWORK_POINTS + i;
                packed[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
            }
        }
    }
    return packed;
}

TrainingRecordWriter::TrainingRecordWriter(const std::string& file_name, TrainingRecordKind record_kind)
    : file(file_name), kind(record_kind) {
    const auto bytes = header(kind, 0);
    file.write(bytes.data(), bytes.size());
}

bool TrainingRecordWriter::add(const NetworkPlanes& planes, const std::int32_t* fields, int field_count,
                               const std::uint8_t* tail, int tail_bytes) {
    const PackedPlanes packed = pack_planes(planes);
    if (!file.write(packed.data(), packed.size()) || !file.write(fields, sizeof(std::int32_t) * field_count)
        || (tail_bytes > 0 && !file.write(tail, static_cast<std::size_t>(tail_bytes)))) {
        return false;
    }
    // Reached only when every part was written, so a failed record is not counted, though some of
    // its bytes may already have gone out.
    records++;
    return true;
}

bool TrainingRecordWriter::add_policy(const NetworkPlanes& planes, int move, int next_move, int move_after_next) {
    const std::int32_t fields[3] = {move, next_move, move_after_next};
    return add(planes, fields, 3);
}

bool TrainingRecordWriter::add_value(const NetworkPlanes& planes, int moves_played, bool side_to_move_won, int move,
                                     const OwnershipBytes& ownership) {
    const std::int32_t fields[3] = {moves_played, side_to_move_won ? 1 : 0, move};
    // Longer than the 361 ownership bytes; the zero initialisation supplies the three padding
    // bytes.
    std::array<std::uint8_t, OWNERSHIP_RECORD_BYTES> tail{};
    std::copy(ownership.begin(), ownership.end(), tail.begin());
    return add(planes, fields, 3, tail.data(), OWNERSHIP_RECORD_BYTES);
}

bool TrainingRecordWriter::finish() {
    const auto bytes = header(kind, records);
    // The commit runs only if the header write succeeded, so a file with a stale count is not put
    // in place.
    return file.write_at(0, bytes.data(), bytes.size()) && file.commit();
}
