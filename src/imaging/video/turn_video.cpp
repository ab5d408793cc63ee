/*
 * Encodes the pictures of one turn as H.264 and writes them to an MP4 file as often as asked,
 * without encoding any picture twice. Open sets up the encoder and the file, Add converts and
 * encodes one picture at a time, and Finish writes the file; the calls must come in that order.
 * Between them the encoded packets wait in memory in State, so the file gets its content only in
 * Finish. ReadVideoFacts stands apart: it reads a video file back, counts its packets and samples
 * one pixel of the first decoded frame.
 */
#include "imaging/video/turn_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace korva::imaging::video {

namespace {

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Fits the picture into 1920×1080, or 1080×1920 when it is taller than wide, without enlarging it.
// Sides are rounded down to even numbers because 4:2:0 chroma covers two pixels each way:
// 4000×3000 scales by 0.36 to 1440×1080, and 1001×701 becomes 1000×700.
void TurnVideoSize(int width, int height, int& videoWidth, int& videoHeight) {
    const double mostW = width >= height ? 1920 : 1080, mostH = width >= height ? 1080 : 1920;
    const double k = std::min({1.0, mostW / width, mostH / height});
    videoWidth = std::max(2, static_cast<int>(std::floor(width * k)) / 2 * 2);
    videoHeight = std::max(2, static_cast<int>(std::floor(height * k)) / 2 * 2);
}

// Owns every libav object of one video. The pointers start as null and the free calls accept null,
// so a State that Open gave up on halfway is released correctly too.
struct TurnVideo::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* rgb =
        nullptr;  // the picture in libav's padded buffers, which swscale reads past a line's end
    AVPacket* packet = nullptr;
    std::vector<AVPacket*> turn;  // the encoded turn, in decoding order
    // Pictures sent so far: the timestamp of the next one and, in Finish, the length of a turn in
    // ticks.
    std::int64_t frames = 0;
    ~State() {
        for (AVPacket* p : turn) av_packet_free(&p);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&rgb);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        if (format) {
            // avformat_free_context does not close the file, so this comes first. After a complete
            // Finish the pointer is null already.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    // Takes every packet the encoder has ready.
    bool drain(std::string& error) {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // Both mean success: EAGAIN says the encoder wants another picture first, EOF that it
            // is flushed and empty.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) {
                error = "cannot encode the video: " + averror(got);
                return false;
            }
            // One tick is one frame, so a packet without a duration gets that of one frame.
            if (packet->duration == 0) packet->duration = 1;
            turn.push_back(av_packet_clone(packet));
            av_packet_unref(packet);
        }
    }
};

TurnVideo::TurnVideo() = default;
TurnVideo::~TurnVideo() = default;

bool TurnVideo::Open(const std::filesystem::path& file, int width, int height, int fps,
                     std::string& error) {
    // The libraries' own notes (the encoder's statistics) stay off the
    // program's output; what fails is told through `error`.
    av_log_set_level(AV_LOG_ERROR);
    // Everything is built in a local State that moves to state_ only at the very end, so a failed
    // Open leaves the object as it was.
    auto s = std::make_unique<State>();
    auto fail = [&](const std::string& why) {
        error = "cannot make the video " + file.filename().string() + ": " + why;
        return false;
    };
    if (avformat_alloc_output_context2(&s->format, nullptr, "mp4", file.c_str()) < 0 || !s->format)
        return fail("no MP4 writer in libavformat");
    // libx264 is preferred because the options below are its own; another H.264 encoder runs with
    // its defaults.
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) return fail("no H.264 encoder in libavcodec");
    s->stream = avformat_new_stream(s->format, nullptr);
    s->codec = avcodec_alloc_context3(h264);
    s->frame = av_frame_alloc();
    s->rgb = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->stream || !s->codec || !s->frame || !s->rgb || !s->packet) return fail("out of memory");
    AVCodecContext* c = s->codec;
    c->width = width;
    c->height = height;
    // One tick per frame, so timestamps are simply picture numbers.
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = std::max(1, 2 * fps);  // a key frame every two seconds, for seeking
    // These tags tell a player how to turn the video back into RGB. They must agree with the
    // scaler's settings further down, or the colours shift.
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    // MP4 keeps the encoder's parameter sets in the file header, not in the stream. The flag has
    // to be set before the encoder opens.
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (std::string(h264->name) == "libx264") {
        av_opt_set(c->priv_data, "preset", "medium", 0);
        av_opt_set(c->priv_data, "crf", "20", 0);
        av_opt_set(c->priv_data, "profile", "high", 0);
    }
    if (const int r = avcodec_open2(c, h264, nullptr); r < 0)
        return fail(std::string("the encoder ") + h264->name + " does not start: " + averror(r));
    // Comes after avcodec_open2, which is what fills in the parameter sets copied here.
    if (avcodec_parameters_from_context(s->stream->codecpar, c) < 0) return fail("out of memory");
    s->stream->time_base = c->time_base;
    s->stream->avg_frame_rate = c->framerate;
    s->frame->format = c->pix_fmt;
    s->frame->width = width;
    s->frame->height = height;
    s->rgb->format = AV_PIX_FMT_RGB24;
    s->rgb->width = width;
    s->rgb->height = height;
    if (av_frame_get_buffer(s->frame, 0) < 0 || av_frame_get_buffer(s->rgb, 0) < 0)
        return fail("out of memory");
    // sRGB pixels in full range to BT.709 in the video range.
    s->scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                               SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                               nullptr, nullptr);
    if (!s->scaler) return fail("no RGB to YUV conversion");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 marks the RGB side as full range, the 0 the YUV side as video range (luma 16 to 235);
    // the last three arguments leave brightness, contrast and saturation unchanged. Without this
    // call swscale would use its BT.601 default, against the tags above.
    sws_setColorspaceDetails(s->scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    // Opened last, so an encoder that does not start leaves an existing file of that name
    // untouched.
    if (const int r = avio_open(&s->format->pb, file.c_str(), AVIO_FLAG_WRITE); r < 0)
        return fail(averror(r));
    state_ = std::move(s);
    return true;
}

// Expects the size given to Open and rows of width × 3 bytes without padding.
bool TurnVideo::Add(const RgbImage& image, std::string& error) {
    if (!state_) {
        error = "the video is not open";
        return false;
    }
    State& s = *state_;
    if (image.width != s.codec->width || image.height != s.codec->height) {
        error = "a video frame of another size";
        return false;
    }
    // The encoder may still hold earlier pictures by reference; this gives the frame a fresh
    // buffer in that case, so that writing the next picture does not alter one that is waiting.
    if (av_frame_make_writable(s.frame) < 0) {
        error = "out of memory for the video";
        return false;
    }
    // Copied line by line because libav's lines may be padded beyond width × 3 bytes.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(s.rgb->data[0] + static_cast<std::ptrdiff_t>(y) * s.rgb->linesize[0],
                    image.pixels.data() + static_cast<std::size_t>(y) * image.width * 3,
                    static_cast<std::size_t>(image.width) * 3);
    sws_scale(s.scaler, s.rgb->data, s.rgb->linesize, 0, image.height, s.frame->data,
              s.frame->linesize);
    s.frame->pts = s.frames++;
    if (const int r = avcodec_send_frame(s.codec, s.frame); r < 0) {
        error = "cannot encode the video: " + averror(r);
        return false;
    }
    // Emptied after every picture, so the encoder has room for the next. The first calls may yield
    // no packet, as the encoder looks ahead before it decides.
    return s.drain(error);
}

bool TurnVideo::Finish(int loops, std::string& error) {
    if (!state_) {
        error = "the video is not open";
        return false;
    }
    State& s = *state_;
    // A null frame tells the encoder that no more pictures follow, and the drain below then
    // collects those it held back. EOF only means that it was told before.
    if (const int r = avcodec_send_frame(s.codec, nullptr); r < 0 && r != AVERROR_EOF) {
        error = "cannot encode the video: " + averror(r);
        return false;
    }
    if (!s.drain(error)) return false;
    AVDictionary* options = nullptr;
    // Moves the index to the front of the file, so that a browser can start playing before it has
    // everything.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    if (header < 0) {
        error = "cannot write the video: " + averror(header);
        return false;
    }
    for (int loop = 0; loop < loops; ++loop)
        for (const AVPacket* p : s.turn) {
            // av_interleaved_write_frame takes over the reference it is given, and the timestamps
            // are changed in place, so the stored packet stays intact for the next loop.
            AVPacket* out = av_packet_clone(p);
            // With 36 frames the third loop (loop = 2) adds 72 ticks. Both timestamps move by the
            // same amount, which keeps their distance, and decoding times go on rising from one
            // loop to the next.
            const std::int64_t shift = loop * s.frames;
            if (out->pts != AV_NOPTS_VALUE) out->pts += shift;
            if (out->dts != AV_NOPTS_VALUE) out->dts += shift;
            // Writing the header may have changed the stream's time base: at 25 frames a second
            // and a base of 1/12800, tick 3 becomes 1536.
            av_packet_rescale_ts(out, s.codec->time_base, s.stream->time_base);
            out->stream_index = s.stream->index;
            const int r = av_interleaved_write_frame(s.format, out);
            av_packet_free(&out);
            if (r < 0) {
                error = "cannot write the video: " + averror(r);
                return false;
            }
        }
    if (const int r = av_write_trailer(s.format); r < 0) {
        error = "cannot write the video: " + averror(r);
        return false;
    }
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (const int r = avio_closep(&s.format->pb); r < 0) {
        error = "cannot write the video: " + averror(r);
        return false;
    }
    return true;
}

// Reads the whole file, since the frame count is the number of packets in the video stream.
// `error` may be null.
std::optional<VideoFacts> ReadVideoFacts(const std::filesystem::path& file, std::string* error) {
    AVFormatContext* format = nullptr;
    // Also serves the last check, after the input is closed: avformat_close_input sets the pointer
    // to null, so it is not closed twice.
    auto fail = [&](const std::string& why) -> std::optional<VideoFacts> {
        if (error) *error = file.string() + ": " + why;
        if (format) avformat_close_input(&format);
        return std::nullopt;
    };
    if (const int r = avformat_open_input(&format, file.c_str(), nullptr, nullptr); r < 0)
        return fail(averror(r));
    if (avformat_find_stream_info(format, nullptr) < 0) return fail("no streams");
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return fail("no video stream");
    const AVStream* stream = format->streams[index];
    VideoFacts facts;
    facts.format = format->iformat->name;
    facts.codec = avcodec_get_name(stream->codecpar->codec_id);
    facts.width = stream->codecpar->width;
    facts.height = stream->codecpar->height;
    facts.fps = av_q2d(stream->avg_frame_rate);
    // libav counts the duration in microseconds; an unknown one is negative and gives 0.
    facts.seconds = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    // The first frame, decoded, for its colours.
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* dec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    if (dec && avcodec_parameters_to_context(dec, stream->codecpar) >= 0 &&
        avcodec_open2(dec, decoder, nullptr) >= 0) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) {
                ++facts.frames;
                // The decoder may need several packets before it returns a picture, so a failed
                // receive just moves on to the next packet. Once one picture is out, the rest are
                // only counted.
                if (!decoded && avcodec_send_packet(dec, packet) >= 0 &&
                    avcodec_receive_frame(dec, frame) >= 0)
                    decoded = true;
            }
            av_packet_unref(packet);
        }
        // In a very short video the decoder may still hold its first picture at the end of the
        // file; the null packet makes it hand that over.
        if (!decoded && avcodec_send_packet(dec, nullptr) >= 0 &&
            avcodec_receive_frame(dec, frame) >= 0)
            decoded = true;
    }
    if (decoded) {
        SwsContext* toRgb = sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        AVFrame* rgb = av_frame_alloc();
        if (toRgb && rgb) {
            rgb->format = AV_PIX_FMT_RGB24;
            rgb->width = frame->width;
            rgb->height = frame->height;
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            // The reverse of the conversion in Open: video range in, full range out. BT.709 is
            // assumed whatever the file's own tags say.
            sws_setColorspaceDetails(toRgb, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
            if (av_frame_get_buffer(rgb, 0) >= 0) {
                sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, rgb->data,
                          rgb->linesize);
                // The middle pixel, three bytes each: in a 1920×1080 frame, row 540 and byte 2880
                // of that row.
                const std::uint8_t* p =
                    rgb->data[0] +
                    static_cast<std::ptrdiff_t>(frame->height / 2) * rgb->linesize[0] +
                    (frame->width / 2) * 3;
                facts.firstCentre = {p[0], p[1], p[2]};
            }
        }
        av_frame_free(&rgb);
        sws_freeContext(toRgb);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    avformat_close_input(&format);
    if (!decoded) return fail("its first frame does not decode");
    return facts;
}

}  // namespace korva::imaging::video
