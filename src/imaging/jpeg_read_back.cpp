#include "imaging/jpeg_read_back.h"

// The codec's errors jump back to the setjmp of the function that called it
// (libjpeg_errors.h).
#include <jerror.h>
#include <jpeglib.h>
#include <turbojpeg.h>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "imaging/jpeg_comment.h"
#include "imaging/large_block.h"
#include "imaging/libjpeg_errors.h"
#include "imaging/reduced_read.h"

namespace korva::imaging {

// The encoder's bytes, shared with the reader: the encoder writes into one
// buffer big enough for any file of the picture's size and says how far it
// has come; the reader waits until there is more.
struct JpegReadBack::Pipe {
    unsigned char* bytes = nullptr;
    std::size_t capacity = 0;
    ~Pipe() { FreeLarge(bytes, capacity); }

    std::mutex lock;
    std::condition_variable more;
    std::size_t published = 0;  // bytes the encoder has finished with
    bool ended = false;         // no more will come
    // The reader's orders and its answer, under the same lock.
    std::condition_variable orders;
    bool readWanted = false;  // a read is to start
    bool readDone = true;     // the last read has ended
    bool pixelsDone = true;   // the reader no longer reads the encoder's pixels
    bool closing = false;     // the reader is to end

    // Room for `need` bytes; only the pages a file fills are ever touched.
    bool Reserve(std::size_t need) {
        if (capacity >= need) return true;
        FreeLarge(bytes, capacity);
        bytes = static_cast<unsigned char*>(AllocateLarge(need));
        capacity = bytes ? need : 0;
        return capacity != 0;
    }
    void Publish(std::size_t count, bool end) {
        {
            std::lock_guard<std::mutex> hold(lock);
            published = count;
            ended = ended || end;
        }
        more.notify_one();
    }
};

namespace {

using Pipe = JpegReadBack::Pipe;

// What the encoder hands on at a time: small enough that the reader starts
// early, large enough that handing on costs nothing.
constexpr std::size_t kWindow = std::size_t{256} << 10;

using libjpeg::ErrorJump;
using libjpeg::MessageOf;
using libjpeg::Prepare;

// ---- The encoder's end

struct Destination {
    jpeg_destination_mgr mgr;  // first, as above
    Pipe* pipe;
    std::size_t windowEnd;  // end of the part the encoder may fill now
};

void OpenWindow(Destination& d, std::size_t from) {
    const std::size_t size = std::min(kWindow, d.pipe->capacity - from);
    d.mgr.next_output_byte = d.pipe->bytes + from;
    d.mgr.free_in_buffer = size;
    d.windowEnd = from + size;
}

void InitDestination(j_compress_ptr info) {
    OpenWindow(*reinterpret_cast<Destination*>(info->dest), 0);
}

boolean EmptyDestination(j_compress_ptr info) {
    auto& d = *reinterpret_cast<Destination*>(info->dest);
    if (d.windowEnd >= d.pipe->capacity) ERREXIT(info, JERR_BUFFER_SIZE);
    d.pipe->Publish(d.windowEnd, false);
    OpenWindow(d, d.windowEnd);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto& d = *reinterpret_cast<Destination*>(info->dest);
    d.pipe->Publish(d.windowEnd - d.mgr.free_in_buffer, false);
}

// Sets an encoder up as EncodeJpeg sets TurboJPEG up (4:2:0, the quality's
// table, TurboJPEG's choice of transform) and starts it.
void StartEncoder(jpeg_compress_struct& info, int width, int height, int quality) {
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.in_color_space = JCS_EXT_BGR;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    jpeg_set_colorspace(&info, JCS_YCbCr);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
}

// Hands the encoder the picture's rows from its next one up to (not including)
// row `until`, counted from the top; the encoder takes the top-left pixels of
// each row, as many as its width.
void WriteRows(jpeg_compress_struct& info, const PixelArray& dib, int until) {
    // The picture's top row is the array's highest scan line.
    const auto stride = static_cast<std::size_t>(dib.BytesPerScanLine());
    auto* top = const_cast<JSAMPLE*>(dib.DIBSectionBitsPtr()) +
                static_cast<std::size_t>(dib.Height() - 1) * stride;
    constexpr int kRows = 16;
    JSAMPROW rows[kRows];
    until = std::min(until, static_cast<int>(info.image_height));
    while (static_cast<int>(info.next_scanline) < until) {
        const int first = static_cast<int>(info.next_scanline);
        const int count = std::min(kRows, until - first);
        for (int i = 0; i < count; ++i)
            rows[i] = top - static_cast<std::size_t>(first + i) * stride;
        jpeg_write_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
}

// The top-left width × height pixels of `dib`, encoded as EncodeJpeg encodes
// them (4:2:0, the quality's table, TurboJPEG's choice of transform), into
// the pipe. False with the codec's words on failure.
bool EncodeInto(Pipe& pipe, const PixelArray& dib, int width, int height, int quality,
                char (&why)[JMSG_LENGTH_MAX]) {
    jpeg_compress_struct info;
    ErrorJump error;
    Destination destination;
    Prepare(error, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(error.jump)) {
        MessageOf(reinterpret_cast<j_common_ptr>(&info), why);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.pipe = &pipe;
    destination.mgr.init_destination = InitDestination;
    destination.mgr.empty_output_buffer = EmptyDestination;
    destination.mgr.term_destination = TermDestination;
    info.dest = &destination.mgr;

    StartEncoder(info, width, height, quality);
    WriteRows(info, dib, height);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// ---- The reduction's write, made by the reader

// Encodes the picture being read back as the reduction will write it, row by
// row as the read finishes them, into memory: the reader's core has time to
// spare while the rewrite is encoded. A failure only means the reduction
// encodes its file itself.
class ReducedEncoder {
  public:
    ReducedEncoder(const PixelArray& picture, std::vector<std::uint8_t>& out)
        : picture_(picture), out_(out) {}
    ~ReducedEncoder() {
        if (started_) jpeg_destroy_compress(&info_);
    }
    ReducedEncoder(const ReducedEncoder&) = delete;
    ReducedEncoder& operator=(const ReducedEncoder&) = delete;

    // The top-left width × height pixels at `quality`. The picture's size must
    // be set; no row need be read yet.
    void Start(int width, int height, int quality) {
        if (setjmp(error_.jump)) return Fail();
        started_ = true;
        Prepare(error_, reinterpret_cast<j_common_ptr>(&info_));
        jpeg_create_compress(&info_);
        const unsigned long need = tjBufSize(width, height, TJSAMP_420);
        if (need == static_cast<unsigned long>(-1)) ERREXIT(&info_, JERR_BUFFER_SIZE);
        out_.resize(need);
        destination_.next_output_byte = out_.data();
        destination_.free_in_buffer = out_.size();
        destination_.init_destination = [](j_compress_ptr) {};
        // The buffer holds the largest file of this size: it never fills.
        destination_.empty_output_buffer = [](j_compress_ptr info) -> boolean {
            ERREXIT(info, JERR_BUFFER_SIZE);
            return FALSE;
        };
        destination_.term_destination = [](j_compress_ptr) {};
        info_.dest = &destination_;
        StartEncoder(info_, width, height, quality);
    }
    // Encodes the rows above `readRows` (counted from the top) and those from
    // `clearFrom` down, which the read leaves clear; it stops at the first row
    // not yet final.
    void Pump(int readRows, int clearFrom) {
        if (!running()) return;
        if (setjmp(error_.jump)) return Fail();
        const int next = static_cast<int>(info_.next_scanline);
        WriteRows(info_, picture_,
                  next >= clearFrom ? static_cast<int>(info_.image_height) : readRows);
    }
    // Every row is final: the file is finished. False when it could not be made.
    bool Finish(std::string_view comment) {
        if (!running()) return false;
        if (setjmp(error_.jump)) {
            Fail();
            return false;
        }
        WriteRows(info_, picture_, static_cast<int>(info_.image_height));
        jpeg_finish_compress(&info_);
        out_.resize(out_.size() - destination_.free_in_buffer);
        if (!comment.empty() && !InsertJpegComment(out_, comment)) return false;
        return !error_.warned;
    }

  private:
    bool running() const { return started_ && !failed_; }
    void Fail() { failed_ = true; }

    const PixelArray& picture_;
    std::vector<std::uint8_t>& out_;
    jpeg_compress_struct info_{};
    ErrorJump error_;
    jpeg_destination_mgr destination_{};
    bool started_ = false;
    bool failed_ = false;
};

// ---- The reader's end

struct Source {
    jpeg_source_mgr mgr;  // first, as above
    Pipe* pipe;
    std::size_t taken;  // bytes handed to the decoder so far
};

void InitSource(j_decompress_ptr) {}

boolean FillSource(j_decompress_ptr info) {
    auto& s = *reinterpret_cast<Source*>(info->src);
    Pipe& p = *s.pipe;
    std::size_t published = 0;
    {
        std::unique_lock<std::mutex> hold(p.lock);
        p.more.wait(hold, [&] { return p.published > s.taken || p.ended; });
        published = p.published;
    }
    if (published > s.taken) {
        s.mgr.next_input_byte = p.bytes + s.taken;
        s.mgr.bytes_in_buffer = published - s.taken;
        s.taken = published;
        return TRUE;
    }
    // The stream stopped early: as libjpeg's own sources do, a warning and an
    // end-of-image marker.
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    s.mgr.next_input_byte = kEnd;
    s.mgr.bytes_in_buffer = 2;
    return TRUE;
}

void SkipSource(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto& s = *reinterpret_cast<Source*>(info->src);
    while (count > static_cast<long>(s.mgr.bytes_in_buffer)) {
        count -= static_cast<long>(s.mgr.bytes_in_buffer);
        s.mgr.bytes_in_buffer = 0;
        FillSource(info);
    }
    s.mgr.next_input_byte += count;
    s.mgr.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Decodes the pipe's stream at 1/divisor into `out`, laid out as DecodeJpeg
// lays out a reduced read, telling `rowsRead` as rows become final (those
// above the first count, and those from the second on, which stay clear).
// False with the reason on failure.
bool DecodeFrom(Pipe& pipe, int divisor, PixelArray& out, char (&why)[JMSG_LENGTH_MAX],
                const std::function<void(int readRows, int clearFrom)>& rowsRead) {
    jpeg_decompress_struct info;
    ErrorJump error;
    Source source;
    Prepare(error, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(error.jump)) {
        MessageOf(reinterpret_cast<j_common_ptr>(&info), why);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    source.pipe = &pipe;
    source.taken = 0;
    source.mgr.next_input_byte = nullptr;
    source.mgr.bytes_in_buffer = 0;
    source.mgr.init_source = InitSource;
    source.mgr.fill_input_buffer = FillSource;
    source.mgr.skip_input_data = SkipSource;
    source.mgr.resync_to_restart = jpeg_resync_to_restart;
    source.mgr.term_source = TermSource;
    info.src = &source.mgr;

    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(divisor);
    if (!out.CreateForOverwrite(static_cast<std::int32_t>(info.image_width),
                                static_cast<std::int32_t>(info.image_height)))
        ERREXIT(&info, JERR_OUT_OF_MEMORY);
    jpeg_start_decompress(&info);
    const auto width = static_cast<std::int32_t>(info.output_width);
    const auto height = static_cast<std::int32_t>(info.output_height);
    ClearOutsideTopLeft(out, width, height);
    const auto stride = static_cast<std::size_t>(out.BytesPerScanLine());
    JSAMPLE* top = out.DIBSectionBitsPtr() + static_cast<std::size_t>(out.Height() - 1) * stride;
    // The reduction's write takes rows as they come, a block row at a time.
    const auto clearFrom = static_cast<int>(height);
    rowsRead(0, clearFrom);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = top - static_cast<std::size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
        if (info.output_scanline % 16 == 0)
            rowsRead(static_cast<int>(info.output_scanline), clearFrom);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (error.warned) {
        std::snprintf(why, JMSG_LENGTH_MAX, "%s", "The picture read back was damaged");
        return false;
    }
    return true;
}

JpegResult Failed(JpegStep step, std::string message) {
    return {step, std::move(message)};
}

// TurboJPEG reads these to change how it encodes; with any of them set, its
// files could differ from the ones made here.
bool TurboJpegTuned() {
    for (const char* name : {"TJ_OPTIMIZE", "TJ_ARITHMETIC", "TJ_RESTART", "TJ_PROGRESSIVE"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

JpegReadBack::JpegReadBack() : pipe_(std::make_unique<Pipe>()) {
    try {
        reader_ = std::thread([this] { readLoop(); });
    } catch (const std::system_error&) {
        // Without a reader every Encode only encodes.
    }
}

JpegReadBack::~JpegReadBack() {
    if (!reader_.joinable()) return;
    waitForReader();
    {
        std::lock_guard<std::mutex> hold(pipe_->lock);
        pipe_->closing = true;
    }
    pipe_->orders.notify_all();
    reader_.join();
}

void JpegReadBack::readLoop() {
    Pipe& p = *pipe_;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(p.lock);
            p.orders.wait(hold, [&] { return p.readWanted || p.closing; });
            if (p.closing) return;
            p.readWanted = false;
        }
        char why[JMSG_LENGTH_MAX] = {};
        reducedMade_ = false;
        ReducedEncoder reduced(picture_, reducedBytes_);
        bool reducing = false;
        const auto startReduced = [&] {
            // The picture's size is known once the read has started.
            reducing = true;
            reduced.Start(ReducedLength(picture_.Width(), readDivisor_),
                          ReducedLength(picture_.Height(), readDivisor_), reducedQuality_);
        };
        if (source_) {
            read_ =
                ReduceAsRead(*source_, sourceWidth_, sourceHeight_, readDivisor_, picture_)
                    ? JpegResult{}
                    : JpegResult{JpegStep::Decode, "Not enough memory for the picture read back"};
            {
                std::lock_guard<std::mutex> hold(p.lock);
                p.pixelsDone = true;
            }
            p.orders.notify_all();
            if (read_ && reducedQuality_ != 0) startReduced();
        } else {
            const auto rowsRead = [&](int readRows, int clearFrom) {
                if (!reducing && reducedQuality_ != 0) startReduced();
                if (reducing) reduced.Pump(readRows, clearFrom);
            };
            read_ = DecodeFrom(p, readDivisor_, picture_, why, rowsRead)
                        ? JpegResult{}
                        : JpegResult{JpegStep::Decode, why};
        }
        reducedMade_ = read_ && reducing && reduced.Finish(comment_);
        {
            std::lock_guard<std::mutex> hold(p.lock);
            p.readDone = true;
        }
        p.orders.notify_all();
    }
}

void JpegReadBack::waitForReader() {
    std::unique_lock<std::mutex> hold(pipe_->lock);
    pipe_->orders.wait(hold, [&] { return pipe_->readDone; });
}

void JpegReadBack::Drop() {
    if (pending_) {
        waitForReader();
        pending_ = false;
    }
    reducedMade_ = false;
}

const std::vector<std::uint8_t>* JpegReadBack::ReducedFile(std::int32_t quality,
                                                           std::int32_t divisor,
                                                           std::string_view comment) const {
    if (pending_ || !reducedMade_ || quality != reducedQuality_ || divisor != readDivisor_ ||
        comment != comment_)
        return nullptr;
    return &reducedBytes_;
}

JpegResult JpegReadBack::Encode(const PixelArray& dib, std::int32_t quality, std::int32_t divisor,
                                std::vector<std::uint8_t>& jpeg, std::string_view comment,
                                std::int32_t readMode, std::int32_t reducedQuality) {
    Drop();
    const std::int32_t readDivisor = ReadModeDivisor(readMode);
    const bool usual = divisor > 0 && quality >= 1 && quality <= 100 &&
                       comment.size() <= kMaxJpegComment && readDivisor != 0 && !TurboJpegTuned();
    const std::int32_t width = usual ? ReducedLength(dib.Width(), divisor) : 0;
    const std::int32_t height = usual ? ReducedLength(dib.Height(), divisor) : 0;
    const unsigned long need = width > 0 && height > 0 ? tjBufSize(width, height, TJSAMP_420) : 0;
    if (need == 0 || need == static_cast<unsigned long>(-1) || !pipe_->Reserve(need))
        return EncodeJpeg(dib, quality, divisor, jpeg, comment);

    if (!reader_.joinable()) return EncodeJpeg(dib, quality, divisor, jpeg, comment);
    readDivisor_ = readDivisor;
    readMode_ = readMode;
    // At quality 100 a reduced read is made from the pixels themselves; the
    // file's bytes are then only encoded.
    const bool fromPixels = quality == 100 && CanReduceAsRead(width, height, readDivisor);
    source_ = fromPixels ? &dib : nullptr;
    sourceWidth_ = width;
    sourceHeight_ = height;
    reducedQuality_ = reducedQuality >= 1 && reducedQuality <= 100 ? reducedQuality : 0;
    try {
        comment_.assign(comment);
    } catch (const std::exception&) {
        reducedQuality_ = 0;
    }
    {
        std::lock_guard<std::mutex> hold(pipe_->lock);
        pipe_->published = 0;
        pipe_->ended = false;
        pipe_->readDone = false;
        pipe_->pixelsDone = !fromPixels;
        pipe_->readWanted = true;
    }
    pipe_->orders.notify_all();
    pending_ = true;
    char why[JMSG_LENGTH_MAX] = {};
    const bool encoded = EncodeInto(*pipe_, dib, width, height, quality, why);
    std::size_t size = 0;
    {
        std::lock_guard<std::mutex> hold(pipe_->lock);
        size = pipe_->published;
    }
    pipe_->Publish(size, true);
    // The reader may be reading the caller's pixels, which are the caller's
    // again once this returns; the reduced file it goes on to make is its own.
    if (fromPixels) {
        std::unique_lock<std::mutex> hold(pipe_->lock);
        pipe_->orders.wait(hold, [&] { return pipe_->pixelsDone || pipe_->readDone; });
    }
    if (!encoded) {
        Drop();
        return Failed(JpegStep::Encode, why);
    }
    try {
        // Room for the comment segment up front, as EncodeJpeg leaves it.
        const std::size_t room = comment.empty() ? 0 : comment.size() + 4;
        ReserveEncoded(jpeg, size + room, need + room);
        jpeg.assign(pipe_->bytes, pipe_->bytes + size);
        if (!comment.empty()) InsertJpegComment(jpeg, comment);
    } catch (const std::exception& e) {
        Drop();
        return Failed(JpegStep::Encode, e.what());
    }
    return {};
}

JpegResult JpegReadBack::Take(PixelArray& dib) {
    if (!pending_) return Failed(JpegStep::Decode, "No picture is being read back");
    waitForReader();
    pending_ = false;
    if (!read_) return read_;
    using std::swap;
    swap(dib, picture_);
    return {};
}

}  // namespace korva::imaging
