#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva::core {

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

// Opens the scratch file `path` for writing in place (not truncated), made
// with mode 0600 when new. A symbolic link, FIFO, device or hard-linked file
// at the name is never written through: it is removed and a new file made.
// The descriptor, or -1 with errno set.
int OpenScratchFile(const std::filesystem::path& path);

// A scratch write in two steps, for contents wanted at the target only later:
// WriteScratchSpare writes them to the target's spare now, and
// PutScratchSpareInPlace puts that spare in the target's place (the target's
// old contents becoming the spare), writing nothing then. A scratch write of
// the target in between overwrites the spare. False with a reason when the
// spare could not be written, or is no longer the one written.
bool WriteScratchSpare(const std::filesystem::path& target, std::span<const std::string_view> bytes,
                       std::string* error);
bool PutScratchSpareInPlace(const std::filesystem::path& target, std::string* error);

// Writes `bytes` to `target` through a temporary file in the same folder that
// is then renamed over the target, so a failed write never destroys the old
// file. An existing target keeps its permissions. Returns false and a readable
// reason in `error` when the file could not be written.
//
// The temporary is named as the program's own (kTemporaryPrefix, the target's
// name, six random characters: ".korva-tmp.Settings5.txt.a1B2c3"). The first
// such write into a folder in a process removes the temporaries earlier runs
// left there when they were killed before their rename (RemoveStaleTemporaries):
// a folder is cleared because the program writes into it, never because it was
// looked at.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error, Durability durability = Durability::Flushed);
// The same for a file made of several pieces, written one after the other.
bool WriteFileAtomically(const std::filesystem::path& target,
                         std::span<const std::string_view> bytes, std::string* error,
                         Durability durability = Durability::Flushed);

// What every temporary of WriteFileAtomically's starts with. Hidden, and no
// other program's: backups and temporaries of editors and sync tools
// (".notes.txt.backup", ".wedding.jpg.a1b2c3") are never taken for one.
inline constexpr std::string_view kTemporaryPrefix = ".korva-tmp.";

// Removes from `folder` the temporaries of writes that were killed before
// their rename: ordinary files of this user named as WriteFileAtomically
// names its temporaries (kTemporaryPrefix, a name, "." and six letters or
// digits), last changed before this process started, so a save in progress is
// never touched. Nothing else is looked at. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// The largest text file the program reads: settings, motion command and camera
// parameter files are a few kilobytes.
inline constexpr std::size_t kLargestTextFile = std::size_t{1} << 20;

// Reads a whole regular file of at most `limit` bytes. A folder, FIFO, device
// (such as /dev/zero) or socket is refused at once, without waiting for data,
// and so is a larger file; memory is never taken for more than the limit.
// False with a reason when the file cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* error,
                   std::size_t limit = kLargestTextFile);

// Reads a whole regular file (see ReadWholeFile; no size limit) into `storage`, whose memory is
// kept from earlier reads (it only grows, so steady reading allocates nothing; when it must grow,
// it takes room for a file twice the size); `contents` is the part the file filled. False with a
// reason when it cannot be read.
bool ReadWholeFileInto(const std::filesystem::path& path, std::vector<std::uint8_t>& storage,
                       std::span<const std::uint8_t>* contents, std::string* error);

// Reads at most the first `count` bytes of a regular file (refused as
// ReadWholeFile refuses) into `storage`, whose memory is kept from earlier
// reads; `contents` is the part the file filled and `whole` tells whether that
// is the whole file. False with a reason when the file cannot be read.
bool ReadFileStartInto(const std::filesystem::path& path, std::size_t count,
                       std::vector<std::uint8_t>& storage, std::span<const std::uint8_t>* contents,
                       bool* whole, std::string* error);

}  // namespace korva::core
