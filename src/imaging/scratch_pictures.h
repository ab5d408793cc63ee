#pragma once

// Scratch pictures ("Dump2.bmp", "Dump3.bmp", "Dump4.bmp") written behind the
// window thread. Each is a 72 MB bitmap at 24 MP, written after every shot;
// written in line it held up the shot by the time of the copy into the file
// system, while the views already show the picture from memory. Here a writer
// thread of lowered priority makes the file (see SaveScratchPictureInPieces),
// so the copy takes a core the run leaves idle: while the camera exposes and
// sends, or the table moves.
//
// The file is what the caller would have written, only later. Whoever reads a
// scratch picture from the disk, or removes it, finishes its writes first
// (FinishScratchPicture); writes of one path are made in the order given, and
// one still waiting is replaced by a newer picture for the same path, so the
// file always ends as the last picture given. The picture is held (shared, as
// QImage shares) until it is written. A write that fails is kept to be told:
// TakeScratchFailures hands the reasons over once.

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

namespace korva::imaging {

// Whether scratch pictures are written behind: only where the process may use
// a second core, which the writer takes when the window thread leaves it. On
// one core its work (the picture converted as it is written) would only add
// to the shot's, and the windows write them at once, as before.
bool ScratchWritesBehind();

// Queues `picture` to be written as a bitmap at `path`; returns at once.
void SaveScratchPictureBehind(const QImage& picture, const std::filesystem::path& path);

// Waits until no write of `path` is waiting or under way. A write still
// waiting is made on the calling thread, so this never waits for a writer
// that the machine's load keeps from running.
void FinishScratchPicture(const std::filesystem::path& path);
// The same for every path.
void FinishScratchPictures();

// Whether a write of `path` is waiting or under way.
bool ScratchPicturePending(const std::filesystem::path& path);

// Whether the last write of `path` that ended failed: the file then still
// holds what it held before, an earlier picture's, or nothing.
bool ScratchWriteFailed(const std::filesystem::path& path);

struct ScratchFailure {
    std::filesystem::path path;
    std::string error;  // as SavePicture gives it
};
// Failures of writes finished since the last call, oldest first.
std::vector<ScratchFailure> TakeScratchFailures();

}  // namespace korva::imaging
