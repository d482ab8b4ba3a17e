// The binary files of network training records: what nettune writes and the network trainer reads.
//
// A file is a 32-byte header followed by records of one fixed size, all little-endian:
//   header: 8 bytes format name ("VTKPOLIC" or "VTKVALUE"), uint32 version (policy 1, value 3),
//           uint32 record size in bytes, uint64 record count, 8 bytes zero;
//   planes: the 32 input planes of the position packed bit by bit, 32 * 361 bits in 1444 bytes:
//           bit p * 361 + i (plane p, point index i) is bit (p * 361 + i) mod 8 of byte
//           (p * 361 + i) div 8;
//   policy record (1456 bytes): the policy planes, then int32 move, next move, move after next
//           (point indices);
//   value record (1820 bytes): the value planes, then int32 moves played before the position,
//           int32 result (1 when the side to move won the game, 0 when it lost), int32 move played
//           (point index), then the final ownership of the game from the side to move's view:
//           361 bytes in point index order, 255 x the share of playouts from the game's last
//           position in which the point ended the side to move's, rounded (FinalOwnership.h),
//           and 3 zero bytes that keep the size a multiple of 4. Version 1 (1452 bytes) lacked
//           the move, version 2 (1456 bytes) the ownership. Both serve the trainer alone: heads
//           that predict them give the value network's trunk more to learn from than one bit.
// The count is written last, when the file is complete; until then the file lies under a
// temporary name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board/FileReplacement.h"
#include "network/FinalOwnership.h"
#include "network/Network.h"

inline constexpr int POLICY_RECORD_VERSION = 1;
inline constexpr int VALUE_RECORD_VERSION = 3;
inline constexpr int TRAINING_HEADER_BYTES = 32;
inline constexpr int PACKED_PLANE_BYTES = (NETWORK_INPUT_PLANES * NETWORK_POINTS + 7) / 8;
inline constexpr int POLICY_RECORD_BYTES = PACKED_PLANE_BYTES + 3 * 4;
// The ownership bytes with their padding.
inline constexpr int OWNERSHIP_RECORD_BYTES = (NETWORK_POINTS + 3) / 4 * 4;
inline constexpr int VALUE_RECORD_BYTES = PACKED_PLANE_BYTES + 3 * 4 + OWNERSHIP_RECORD_BYTES;
static_assert(VALUE_RECORD_BYTES == 1820, "the trainer reads value records of this size");

enum class TrainingRecordKind { POLICY, VALUE };

using PackedPlanes = std::array<std::uint8_t, PACKED_PLANE_BYTES>;

PackedPlanes pack_planes(const NetworkPlanes& planes);

// One record file, streamed: records go to disk as they are added, so memory stays flat.
class TrainingRecordWriter {
public:
    TrainingRecordWriter(const std::string& file_name, TrainingRecordKind kind);

    bool good() const { return file.good(); }
    std::uint64_t count() const { return records; }
    bool add_policy(const NetworkPlanes& planes, int move, int next_move, int move_after_next);
    // `ownership` is the game's final ownership from the view of the side to move here.
    bool add_value(const NetworkPlanes& planes, int moves_played, bool side_to_move_won, int move,
                   const OwnershipBytes& ownership);
    // Writes the count into the header and renames the file into place.
    bool finish();

private:
    // The planes, the int32 fields, then `tail_bytes` bytes of `tail`.
    bool add(const NetworkPlanes& planes, const std::int32_t* fields, int field_count,
             const std::uint8_t* tail = nullptr, int tail_bytes = 0);

    FileReplacement file;
    TrainingRecordKind kind;
    std::uint64_t records = 0;
};
