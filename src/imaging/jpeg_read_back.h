#pragma once

// A picture encoded as JPEG and read straight back, the read running on a
// helper thread while the encoder is still at work: the reader takes the
// encoder's bytes as they are made, so the two take about the time of one.
// The pixel reduction after a rewrite is such a pair: the picture is written
// at full size and at once read back at a reduced scale.
//
// The bytes are exactly the ones EncodeJpeg makes of the same pixels with the
// same quality, divisor and comment, and the picture read back is exactly the
// one DecodeJpeg makes of those bytes (the comment segment does not change
// what is decoded). Both ends use libjpeg's own interface, set up as
// TurboJPEG sets itself up. Anything that could make the two differ (an
// environment that changes TurboJPEG's settings, a quality outside 1–100, an
// unknown read mode) makes Encode an ordinary EncodeJpeg with no read.
//
// One exception: a quality-100 file read at 1/2, 1/4 or 1/8 (and at least
// 16 pixels each way) is not decoded. Its read is made from the pixels by
// ReduceAsRead, within 4 levels of the decoded one, while the encoder runs;
// decoding that file would cost more than encoding it.
//
// The object keeps one helper thread for its lifetime. No call throws; a read
// in progress is waited for before the object is destroyed or starts another.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/pixel_array.h"

namespace korva::imaging {

class JpegReadBack {
  public:
    JpegReadBack();
    ~JpegReadBack();
    JpegReadBack(const JpegReadBack&) = delete;
    JpegReadBack& operator=(const JpegReadBack&) = delete;

    // As EncodeJpeg(dib, quality, divisor, jpeg, comment), and a read of the
    // encoded picture at `readMode` (see DecodeJpeg) started alongside. With
    // `reducedQuality` (1–100) the reader also encodes the picture it reads,
    // as the reduction writes it at the read's own scale (see ReducedFile).
    JpegResult Encode(const PixelArray& dib, std::int32_t quality, std::int32_t divisor,
                      std::vector<std::uint8_t>& jpeg, std::string_view comment,
                      std::int32_t readMode, std::int32_t reducedQuality = 0);

    // A read was started and not yet taken or dropped.
    bool Pending() const { return pending_; }
    // The read mode of the pending read.
    std::int32_t ReadMode() const { return readMode_; }

    // Waits for the pending read and trades its picture into `dib`, as
    // DecodeJpeg would leave it; on failure `dib` keeps what it held. A call
    // with no read pending fails.
    JpegResult Take(PixelArray& dib);
    // Waits for a pending read and forgets it, and any reduced file.
    void Drop();

    // After Take: the bytes EncodeJpeg(picture taken, quality, divisor, ...,
    // comment) makes, when the reader made exactly those alongside the read
    // (same quality, `divisor` the read's own, same comment); otherwise null.
    // Only the caller knows whether the picture taken is still unchanged.
    const std::vector<std::uint8_t>* ReducedFile(std::int32_t quality, std::int32_t divisor,
                                                 std::string_view comment) const;

    struct Pipe;

  private:
    // The reader's thread: it lives as long as the object, so its memory and
    // the codec's stay warm from one picture to the next.
    void readLoop();
    // Waits until the reader has finished the read it was given.
    void waitForReader();

    std::unique_ptr<Pipe> pipe_;
    std::thread reader_;
    bool pending_ = false;
    std::int32_t readMode_ = 0;
    // Read by the reader thread only while a read is under way; the window
    // thread touches them only when it is not (see pending_ and waitForReader).
    std::int32_t readDivisor_ = 0;
    // The pixels a read is made from instead of the file, when it is.
    const PixelArray* source_ = nullptr;
    std::int32_t sourceWidth_ = 0;
    std::int32_t sourceHeight_ = 0;
    JpegResult read_;
    // The read's picture; kept between reads, so steady reading allocates nothing.
    PixelArray picture_;
    // The reduced file the reader makes alongside (0: none asked), the comment
    // it carries, its bytes, and whether they were made.
    std::int32_t reducedQuality_ = 0;
    std::string comment_;
    std::vector<std::uint8_t> reducedBytes_;
    bool reducedMade_ = false;
};

}  // namespace korva::imaging
