#pragma once

// Previews: a small copy of each stored picture, kept so that the spin
// preview, the main window's first paint of a picture picked in its list and
// the export's small frames need not decode the whole camera file again. A
// 24 MP picture takes tens of milliseconds to decode even at the codec's
// smallest scale (its entropy decoding does not shrink with the scale); its
// preview takes a few.
//
// A preview is the picture as the spin preview holds it today for a view —
// decoded at the smallest scale that covers the view (cover_decode.h) — then
// brought down smoothly to just cover that view, the picture's shape kept:
// the spin preview's full-screen view shows exactly those pixels either way.
// It is stored without loss (each line as its difference to the line above,
// compressed with zstd, with zstd's checksum), so it reads back exactly.
//
// Previews live in a hidden folder beside the pictures (kPreviewFolder), one
// file per picture named after it with the extension ".preview": no file
// list, folder list, sequence search or export of the program looks there or
// takes such a name for a picture, and a folder of pictures copied without
// its hidden entries leaves them behind. Each preview records the picture's
// size in bytes, its modification and change times, its inode and device as
// they were when the preview was made from it; a picture that differs in any
// of them (rewritten, replaced, copied, touched) has a stale preview, which is
// never used. Whoever finds no usable preview reads the picture itself, and
// may have the preview made again (PreviewMaker). A damaged or cut-short
// preview file fails its checksum or its length and is not used either.

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace korva::imaging {

inline constexpr const char* kPreviewFolder = ".korva-previews";

// Where the preview of `picture` is kept: FOLDER/.korva-previews/NAME.preview.
std::filesystem::path PreviewPathOf(const std::filesystem::path& picture);

// The state of a picture file a preview is checked against.
struct PictureStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const PictureStamp&) const = default;
};
// Nothing when there is no such file.
std::optional<PictureStamp> PictureStampOf(const std::filesystem::path& picture);

// The size of the preview of a `picture`-sized picture for `view`: the
// picture's shape, just covering the view, never larger than the picture as
// the cover decode reads it.
QSize PreviewSizeFor(QSize picture, QSize view);

// The preview's pixels from `cover`, a `picture`-sized picture as
// ReadPictureToCover read it for `view` (8-bit RGB).
QImage PreviewFrameOf(const QImage& cover, QSize picture, QSize view);

// Writes `frame` (8-bit RGB) as the preview of `picture`, a `pictureSize`
// picture that was `stamp` when the frame was made of it. The file goes
// through a temporary and a rename, so a reader finds the old preview or the
// new one whole. False with a reason when it cannot be written.
bool WritePreview(const std::filesystem::path& picture, const PictureStamp& stamp,
                  QSize pictureSize, const QImage& frame, std::string* error);

// A fresh preview of `picture` at least `least` in size, as 8-bit RGB into
// `out` (into its memory when it has the preview's size and holds it
// alone), with the picture's own size in `pictureSize`. False, with `out`
// untouched, when there is none: missing, stale, damaged or too small.
bool ReadPreview(const std::filesystem::path& picture, QSize least, QImage& out,
                 QSize* pictureSize = nullptr);

// The preview of `picture` for `view` (at least PreviewSizeFor), as above.
bool ReadPreviewFor(const std::filesystem::path& picture, QSize view, QImage& out);

// Makes the preview of the JPEG `picture` for `view` from the file itself and
// writes it. A file that changes while it is read, is no JPEG, or decodes
// with any warning (damaged, cut short) gets none. False with a reason when
// none was written.
bool MakePreview(const std::filesystem::path& picture, QSize view, std::string* error);

// Makes previews on a thread of its own, in the order asked, at the system's
// idle priority: it takes only time no other thread of the machine wants, so
// the finishing and the windows never wait for it. Jobs still waiting when it
// is destroyed are dropped (a missing preview costs only a slower read); the
// one at work is finished first.
class PreviewMaker {
  public:
    PreviewMaker() = default;
    ~PreviewMaker();
    PreviewMaker(const PreviewMaker&) = delete;
    PreviewMaker& operator=(const PreviewMaker&) = delete;

    // The preview of the stored picture `picture` for `view`, from its file.
    void Queue(std::filesystem::path picture, QSize view);
    // The preview from `cover`, the `pictureSize` picture as ReadPictureToCover
    // read it cleanly for `view` while its file was `stamp`: nothing is decoded.
    void Queue(std::filesystem::path picture, QSize view, QImage cover, PictureStamp stamp,
               QSize pictureSize);
    // Waits until every job asked for so far is done; for the tests and the
    // benchmarks, which look at the files.
    void WaitUntilIdle();
    // Previews written since the maker was made.
    int Made() const;

  private:
    struct Job {
        std::filesystem::path picture;
        QSize view;
        QImage cover;  // null: read the file
        PictureStamp stamp;
        QSize pictureSize;
    };
    void push(Job job);
    void serve();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    int made_ = 0;
    std::thread worker_;  // started with the first job
};

}  // namespace korva::imaging
