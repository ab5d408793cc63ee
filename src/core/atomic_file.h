#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// Whether a write waits until its bytes are on the disk before the rename.
// Pictures, settings and motion files do. Scratch files, which the program
// makes anew for every picture and deletes itself, need not: a power cut may
// take their new contents but never leaves them half written. A scratch write
// also swaps the file with a hidden spare beside it (ScratchSpare) whose disk
// space the next write reuses, so a large scratch picture is not allocated
// and freed again for every picture.
enum class Durability { Flushed, Scratch };

// The hidden spare a scratch write keeps beside `target`; it holds the
// target's previous contents and goes with the scratch file.
std::filesystem::path ScratchSpare(const std::filesystem::path& target);

// Writes `bytes` to `target` through a temporary file in the same folder that
// is then renamed over the target, so a failed write never destroys the old
// file. An existing target keeps its permissions. Returns false and a readable
// reason in `error` when the file could not be written.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error, Durability durability = Durability::Flushed);
// The same for a file made of several pieces, written one after the other.
bool WriteFileAtomically(const std::filesystem::path& target,
                         std::span<const std::string_view> bytes, std::string* error,
                         Durability durability = Durability::Flushed);

// Reads a whole file; false with a reason when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* error);

// Reads a whole file into `storage`, whose memory is kept from earlier reads
// (it only grows, so steady reading allocates nothing); `contents` is the part
// the file filled. False with a reason when it cannot be read.
bool ReadWholeFileInto(const std::filesystem::path& path, std::vector<std::uint8_t>& storage,
                       std::span<const std::uint8_t>* contents, std::string* error);

}  // namespace korva
