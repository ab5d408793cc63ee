/*
 * Turns a run record into indented JSON and back, checks that its values agree with each other and
 * with the stored pictures, and prints it as a text table. RecordJson and RecordWriter build on
 * the same headJson and frameJson, so both give the same text; the writer keeps finished frames
 * between calls. ParseRecord checks only shape and whole numbers, RecordMisfit then weighs the
 * values against each other, and SlotOf and IndexOf convert between a frame's index and its place
 * in the run. FirstChangedFrame compares the files on disk with their recorded size and hash.
 */
#include "camera/run_record.h"

#include <openssl/evp.h>
#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "camera/file_names.h"
#include "camera/picture_names.h"
#include "core/atomic_file.h"
#include "core/vb.h"

namespace korva::camera::rec {

namespace fs = std::filesystem;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
// An absent key or a value that is no string gives an empty text, so the optional lines of a
// record need no test of their own.
std::string s(const QJsonValue& v) {
    return v.toString().toStdString();
}

// A QJsonObject holds a key once and keeps its keys sorted: of two fields with the same name the
// later value survives, and the order of the list is not kept in the file.
QJsonObject fieldsJson(const Fields& fields) {
    QJsonObject o;
    for (const auto& [name, value] : fields) o.insert(q(name), q(value));
    return o;
}

// A number of the record as its text would show it ("1e+30", "\"abc\"").
std::string valueText(const QJsonValue& v) {
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toStdString();
    if (v.isString()) return "\"" + v.toString().toStdString() + "\"";
    if (v.isBool()) return v.toBool() ? "true" : "false";
    if (v.isNull()) return "null";
    return v.isArray() ? "[...]" : "{...}";
}

// A whole number of the record, 0 when it is absent. JSON holds every number
// as a double: one that is not whole, or lies beyond what a double holds
// exactly (a hand-edited 1e30), would overflow the integer it is read into,
// so it is refused with its name and value instead.
bool whole(const QJsonValue& v, const std::string& name, long long* out, std::string* error) {
    constexpr double kLargest = 9007199254740992.0;  // 2^53
    *out = 0;
    // Only an absent key counts as 0. A null is present but no double, so it falls through to the
    // refusal below.
    if (v.isUndefined()) return true;
    const double d = v.toDouble();
    // The cast below is well defined only because of these tests: 533 passes, 533.5 differs from
    // its truncation, and 1e30 is whole but beyond the limit.
    if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > kLargest) {
        *error = name + " " + valueText(v) + " is not a whole number";
        return false;
    }
    *out = static_cast<long long>(d);
    return true;
}

Fields fieldsOf(const QJsonObject& o) {
    Fields f;
    for (auto it = o.begin(); it != o.end(); ++it)
        f.emplace_back(it.key().toStdString(), it.value().toString().toStdString());
    return f;
}

QJsonArray exchangesJson(const std::vector<Exchange>& list) {
    QJsonArray exchanges;
    for (const Exchange& e : list)
        exchanges.append(QJsonObject{{"command", q(e.command)},
                                     {"reply", q(e.reply)},
                                     {"sent_at", q(e.sentAt)},
                                     {"answered_at", q(e.answeredAt)}});
    return exchanges;
}

// Sizes go out as doubles, exact up to 2^53 bytes, the same bound whole() sets when filesOf reads
// them back.
QJsonArray filesJson(const std::vector<StoredFile>& list) {
    QJsonArray files;
    for (const StoredFile& file : list)
        files.append(QJsonObject{{"name", q(file.name)},
                                 {"size", static_cast<double>(file.size)},
                                 {"sha256", q(file.sha256)},
                                 {"width", file.width},
                                 {"height", file.height}});
    return files;
}

QJsonObject checkJson(const FrameCheck& c) {
    QJsonArray flags;
    for (const std::string& flag : c.flags) flags.append(q(flag));
    return QJsonObject{{"measured", c.measured},
                       {"difference", c.difference},
                       {"luminance", c.luminance},
                       {"clipped", c.clipped},
                       {"flags", flags}};
}

QJsonObject frameJson(const Frame& f) {
    QJsonObject o{{"index", f.index},
                  {"position", f.position},
                  {"bracket", f.bracket},
                  {"angle_degrees", f.angleDeg},
                  {"angle_steps", static_cast<double>(f.angleSteps)},
                  {"controller", exchangesJson(f.exchanges)},
                  {"files", filesJson(f.files)},
                  {"times", fieldsJson(f.times)},
                  {"check", checkJson(f.check)}};
    // A run without rows or taken-again exposures is written as it always was.
    if (f.row > 0) o.insert("row", f.row);
    // frameOf reads a missing "row" as 0 and missing "tries" as an empty list, so leaving the keys
    // out loses nothing.
    if (!f.tries.empty()) {
        QJsonArray tries;
        for (const FrameTry& t : f.tries)
            tries.append(QJsonObject{{"why", q(t.why)},
                                     {"controller", exchangesJson(t.exchanges)},
                                     {"files", filesJson(t.files)},
                                     {"times", fieldsJson(t.times)},
                                     {"check", checkJson(t.check)}});
        o.insert("tries", tries);
    }
    return o;
}

std::vector<Exchange> exchangesOf(const QJsonValue& v) {
    std::vector<Exchange> out;
    for (const QJsonValue& e : v.toArray()) {
        const QJsonObject x = e.toObject();
        out.push_back({s(x.value("command")), s(x.value("reply")), s(x.value("sent_at")),
                       s(x.value("answered_at"))});
    }
    return out;
}

// The files of a frame or a try; false with the reason when one lacks its
// name, size or hash (`unfit` when its size is no whole number).
bool filesOf(const QJsonValue& v, const std::string& frame, std::vector<StoredFile>& out,
             std::string* error, bool* unfit) {
    for (const QJsonValue& e : v.toArray()) {
        const QJsonObject x = e.toObject();
        // Presence and kind are tested before whole(), since whole() would let an absent size
        // through as 0. This refusal leaves `unfit` alone; only a size that is a number but not a
        // usable whole one sets it.
        if (!x.value("name").isString() || !x.value("size").isDouble() ||
            !x.value("sha256").isString()) {
            *error = frame + ": a file without name, size or hash";
            return false;
        }
        long long size = 0;
        if (!whole(x.value("size"), frame + ": size", &size, error)) {
            *unfit = true;
            return false;
        }
        // Width and height are optional and become -1 when absent or not whole. If a later file
        // fails, `out` keeps those read so far, and frameOf discards them along with the frame.
        out.push_back({s(x.value("name")), static_cast<std::int64_t>(size), s(x.value("sha256")),
                       x.value("width").toInt(-1), x.value("height").toInt(-1)});
    }
    return true;
}

FrameCheck checkOf(const QJsonValue& v) {
    const QJsonObject c = v.toObject();
    FrameCheck check;
    check.measured = c.value("measured").toBool();
    check.difference = c.value("difference").toDouble(-1);
    check.luminance = c.value("luminance").toDouble();
    check.clipped = c.value("clipped").toDouble();
    for (const QJsonValue& flag : c.value("flags").toArray()) check.flags.push_back(s(flag));
    return check;
}

std::optional<Frame> frameOf(const QJsonValue& v, std::string* error, bool* unfit) {
    const QJsonObject o = v.toObject();
    if (!v.isObject() || !o.value("index").isDouble() || !o.value("files").isArray()) {
        *error = "a frame without its index or files";
        return std::nullopt;
    }
    Frame f;
    // toInt gives 0 for a number that is not whole or does not fit, so an index of 2.5 is read as
    // 0 without an error. framesMisfit refuses it later, as it expects 1, 2, 3 in order.
    f.index = o.value("index").toInt();
    f.position = o.value("position").toInt();
    f.bracket = o.value("bracket").toInt();
    f.angleDeg = o.value("angle_degrees").toDouble();
    const std::string frame = "frame " + std::to_string(f.index);
    if (!whole(o.value("angle_steps"), frame + ": angle_steps", &f.angleSteps, error)) {
        *unfit = true;
        return std::nullopt;
    }
    f.exchanges = exchangesOf(o.value("controller"));
    if (!filesOf(o.value("files"), frame, f.files, error, unfit)) return std::nullopt;
    f.times = fieldsOf(o.value("times").toObject());
    f.check = checkOf(o.value("check"));
    f.row = o.value("row").toInt();
    for (const QJsonValue& e : o.value("tries").toArray()) {
        const QJsonObject x = e.toObject();
        FrameTry t;
        t.why = s(x.value("why"));
        t.exchanges = exchangesOf(x.value("controller"));
        // A bad file in an earlier try refuses the whole frame, just as one in the frame's own
        // list does.
        if (!filesOf(x.value("files"), frame + ", an earlier try", t.files, error, unfit))
            return std::nullopt;
        t.times = fieldsOf(x.value("times").toObject());
        t.check = checkOf(x.value("check"));
        f.tries.push_back(std::move(t));
    }
    return f;
}

}  // namespace

fs::path RecordPath(const fs::path& folder, const std::string& baseName) {
    return folder / (baseName + ".run.json");
}

std::string NowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

namespace {

// The record without its frames: the run's lines and an empty frame list.
QJsonObject headJson(const RunRecord& r, const QJsonArray& frames) {
    QJsonObject table{{"moves_sent", static_cast<double>(r.movesSent)},
                      {"moves_acknowledged", static_cast<double>(r.movesAcknowledged)},
                      {"steps_per_move", static_cast<double>(r.stepsPerMove)},
                      {"steps_per_turn", static_cast<double>(r.stepsPerTurn)}};
    // QJsonObject writes its keys sorted, so the order of these lines does not set the order in
    // the file. "frames" lands in the middle of the text, and RecordWriter has to search for it
    // there.
    QJsonObject head{{"record", "korva-imaging run"},
                     {"version", q(r.version)},
                     {"runner", q(r.runner)},
                     {"session", q(r.session)},
                     {"started", q(r.started)},
                     {"ended", q(r.ended)},
                     {"how_it_ended", q(r.howItEnded)},
                     {"base_name", q(r.baseName)},
                     {"first_number", q(r.firstNumber)},
                     {"shots", r.shots},
                     {"positions", r.positions},
                     {"degrees", r.degrees},
                     {"settings", fieldsJson(r.settings)},
                     {"camera", fieldsJson(r.camera)},
                     {"frames", frames}};
    // A run without rows is written as it always was.
    if (!r.rows.empty()) {
        QJsonArray rows;
        for (const RecordRow& row : r.rows)
            rows.append(QJsonObject{{"shots", row.shots},
                                    {"note", q(row.note)},
                                    {"before", q(row.before)},
                                    {"text", q(row.text)},
                                    {"steps_per_move", static_cast<double>(row.stepsPerMove)}});
        head.insert("rows", rows);
        table.insert("row", r.tableRow);
    }
    // Goes in last: insert stores a copy, so a row added to `table` after this would not reach the
    // head.
    head.insert("table", table);
    return head;
}

// An element of the record's frame list is written two levels deep.
constexpr std::string_view kFrameIndent = "        ";
// The frame list of a record without frames, as the indented writer puts it;
// a line break and the key's indent make it a line of the record's own, since
// a JSON string holds no raw line break.
constexpr std::string_view kEmptyFrames = "\n    \"frames\": [\n    ]";

// A frame's text as it stands in the record's frame list: the frame made as a
// document of its own, every line moved to the list's depth.
std::string frameText(const Frame& f) {
    // A document of its own starts at the margin, four spaces a level, while in the record a frame
    // sits two levels down. Eight more spaces on each line therefore give the layout RecordJson
    // has. Line breaks within texts are escaped in JSON, so each raw one ends a line of layout.
    const QByteArray doc = QJsonDocument(frameJson(f)).toJson(QJsonDocument::Indented);
    std::string out;
    out.reserve(static_cast<std::size_t>(doc.size()) + 64 * kFrameIndent.size());
    qsizetype from = 0;
    while (from < doc.size()) {
        qsizetype eol = doc.indexOf('\n', from);
        if (eol < 0) eol = doc.size();
        // The break is put before each line but the first, so the text ends without one and Pieces
        // can add a comma or the closing bracket. The line break that ends the document makes no
        // empty line, as `from` then equals the size.
        if (!out.empty()) out += '\n';
        out += kFrameIndent;
        out.append(doc.constData() + from, static_cast<std::size_t>(eol - from));
        from = eol + 1;
    }
    return out;
}

}  // namespace

std::string RecordJson(const RunRecord& r) {
    QJsonArray frames;
    for (const Frame& f : r.frames) frames.append(frameJson(f));
    return QJsonDocument(headJson(r, frames)).toJson(QJsonDocument::Indented).toStdString();
}

// Gives the record's text as views to be written one after the other. They point into head_,
// frames_ and string literals, so they hold only until the next call or the end of the writer.
const std::vector<std::string_view>& RecordWriter::Pieces(const RunRecord& r) {
    // When the record has fewer frames than last time, the surplus texts must go, since the loop
    // further down writes all of frames_.
    if (frames_.size() > r.frames.size()) frames_.resize(r.frames.size());
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        if (i < frames_.size()) {
            // The kept copy of the frame decides whether its text still stands. An equal frame
            // costs a comparison and no new rendering; one that compares unequal is made again at
            // its old place.
            if (frames_[i].frame == r.frames[i]) continue;
            frames_[i] = {r.frames[i], frameText(r.frames[i])};
        } else {
            frames_.push_back({r.frames[i], frameText(r.frames[i])});
        }
    }
    // The head is made anew each time, because its counts and end time can change while the frames
    // stay the same. It is set before views into it are taken, as a later assignment would leave
    // them dangling.
    head_ = QJsonDocument(headJson(r, QJsonArray{})).toJson(QJsonDocument::Indented).toStdString();
    pieces_.clear();
    const std::size_t at = head_.find(kEmptyFrames);
    if (r.frames.empty()) {
        pieces_.push_back(head_);
        return pieces_;
    }
    if (at == std::string::npos) {
        // A writer that lays the list out otherwise: the whole text made at once.
        head_ = RecordJson(r);
        pieces_.push_back(head_);
        return pieces_;
    }
    const std::string_view head(head_);
    // Up to and with the list's "[", then the frames, then the list's close.
    const std::size_t open = at + kEmptyFrames.size() - std::string_view("\n    ]").size();
    // With a match at 500, the matched text has 22 characters and its close, the line break, four
    // spaces and "]", has 6, so `open` is 516, just past the "[". The first piece ends there and
    // the last one starts with the close.
    pieces_.push_back(head.substr(0, open));
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        // Two frames give six pieces: head, break, frame, comma and break, frame, rest. The comma
        // goes before each frame but the first, so none trails the last one, which JSON forbids.
        pieces_.push_back(i == 0 ? std::string_view("\n") : std::string_view(",\n"));
        pieces_.push_back(frames_[i].text);
    }
    pieces_.push_back(head.substr(open));
    return pieces_;
}

// Repeated writes through one writer render only the frames that changed since the last call,
// though the pieces still cover the whole record.
bool RecordWriter::Write(const fs::path& path, const RunRecord& record, std::string* error) {
    return core::WriteFileAtomically(path, Pieces(record), error);
}

// Both `error` and `unfit` may be null. `unfit` becomes true only when a number that must be whole
// is present but cannot be used as one; the other refusals leave it false, so a caller can tell
// the two apart.
std::optional<RunRecord> ParseRecord(std::string_view json, std::string* error, bool* unfit) {
    std::string scratch;
    if (!error) error = &scratch;
    bool scratchUnfit = false;
    if (!unfit) unfit = &scratchUnfit;
    *unfit = false;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parse);
    if (doc.isNull()) {
        *error = "not JSON: " + parse.errorString().toStdString() + " at byte " +
                 std::to_string(parse.offset);
        return std::nullopt;
    }
    // A document whose top level is an array gives an empty object here and is refused by the
    // "record" test.
    const QJsonObject o = doc.object();
    if (o.value("record").toString() != "korva-imaging run") {
        *error = "not a run record";
        return std::nullopt;
    }
    if (!o.value("base_name").isString() || !o.value("shots").isDouble() ||
        !o.value("frames").isArray() || !o.value("table").isObject()) {
        *error = "a run record without its base name, shots, table or frames";
        return std::nullopt;
    }
    RunRecord r;
    r.version = s(o.value("version"));
    r.runner = s(o.value("runner"));
    r.session = s(o.value("session"));
    r.started = s(o.value("started"));
    r.ended = s(o.value("ended"));
    r.howItEnded = s(o.value("how_it_ended"));
    r.baseName = s(o.value("base_name"));
    r.firstNumber = s(o.value("first_number"));
    // Numbers that are not whole or do not fit an int become 0 here without an error. RecordMisfit
    // then refuses 0 positions, or shots that do not match the positions.
    r.shots = o.value("shots").toInt();
    r.positions = o.value("positions").toInt();
    r.degrees = o.value("degrees").toDouble();
    const QJsonObject table = o.value("table").toObject();
    // An absent count passes as 0; it is RecordMisfit that refuses, for example, a steps_per_turn
    // of 0.
    if (!whole(table.value("moves_sent"), "moves_sent", &r.movesSent, error) ||
        !whole(table.value("moves_acknowledged"), "moves_acknowledged", &r.movesAcknowledged,
               error) ||
        !whole(table.value("steps_per_move"), "steps_per_move", &r.stepsPerMove, error) ||
        !whole(table.value("steps_per_turn"), "steps_per_turn", &r.stepsPerTurn, error)) {
        *unfit = true;
        return std::nullopt;
    }
    r.settings = fieldsOf(o.value("settings").toObject());
    r.camera = fieldsOf(o.value("camera").toObject());
    // An absent "rows" gives an empty list, which SlotOf and RecordMisfit take as a run without
    // rows.
    for (const QJsonValue& v : o.value("rows").toArray()) {
        const QJsonObject x = v.toObject();
        RecordRow row;
        row.shots = x.value("shots").toInt();
        row.note = s(x.value("note"));
        row.before = s(x.value("before"));
        row.text = s(x.value("text"));
        if (!whole(x.value("steps_per_move"), "rows: steps_per_move", &row.stepsPerMove, error)) {
            *unfit = true;
            return std::nullopt;
        }
        r.rows.push_back(std::move(row));
    }
    r.tableRow = table.value("row").toInt();
    for (const QJsonValue& v : o.value("frames").toArray()) {
        std::optional<Frame> f = frameOf(v, error, unfit);
        if (!f) return std::nullopt;
        r.frames.push_back(std::move(*f));
    }
    return r;
}

bool WriteRecord(const fs::path& path, const RunRecord& record, std::string* error) {
    return core::WriteFileAtomically(path, RecordJson(record), error);
}

std::optional<RunRecord> ReadRecord(const fs::path& path, std::string* error, bool* unfit) {
    // Cleared here too, because a file that cannot be read returns before ParseRecord would do it.
    if (unfit) *unfit = false;
    std::string bytes;
    std::string why;
    // A record of a long run with many files is well under this.
    if (!core::ReadWholeFile(path, &bytes, &why, std::size_t{64} << 20)) {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    }
    std::optional<RunRecord> r = ParseRecord(bytes, &why, unfit);
    if (!r && error) *error = path.string() + ": " + why;
    return r;
}

// Gives name, size, hash and, for a picture Qt recognises, its dimensions. A file that cannot be
// opened or read is a failure; one that is no picture is not, and keeps the default width and
// height of StoredFile.
std::optional<StoredFile> DescribeFile(const fs::path& path, std::string* error) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path.string() + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    // OpenSSL's SHA-256 uses the processor's SHA instructions where it has
    // them: several times Qt's own, and every frame of a run is hashed.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(),
                                                                       &EVP_MD_CTX_free);
    bool hashed = hash && EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) == 1;
    // One buffer of 1 MiB for each thread, kept between calls, so hashing many files does not
    // allocate each time and threads do not write into each other's data.
    thread_local std::vector<char> chunk(std::size_t{1} << 20);
    // read gives 0 at the end of the file and -1 on an error: 0 ends the loop with `hashed` still
    // true, -1 clears it. An empty file never enters the body and gets the hash of no bytes.
    for (qint64 n = 0; hashed && (n = file.read(chunk.data(), qint64(chunk.size()))) != 0;)
        hashed = n > 0 && EVP_DigestUpdate(hash.get(), chunk.data(), std::size_t(n)) == 1;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!hashed || EVP_DigestFinal_ex(hash.get(), digest, &length) != 1) {
        if (error) *error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    StoredFile f;
    f.name = path.filename().string();
    f.size = file.size();
    // SHA-256 gives 32 bytes, hence 64 lower-case hex digits. FirstChangedFrame compares them as
    // text, so a recorded hash in capitals would count as changed.
    f.sha256 = QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length))
                   .toHex()
                   .toStdString();
    // The header gives the decoded size without decoding the picture.
    QImageReader reader(QString::fromStdString(path.string()));
    const QSize size = reader.size();
    if (size.isValid()) {
        f.width = size.width();
        f.height = size.height();
    }
    return f;
}

// Returns the position in the list, counted from 0, of the first frame whose files do not match,
// or the number of frames when all do. Files of earlier tries are not looked at, nor are extra
// files in the folder.
std::size_t FirstChangedFrame(const RunRecord& record, const fs::path& folder, std::string* why) {
    for (std::size_t i = 0; i < record.frames.size(); ++i) {
        const Frame& frame = record.frames[i];
        if (frame.files.empty()) {
            if (why) *why = "frame " + std::to_string(frame.index) + " has no stored file";
            return i;
        }
        for (const StoredFile& want : frame.files) {
            std::string error;
            // This reads and hashes the file in full, even when its size already differs. Any
            // failure to read it counts as "missing", and the detail in `error` is dropped.
            const std::optional<StoredFile> have = DescribeFile(folder / want.name, &error);
            std::string differs;
            if (!have)
                differs = "missing";
            else if (have->size != want.size)
                differs = "changed size";
            else if (have->sha256 != want.sha256)
                differs = "changed contents";
            if (!differs.empty()) {
                if (why) *why = want.name + " " + differs;
                return i;
            }
        }
    }
    return record.frames.size();
}

std::optional<std::string> Setting(const RunRecord& record, std::string_view name) {
    for (const auto& [key, value] : record.settings)
        if (key == name) return value;
    return std::nullopt;
}

namespace {

// The largest file number a picture name carries.
constexpr long long kLargestFileNumber = 999999999;
// A move command's step count is a 16-bit number.
constexpr long long kLargestMove = 32767;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// "-533S" or "533S": a sign, digits and the move character.
bool isMoveCommand(const std::string& text) {
    // For "-533S" `digits` is 1 and `i` stops at 4, the last character, which must be the S. The
    // test `i > digits` refuses "S" and "-S", which have no digit.
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > digits && i + 1 == text.size() && text[i] == 'S';
}

// The exposures of a run or of one of its rows; bracketed runs take three a position.
int bracketOf(const RunRecord& r) {
    // 24 positions with 72 shots give 3, with 24 shots 1. The test on positions keeps an empty
    // record, 0 shots of 0 positions, from counting as bracketed.
    return r.positions > 0 && r.shots == 3 * r.positions ? 3 : 1;
}

// The frames in order, each with the files a run of first number `first`
// names: within a row of a turn shot in rows, numbered from `first` again.
std::string framesMisfit(const RunRecord& r, long long first, int bracket) {
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        const Frame& f = r.frames[i];
        const int at = static_cast<int>(i);
        const std::string which = "frame " + std::to_string(i + 1);
        // The list must start at 1 and have no gaps, but it may be shorter than the run.
        if (f.index != at + 1) return which + " has the index " + std::to_string(f.index);
        const std::optional<FrameSlot> slot = SlotOf(r, at + 1);
        if (!slot) return which + " is more than the run's " + std::to_string(r.shots) + " frames";
        if (f.row != slot->row)
            return which + " is of row " + std::to_string(f.row) + ", not the run's row " +
                   std::to_string(slot->row);
        if (f.position != slot->position || f.bracket != slot->bracket)
            return which + " has the position " + std::to_string(f.position) + " and bracket " +
                   std::to_string(f.bracket) + ", not the run's";
        // Counts exposures from 0 within the row. Bracketed, position 2 and bracket 1 give (2 - 1)
        // * 3 + 1 = 4, so a first number of 100 yields file number 104, with the bracket digit 1
        // put after it.
        const int exposure = (slot->position - 1) * bracket + slot->bracket;
        std::string number = PaddedNumber(static_cast<long>(first + exposure));
        if (bracket > 1) number += std::to_string(slot->bracket);
        const std::string base = slot->row > 0 ? RowPictureBase(r.baseName, slot->row) : r.baseName;
        // Either extension will do, and a frame without files passes. The files of earlier tries
        // are not checked here.
        for (const StoredFile& file : f.files) {
            if (file.name != base + number + ".jpg" && file.name != base + number + ".cr2")
                return which + "'s file " + quoted(file.name) + " is not " +
                       quoted(base + number + ".jpg") + " or its RAW file, as first_number " +
                       quoted(r.firstNumber) + " names it";
        }
    }
    return {};
}

// The rows of a turn shot in rows: counts that add up to the run's
// positions, moves a move command holds, leads the program writes.
std::string rowsMisfit(const RunRecord& r) {
    long long positions = 0;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const RecordRow& row = r.rows[i];
        const std::string which = "row " + std::to_string(i + 1);
        if (row.shots < 1 || row.shots > 999)
            return which + " has " + std::to_string(row.shots) +
                   " shots, not a shot count (1 to 999)";
        positions += row.shots;
        // Steps may be negative, as in "-533S", so the limits apply to the size of the move. The
        // negation cannot overflow for values from ParseRecord, which stay within 2^53.
        const long long move = row.stepsPerMove < 0 ? -row.stepsPerMove : row.stepsPerMove;
        if (move == 0 || move > kLargestMove || move > r.stepsPerTurn)
            return which + "'s steps_per_move " + std::to_string(row.stepsPerMove) +
                   " is not a move of the table's turn";
        if (row.before != "nothing" && row.before != "prompt" && row.before != "tilt")
            return which + "'s before " + quoted(row.before) + " is not nothing, prompt or tilt";
    }
    if (r.rows.size() > 99) return std::to_string(r.rows.size()) + " rows are more than a turn has";
    if (positions != r.positions)
        return "the rows' " + std::to_string(positions) + " shots are not the run's " +
               std::to_string(r.positions) + " positions";
    // front() needs at least one row, which the caller makes sure of. The run's own steps_per_move
    // is that of row 1, and RecordMisfit has already compared it with the move command.
    if (r.rows.front().stepsPerMove != r.stepsPerMove)
        return "row 1's steps_per_move " + std::to_string(r.rows.front().stepsPerMove) +
               " is not the run's " + std::to_string(r.stepsPerMove);
    if (r.tableRow < 1 || r.tableRow > static_cast<int>(r.rows.size()))
        return "the table's row " + std::to_string(r.tableRow) + " is not a row of the run";
    // The row number is used as an index here, so the test above must come first. The move counts
    // are those of this row alone, hence the limit of its shots and not of the run's positions.
    if (r.movesSent > r.rows[static_cast<std::size_t>(r.tableRow - 1)].shots)
        return "moves_sent " + std::to_string(r.movesSent) + " is more than the moves of row " +
               std::to_string(r.tableRow);
    return {};
}

}  // namespace

// Turns a frame's index, counted from 1, into row, position and bracket. With rows of 10 and 12
// shots, bracketed, index 32 gives `at` 31; row 1 takes 30 exposures and leaves 1, so the slot is
// row 2, position 1, bracket 1.
std::optional<FrameSlot> SlotOf(const RunRecord& r, int index) {
    const int bracket = bracketOf(r);
    if (index < 1 || index > r.shots) return std::nullopt;
    int at = index - 1;
    const auto slot = [bracket](int row, int exposure) {
        // Positions count from 1, but brackets from 0 to 2; an unbracketed frame has bracket 0.
        return FrameSlot{row, exposure / bracket + 1, bracket > 1 ? exposure % bracket : 0};
    };
    if (r.rows.empty()) return slot(0, at);
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const int exposures = r.rows[i].shots * bracket;
        if (at < exposures) return slot(static_cast<int>(i) + 1, at);
        at -= exposures;
    }
    // Reached when the rows hold fewer exposures than the run has shots, which cannot happen once
    // rowsMisfit has compared the sums.
    return std::nullopt;
}

// The inverse of SlotOf: for row 2, position 1, bracket 1 in bracketed rows of 10 and 12 shots, 30
// exposures come before the row, and 30 + 0 + 1 + 1 = 32. Rows 0 and 1 skip the loop. The slot
// itself is not checked against the run.
int IndexOf(const RunRecord& r, const FrameSlot& slot) {
    const int bracket = bracketOf(r);
    int before = 0;
    for (int i = 0; i + 1 < slot.row && i < static_cast<int>(r.rows.size()); ++i)
        before += r.rows[static_cast<std::size_t>(i)].shots * bracket;
    return before + (slot.position - 1) * bracket + slot.bracket + 1;
}

// Returns the first disagreement found as a sentence, or an empty text when the record fits. The
// order of the checks matters: later ones divide by, index with or convert values that earlier
// ones have bounded.
std::string RecordMisfit(const RunRecord& r) {
    if (r.runner != "normal" && r.runner != "wire release")
        return "runner " + quoted(r.runner) + " is not a runner of this program";
    if (r.positions < 1 || r.positions > 999)
        return "positions " + std::to_string(r.positions) + " is not a shot count (1 to 999)";
    if (r.shots != r.positions && r.shots != 3 * r.positions)
        return "shots " + std::to_string(r.shots) + " is not the " + std::to_string(r.positions) +
               " positions once, or three times when bracketed";
    // Exactly 1 or 3 after the two tests above, which also keep the division from meeting 0
    // positions.
    const int bracket = r.shots / r.positions;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well.
    if (!(r.degrees >= 1 && r.degrees <= 360))
        return "degrees " + core::NumberText(r.degrees) + " is not an angle of a run (1 to 360)";
    if (r.stepsPerTurn <= 0)
        return "steps_per_turn " + std::to_string(r.stepsPerTurn) +
               " is not the steps of a table's turn";
    const long long move = r.stepsPerMove < 0 ? -r.stepsPerMove : r.stepsPerMove;
    if (move > kLargestMove)
        return "steps_per_move " + std::to_string(r.stepsPerMove) +
               " is more than a move command holds (" + std::to_string(kLargestMove) + " steps)";
    if (move > r.stepsPerTurn)
        return "steps_per_move " + std::to_string(r.stepsPerMove) +
               " is more than the table's turn of " + std::to_string(r.stepsPerTurn) + " steps";
    const std::optional<std::string> command = Setting(r, "move command");
    if (!command) return "the settings hold no move command";
    // The form is tested first, so Val sees only an optional minus, digits and the S. The sign
    // counts: "-533S" must go with a steps_per_move of -533.
    if (!isMoveCommand(*command) || core::Val(*command) != static_cast<double>(r.stepsPerMove))
        return "steps_per_move " + std::to_string(r.stepsPerMove) +
               " is not the move of the record's move command " + quoted(*command);
    if (r.movesSent < 0 || r.movesSent > r.positions)
        return "moves_sent " + std::to_string(r.movesSent) +
               " is not a count of the run's moves (0 to " + std::to_string(r.positions) + ")";
    if (r.movesAcknowledged < 0 || r.movesAcknowledged > r.movesSent)
        return "moves_acknowledged " + std::to_string(r.movesAcknowledged) +
               " is not a count of the moves sent (0 to " + std::to_string(r.movesSent) + ")";
    const std::string& first = r.firstNumber;
    // Ten digits at most fit a long long, so stoll cannot overflow, and `digits` is tested first
    // in the condition below so that stoll meets nothing but digits. Leading zeros are allowed.
    const bool digits = !first.empty() && first.size() <= 10 &&
                        first.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoll(first) > kLargestFileNumber)
        return "first_number " + quoted(first) + " is not a file number (0 to " +
               std::to_string(kLargestFileNumber) + ")";
    // Must come before framesMisfit, whose slots rely on the row counts adding up to the run's
    // positions.
    if (!r.rows.empty())
        if (const std::string misfit = rowsMisfit(r); !misfit.empty()) return misfit;
    // Each row of a turn shot in rows is numbered from the first number again.
    long long numbered = r.shots;
    if (!r.rows.empty()) {
        numbered = 0;
        for (const RecordRow& row : r.rows)
            numbered = std::max(numbered, static_cast<long long>(row.shots) * bracket);
    }
    // Rows of 10 and 12 shots, bracketed, use at most 36 numbers, so a first number of 100 ends at
    // 135. The limit also keeps the cast to long in framesMisfit within range where long has 32
    // bits.
    const long long last = std::stoll(first) + numbered - 1;
    if (last > kLargestFileNumber)
        return "first_number " + quoted(first) + " leaves no file numbers for the run's " +
               std::to_string(numbered) + " frames: the last would be " + std::to_string(last) +
               ", beyond " + std::to_string(kLargestFileNumber);
    return framesMisfit(r, std::stoll(first), bracket);
}

std::string RecordTable(const RunRecord& r) {
    std::string out;
    Fields lines;
    auto line = [&lines](const std::string& name, const std::string& value) {
        lines.emplace_back(name, value);
    };
    line("Run", r.baseName + " (" + r.runner + " runner, program " + r.version + ")");
    line("Started", r.started);
    line("Ended", r.ended.empty() ? "-" : r.ended);
    line("How it ended", r.howItEnded.empty() ? "not ended (interrupted)" : r.howItEnded);
    line("Frames", std::to_string(r.frames.size()) + " of " + std::to_string(r.shots) + ", " +
                       std::to_string(r.positions) + " positions over " +
                       std::to_string(static_cast<int>(std::lround(r.degrees))) + " degrees");
    // With rows, the counts belong to the table's current row only, so the line names it.
    line("Table moves", std::to_string(r.movesSent) + " sent, " +
                            std::to_string(r.movesAcknowledged) + " acknowledged" +
                            (r.rows.empty() ? "" : " in row " + std::to_string(r.tableRow)));
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const RecordRow& row = r.rows[i];
        line("Row " + std::to_string(i + 1),
             std::to_string(row.shots) + " shots" + (row.note.empty() ? "" : ", " + row.note) +
                 (row.before == "nothing" ? "" : "; before it: " + row.before + " " + row.text));
    }
    for (const auto& [name, value] : r.camera) line("Camera " + name, value);
    // The longest name sets where the values start, two spaces after it. As `width` is the
    // maximum, the subtraction below cannot go under 0.
    std::size_t width = 0;
    for (const auto& l : lines) width = std::max(width, l.first.size());
    for (const auto& [name, value] : lines)
        out += name + std::string(width + 2 - name.size(), ' ') + value + "\n";
    out += "\n";
    // The same column widths stand in the three row formats below and must change together, or the
    // table no longer lines up.
    char head[160];
    std::snprintf(head, sizeof head, "%5s %4s %3s %8s  %-24s %9s %7s %6s  %s\n", "Frame", "Pos",
                  "Brk", "Angle", "File", "Diff", "Lum", "Clip%", "Flags");
    out += head;
    for (const Frame& f : r.frames) {
        // Commas part the frame's own flags, semicolons the tries. A try that left no files reads
        // "released again", one with files "taken again".
        std::string flags;
        for (const std::string& flag : f.check.flags) flags += (flags.empty() ? "" : ", ") + flag;
        // The exposures taken again, after the frame's own flags.
        for (const FrameTry& t : f.tries)
            flags += (flags.empty() ? "" : "; ") +
                     std::string(t.files.empty() ? "released again: " : "taken again: ") + t.why;
        // At least one row, so that a frame without files still shows, with "(none)" in the file
        // column.
        const std::size_t rows = f.files.empty() ? 1 : f.files.size();
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string name = f.files.empty() ? "(none)" : f.files[i].name;
            char row[400];
            if (i > 0) {
                std::snprintf(row, sizeof row, "%5s %4s %3s %8s  %-24s\n", "", "", "", "",
                              name.c_str());
            } else if (f.check.measured) {
                char diff[32] = "-";
                // A negative difference keeps the "-"; checkOf puts in -1 when the record has
                // none.
                if (f.check.difference >= 0)
                    std::snprintf(diff, sizeof diff, "%.2f", f.check.difference);
                std::snprintf(row, sizeof row, "%5d %4d %3d %8.2f  %-24s %9s %7.1f %6.2f  %s\n",
                              f.index, f.position, f.bracket, f.angleDeg, name.c_str(), diff,
                              f.check.luminance, f.check.clipped * 100.0, flags.c_str());
            } else {
                // An unmeasured frame shows dashes, since zeros in these columns would pass for
                // results.
                std::snprintf(row, sizeof row, "%5d %4d %3d %8.2f  %-24s %9s %7s %6s  %s\n",
                              f.index, f.position, f.bracket, f.angleDeg, name.c_str(), "-", "-",
                              "-", flags.c_str());
            }
            out += row;
        }
    }
    return out;
}

}  // namespace korva::camera::rec
