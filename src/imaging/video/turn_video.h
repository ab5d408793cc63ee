#pragma once

// The turn as a video, for shops and marketplaces that take one: an MP4 of
// H.264 (libx264 where libavcodec has it, High profile, 4:2:0, BT.709 colour,
// the index at the front so that a browser plays it while it loads). The one
// place that includes libavcodec, libavformat and libswscale.
//
// The frames are encoded once, as they come; a video of several loops plays
// the same encoded turn again with later times (the turn's first frame is a
// key frame, so each loop starts clean), which costs no more encoding and
// keeps no pictures. Nothing but the file's header and index is written until
// Finish; a video given up before is no more than a file to remove.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "imaging/resample.h"

namespace korva::imaging::video {

// The size a frame of `width` × `height` takes in the video: within 1920 ×
// 1080 (1080 × 1920 for a portrait frame), which every phone plays, never
// larger than the frame, both sides even as 4:2:0 needs.
void TurnVideoSize(int width, int height, int& videoWidth, int& videoHeight);

class TurnVideo {
  public:
    TurnVideo();
    ~TurnVideo();
    TurnVideo(const TurnVideo&) = delete;
    TurnVideo& operator=(const TurnVideo&) = delete;

    // Starts `file` for frames of `width` × `height` (even), `fps` frames a second.
    bool Open(const std::filesystem::path& file, int width, int height, int fps,
              std::string& error);
    // The next frame of the turn, of the size given to Open.
    bool Add(const RgbImage& frame, std::string& error);
    // Writes the turn `loops` times and closes the file.
    bool Finish(int loops, std::string& error);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a video file holds, read back through libavformat (and its first
// frame decoded): for the tests, and for a look at a file without ffprobe.
struct VideoFacts {
    std::string format;  // the container: "mov,mp4,m4a,3gp,3g2,mj2" for MP4
    std::string codec;   // "h264"
    int width = 0, height = 0;
    int frames = 0;  // packets of the video stream
    double fps = 0;
    double seconds = 0;
    std::array<int, 3> firstCentre{};  // R, G, B at the middle of the first frame
};
std::optional<VideoFacts> ReadVideoFacts(const std::filesystem::path& file, std::string* error);

}  // namespace korva::imaging::video
