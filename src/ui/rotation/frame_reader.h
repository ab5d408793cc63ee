#pragma once

// Frames of a sequence read on several cores, in rounds: while the caller
// decodes one frame, helper threads decode the next few, one each, so a load
// takes little more than the time of reading the frames one after another
// divided by the threads at work. A frame's decode is bound by the codec's entropy decoding,
// whatever the scale, so spreading whole frames over the cores is what shortens
// a load. There is one helper less than the cores the process may use, at
// least one and at most kMostHelpers; at most that many frames are in flight
// besides the caller's, so memory stays bounded by a few frames whatever the
// sequence's length. The helpers serve the reader's whole life, keeping their
// codecs and file buffers warm between frames; they are joined when the reader
// is destroyed.
//
// A frame is read from its picture's preview (imaging/picture_preview.h) when
// that is fresh and covers the view: a few milliseconds instead of a decode.
// Without one the picture itself is read, and a clean read is handed to the
// preview maker, when there is one, to make the preview of.

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korva::imaging {
class PreviewMaker;
}

namespace korva::ui {

struct ReadFrame {
    bool ok = false;
    QImage picture;            // the frame, decoded to cover the reader's view
    std::string error;         // why it could not be read, when !ok
    bool fromPreview = false;  // read from the picture's preview
};

class FrameReader {
  public:
    static constexpr int kMostHelpers = 3;
    // Helpers for this process: its usable cores less the caller's.
    static int DefaultHelpers();

    explicit FrameReader(QSize view, int helpers = DefaultHelpers(),
                         imaging::PreviewMaker* previews = nullptr);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Frame `file`. `upcoming` are the files to be asked for next, in order.
    // When `file` was not read ahead, the first of them, one for each helper,
    // are read ahead while `file` is read on the caller's thread; a frame read
    // ahead is handed over, waiting for it if its helper is still at work.
    // Frames read ahead for files no longer upcoming are dropped.
    ReadFrame Read(const std::string& file, const std::vector<std::string>& upcoming);

  private:
    struct Ahead {
        std::string file;
        QImage memory;  // to decode into, when the frames' size is known
        bool started = false, done = false;
        ReadFrame frame;
    };
    void serve();
    ReadFrame remember(ReadFrame frame);
    QSize view_;
    int helperCount_;
    imaging::PreviewMaker* previews_;
    QSize frameSize_;  // the last frame's, on the caller's thread only
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    // Frames read ahead or waiting for a helper, in the order they will be
    // asked for. A helper holds its own share of the one it reads, so one
    // dropped meanwhile is simply let go when it is done.
    std::deque<std::shared_ptr<Ahead>> ahead_;
    std::vector<std::thread> helpers_;  // started on the first read ahead
};

}  // namespace korva::ui
