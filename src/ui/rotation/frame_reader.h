#pragma once

// Frames of a sequence read on both cores: while the caller decodes one frame,
// a helper thread decodes the next, so with the second core free a load takes
// little more than half the time of reading the frames one after another. At most two frames are in
// flight, so memory stays bounded by a few frames whatever the sequence's length. One helper thread
// serves the reader's whole life, keeping its codec and file buffer warm between frames; it is
// joined when the reader is destroyed.

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace korva {

struct ReadFrame {
    bool ok = false;
    QImage picture;     // the frame, decoded to cover the reader's view
    std::string error;  // why it could not be read, when !ok
};

class FrameReader {
  public:
    explicit FrameReader(QSize view) : view_(view) {}
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Frame `file`. When it is not already being read ahead, `next` (if not
    // empty) is read ahead on the helper thread while `file` is read on the
    // caller's. A frame read ahead for another file than asked is dropped.
    ReadFrame Read(const std::string& file, const std::string& next);

  private:
    void serve();
    ReadFrame remember(ReadFrame frame);
    QSize view_;
    QSize frameSize_;  // the last frame's, on the caller's thread only
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool busy_ = false;      // the helper is reading aheadFile_
    std::string aheadFile_;  // the file read ahead, or being read; empty when none
    QImage aheadMemory_;     // memory for the frame read ahead, when its size is known
    ReadFrame ahead_;
    std::thread helper_;  // last: started once the rest is set up
};

}  // namespace korva
