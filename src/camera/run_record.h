#pragma once

// The record of one capture run, kept beside its pictures as
// "<base name>.run.json": what the run was shot with, every frame's table
// move and the controller's answers, every file stored for it (size, SHA-256,
// decoded size), the frame check's figures and flags, and how the run ended.
// The record is replaced whole after every frame (WriteRecord goes through
// WriteFileAtomically), so a crash at any moment leaves the record of every
// finished frame. This file holds the model, its JSON and the file checks; it
// knows no window.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva::camera::rec {

// How a run ended; a record whose run is still going (or was killed) has "".
inline constexpr const char* kComplete = "complete";
inline constexpr const char* kStoppedByOperator = "stopped by the operator";
// The body was given up (its session ended).
inline constexpr const char* kCameraLost = "camera lost";
// A release brought no picture while the body stayed connected (none within
// the bound, a full card, a refusal).
inline constexpr const char* kNoPicture = "no picture";
// The controller's port went away, or it did not answer at all.
inline constexpr const char* kControllerLost = "controller lost";
// Something other than the reply came from a controller still on its port.
inline constexpr const char* kGarbledReply = "garbled reply";
inline constexpr const char* kProgramClosed = "program closed";

// A table of names and texts, kept in the order it was made.
using Fields = std::vector<std::pair<std::string, std::string>>;

// One command sent to the controller and the reply it got.
struct Exchange {
    std::string command;
    std::string reply;       // "" while unanswered
    std::string sentAt;      // UTC, ISO 8601 with milliseconds
    std::string answeredAt;  // "" while unanswered
    bool operator==(const Exchange&) const = default;
};

struct StoredFile {
    std::string name;  // file name in the record's folder
    std::int64_t size = 0;
    std::string sha256;  // lower-case hex
    int width = -1;      // decoded size; -1 when the file is no picture Qt reads
    int height = -1;
    bool operator==(const StoredFile&) const = default;
};

struct FrameCheck {
    bool measured = false;   // false when no picture was in memory
    double difference = -1;  // mean absolute difference from the previous frame, 0..255; -1 none
    double luminance = 0;    // mean luminance, 0..255
    double clipped = 0;      // share of clipped pixels, 0..1
    std::vector<std::string> flags;
    bool operator==(const FrameCheck&) const = default;
};

// An exposure of a frame that was not kept, and why: one the frame check
// flagged, taken again at the same position under the same name, or a release
// the body answered "busy", which brought no picture and was asked again.
struct FrameTry {
    std::string why;  // "table did not turn", "exposure jump", "camera busy: ..."
    std::vector<Exchange> exchanges;
    std::vector<StoredFile> files;  // as they were before the next try replaced them
    Fields times;
    FrameCheck check;
    bool operator==(const FrameTry&) const = default;
};

struct Frame {
    int index = 0;     // exposure of the run, from 1
    int row = 0;       // row of a turn shot in rows, from 1; 0 for a run without rows
    int position = 0;  // table position (within the row), from 1
    int bracket = 0;   // exposure within the position's bracket, 0 without bracketing
    double angleDeg = 0;
    long long angleSteps = 0;  // controller steps from the run's start
    // The move that brought the table here and the commands of this frame, with replies.
    std::vector<Exchange> exchanges;
    std::vector<StoredFile> files;
    // "move", "settle", "release", "announcement", "download", "finishing": when each happened.
    Fields times;
    FrameCheck check;
    // Earlier exposures of this frame, in the order they were made.
    std::vector<FrameTry> tries;
    bool operator==(const Frame&) const = default;
};

// One row of a turn shot in rows: its positions, note, what came before it
// ("nothing", "prompt", "tilt" with its text) and its move.
struct RecordRow {
    int shots = 0;  // positions of the row
    std::string note;
    std::string before;
    std::string text;
    long long stepsPerMove = 0;
    bool operator==(const RecordRow&) const = default;
};

struct RunRecord {
    std::string version;  // of the program
    std::string runner;   // "normal" or "wire release"
    std::string session;  // the program run that wrote it; another one found the controller anew
    std::string started;
    std::string ended;       // "" while the run goes on
    std::string howItEnded;  // one of the k... texts above, "" while the run goes on
    std::string baseName;
    std::string firstNumber;  // file number part of the first picture ("0001")
    int shots = 0;            // frames the run makes (positions × bracket)
    int positions = 0;
    double degrees = 0;          // the angle the run covers
    long long stepsPerMove = 0;  // controller steps per position (signed)
    long long stepsPerTurn = 0;  // the table's steps for a full turn
    Fields settings;             // the operator's settings the run was shot with
    Fields camera;               // the body and the exposure values it reported
    long long movesSent = 0;     // table position bookkeeping, from the run's start
    long long movesAcknowledged = 0;
    // A turn shot in rows: its rows, in order (none for a run without rows).
    // `shots` and `positions` are then those of all rows, each frame names its
    // row, and the move counts are from the start of row `tableRow`, to which
    // the table was turned back before it.
    std::vector<RecordRow> rows;
    int tableRow = 0;
    std::vector<Frame> frames;
};

// Where frame `index` (from 1) of a run lies: its row (0 without rows), its
// position within the row and its bracket exposure; nothing when the run has
// no such frame.
struct FrameSlot {
    int row = 0;
    int position = 0;
    int bracket = 0;
};
std::optional<FrameSlot> SlotOf(const RunRecord& record, int index);
// The frame of a run at `slot` (from 1), the inverse of SlotOf.
int IndexOf(const RunRecord& record, const FrameSlot& slot);

// The record's file for pictures named `baseName`... in `folder`.
std::filesystem::path RecordPath(const std::filesystem::path& folder, const std::string& baseName);

// The record as JSON text (indented).
std::string RecordJson(const RunRecord& record);
// The record of a JSON text; nothing, with a reason in `error`, when the text
// is not JSON or lacks what every record holds, or when a number of it is not
// a whole number an integer holds (a hand-edited 1e30): `unfit` is then set,
// as the text is a record, but of no run of this program.
std::optional<RunRecord> ParseRecord(std::string_view json, std::string* error,
                                     bool* unfit = nullptr);

// Replaces the record file atomically. False with a reason when it could not be written.
bool WriteRecord(const std::filesystem::path& path, const RunRecord& record, std::string* error);
// Writes a record that grows a frame at a time, as a run's record does: each
// frame's JSON text is made once and kept, and only the run's own lines are
// made anew for every write. The text is byte for byte RecordJson's. A kept
// frame that differs from the record's frame at its place is made again.
class RecordWriter {
  public:
    // The record's JSON text as pieces to be written one after the other;
    // they point into this writer and `record` and last until the next call.
    const std::vector<std::string_view>& Pieces(const RunRecord& record);
    // Replaces the record file atomically, as WriteRecord does.
    bool Write(const std::filesystem::path& path, const RunRecord& record, std::string* error);

  private:
    struct Kept {
        Frame frame;
        std::string text;
    };
    std::vector<Kept> frames_;
    std::string head_;
    std::vector<std::string_view> pieces_;
};

// Reads and parses a record file; nothing with a reason on failure (`unfit`
// as ParseRecord sets it).
std::optional<RunRecord> ReadRecord(const std::filesystem::path& path, std::string* error,
                                    bool* unfit = nullptr);

// Size, SHA-256 and decoded size of a stored file; nothing with a reason when
// it cannot be read.
std::optional<StoredFile> DescribeFile(const std::filesystem::path& path, std::string* error);

// The first frame (index into frames) whose files are missing from `folder`
// or differ in size or hash from the record; frames.size() when all agree.
// `why` names the file and what differs.
std::size_t FirstChangedFrame(const RunRecord& record, const std::filesystem::path& folder,
                              std::string* why);

// The record's setting `name` ("move command"); nothing when it holds none.
std::optional<std::string> Setting(const RunRecord& record, std::string_view name);

// The first value of the record that no run of this program writes, named
// with its value and why ("first_number \"-5\" is not a file number"); empty
// when every value fits. A record that does not fit is of another run (or was
// edited by hand): it is never resumed. The checks: the runner, shots and
// positions, the angle, the table's steps (a move a move command can hold, at
// most a turn, the one the record's move command says), the move counts, the
// first file number with room for every frame, and every frame in order with
// the files a run of that first number names (base name, number, the bracket
// exposure, ".jpg" or ".cr2").
std::string RecordMisfit(const RunRecord& record);

// The record as a text table for a terminal: the run's lines, then one line
// per frame (index, position, angle, files, frame check, flags).
std::string RecordTable(const RunRecord& record);

// Now, UTC, as the record writes times.
std::string NowText();

}  // namespace korva::camera::rec
