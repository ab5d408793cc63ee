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
#include "core/atomic_file.h"
#include "core/vb.h"

namespace korva::rec {

namespace fs = std::filesystem;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string s(const QJsonValue& v) {
    return v.toString().toStdString();
}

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
    if (v.isUndefined()) return true;
    const double d = v.toDouble();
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

QJsonObject frameJson(const Frame& f) {
    QJsonArray exchanges;
    for (const Exchange& e : f.exchanges)
        exchanges.append(QJsonObject{{"command", q(e.command)},
                                     {"reply", q(e.reply)},
                                     {"sent_at", q(e.sentAt)},
                                     {"answered_at", q(e.answeredAt)}});
    QJsonArray files;
    for (const StoredFile& file : f.files)
        files.append(QJsonObject{{"name", q(file.name)},
                                 {"size", static_cast<double>(file.size)},
                                 {"sha256", q(file.sha256)},
                                 {"width", file.width},
                                 {"height", file.height}});
    QJsonArray flags;
    for (const std::string& flag : f.check.flags) flags.append(q(flag));
    const QJsonObject check{{"measured", f.check.measured},
                            {"difference", f.check.difference},
                            {"luminance", f.check.luminance},
                            {"clipped", f.check.clipped},
                            {"flags", flags}};
    return QJsonObject{{"index", f.index},
                       {"position", f.position},
                       {"bracket", f.bracket},
                       {"angle_degrees", f.angleDeg},
                       {"angle_steps", static_cast<double>(f.angleSteps)},
                       {"controller", exchanges},
                       {"files", files},
                       {"times", fieldsJson(f.times)},
                       {"check", check}};
}

std::optional<Frame> frameOf(const QJsonValue& v, std::string* error, bool* unfit) {
    const QJsonObject o = v.toObject();
    if (!v.isObject() || !o.value("index").isDouble() || !o.value("files").isArray()) {
        *error = "a frame without its index or files";
        return std::nullopt;
    }
    Frame f;
    f.index = o.value("index").toInt();
    f.position = o.value("position").toInt();
    f.bracket = o.value("bracket").toInt();
    f.angleDeg = o.value("angle_degrees").toDouble();
    const std::string frame = "frame " + std::to_string(f.index);
    if (!whole(o.value("angle_steps"), frame + ": angle_steps", &f.angleSteps, error)) {
        *unfit = true;
        return std::nullopt;
    }
    for (const QJsonValue& e : o.value("controller").toArray()) {
        const QJsonObject x = e.toObject();
        f.exchanges.push_back({s(x.value("command")), s(x.value("reply")), s(x.value("sent_at")),
                               s(x.value("answered_at"))});
    }
    for (const QJsonValue& e : o.value("files").toArray()) {
        const QJsonObject x = e.toObject();
        if (!x.value("name").isString() || !x.value("size").isDouble() ||
            !x.value("sha256").isString()) {
            *error = "frame " + std::to_string(f.index) + ": a file without name, size or hash";
            return std::nullopt;
        }
        long long size = 0;
        if (!whole(x.value("size"), frame + ": size", &size, error)) {
            *unfit = true;
            return std::nullopt;
        }
        f.files.push_back({s(x.value("name")), static_cast<std::int64_t>(size),
                           s(x.value("sha256")), x.value("width").toInt(-1),
                           x.value("height").toInt(-1)});
    }
    f.times = fieldsOf(o.value("times").toObject());
    const QJsonObject c = o.value("check").toObject();
    f.check.measured = c.value("measured").toBool();
    f.check.difference = c.value("difference").toDouble(-1);
    f.check.luminance = c.value("luminance").toDouble();
    f.check.clipped = c.value("clipped").toDouble();
    for (const QJsonValue& flag : c.value("flags").toArray()) f.check.flags.push_back(s(flag));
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
    const QJsonObject table{{"moves_sent", static_cast<double>(r.movesSent)},
                            {"moves_acknowledged", static_cast<double>(r.movesAcknowledged)},
                            {"steps_per_move", static_cast<double>(r.stepsPerMove)},
                            {"steps_per_turn", static_cast<double>(r.stepsPerTurn)}};
    return QJsonObject{{"record", "korva-imaging run"},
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
                       {"table", table},
                       {"settings", fieldsJson(r.settings)},
                       {"camera", fieldsJson(r.camera)},
                       {"frames", frames}};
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
    const QByteArray doc = QJsonDocument(frameJson(f)).toJson(QJsonDocument::Indented);
    std::string out;
    out.reserve(static_cast<std::size_t>(doc.size()) + 64 * kFrameIndent.size());
    qsizetype from = 0;
    while (from < doc.size()) {
        qsizetype eol = doc.indexOf('\n', from);
        if (eol < 0) eol = doc.size();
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

const std::vector<std::string_view>& RecordWriter::Pieces(const RunRecord& r) {
    if (frames_.size() > r.frames.size()) frames_.resize(r.frames.size());
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        if (i < frames_.size()) {
            if (frames_[i].frame == r.frames[i]) continue;
            frames_[i] = {r.frames[i], frameText(r.frames[i])};
        } else {
            frames_.push_back({r.frames[i], frameText(r.frames[i])});
        }
    }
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
    pieces_.push_back(head.substr(0, open));
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        pieces_.push_back(i == 0 ? std::string_view("\n") : std::string_view(",\n"));
        pieces_.push_back(frames_[i].text);
    }
    pieces_.push_back(head.substr(open));
    return pieces_;
}

bool RecordWriter::Write(const fs::path& path, const RunRecord& record, std::string* error) {
    return WriteFileAtomically(path, Pieces(record), error);
}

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
    r.shots = o.value("shots").toInt();
    r.positions = o.value("positions").toInt();
    r.degrees = o.value("degrees").toDouble();
    const QJsonObject table = o.value("table").toObject();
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
    for (const QJsonValue& v : o.value("frames").toArray()) {
        std::optional<Frame> f = frameOf(v, error, unfit);
        if (!f) return std::nullopt;
        r.frames.push_back(std::move(*f));
    }
    return r;
}

bool WriteRecord(const fs::path& path, const RunRecord& record, std::string* error) {
    return WriteFileAtomically(path, RecordJson(record), error);
}

std::optional<RunRecord> ReadRecord(const fs::path& path, std::string* error, bool* unfit) {
    if (unfit) *unfit = false;
    std::string bytes;
    std::string why;
    // A record of a long run with many files is well under this.
    if (!ReadWholeFile(path, &bytes, &why, std::size_t{64} << 20)) {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    }
    std::optional<RunRecord> r = ParseRecord(bytes, &why, unfit);
    if (!r && error) *error = path.string() + ": " + why;
    return r;
}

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
    thread_local std::vector<char> chunk(std::size_t{1} << 20);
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

std::size_t FirstChangedFrame(const RunRecord& record, const fs::path& folder, std::string* why) {
    for (std::size_t i = 0; i < record.frames.size(); ++i) {
        const Frame& frame = record.frames[i];
        if (frame.files.empty()) {
            if (why) *why = "frame " + std::to_string(frame.index) + " has no stored file";
            return i;
        }
        for (const StoredFile& want : frame.files) {
            std::string error;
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
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > digits && i + 1 == text.size() && text[i] == 'S';
}

// The frames in order, each with the files a run of first number `first` names.
std::string framesMisfit(const RunRecord& r, long long first, int bracket) {
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        const Frame& f = r.frames[i];
        const int at = static_cast<int>(i);
        const std::string which = "frame " + std::to_string(i + 1);
        if (f.index != at + 1) return which + " has the index " + std::to_string(f.index);
        if (f.position != at / bracket + 1 || f.bracket != (bracket > 1 ? at % bracket : 0))
            return which + " has the position " + std::to_string(f.position) + " and bracket " +
                   std::to_string(f.bracket) + ", not the run's";
        std::string number = PaddedNumber(static_cast<long>(first + at));
        if (bracket > 1) number += std::to_string(at % bracket);
        for (const StoredFile& file : f.files) {
            if (file.name != r.baseName + number + ".jpg" &&
                file.name != r.baseName + number + ".cr2")
                return which + "'s file " + quoted(file.name) + " is not " +
                       quoted(r.baseName + number + ".jpg") + " or its RAW file, as first_number " +
                       quoted(r.firstNumber) + " names it";
        }
    }
    return {};
}

}  // namespace

std::string RecordMisfit(const RunRecord& r) {
    if (r.runner != "normal" && r.runner != "wire release")
        return "runner " + quoted(r.runner) + " is not a runner of this program";
    if (r.positions < 1 || r.positions > 999)
        return "positions " + std::to_string(r.positions) + " is not a shot count (1 to 999)";
    if (r.shots != r.positions && r.shots != 3 * r.positions)
        return "shots " + std::to_string(r.shots) + " is not the " + std::to_string(r.positions) +
               " positions once, or three times when bracketed";
    const int bracket = r.shots / r.positions;
    if (!(r.degrees >= 1 && r.degrees <= 360))
        return "degrees " + NumberText(r.degrees) + " is not an angle of a run (1 to 360)";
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
    if (!isMoveCommand(*command) || Val(*command) != static_cast<double>(r.stepsPerMove))
        return "steps_per_move " + std::to_string(r.stepsPerMove) +
               " is not the move of the record's move command " + quoted(*command);
    if (r.movesSent < 0 || r.movesSent > r.positions)
        return "moves_sent " + std::to_string(r.movesSent) +
               " is not a count of the run's moves (0 to " + std::to_string(r.positions) + ")";
    if (r.movesAcknowledged < 0 || r.movesAcknowledged > r.movesSent)
        return "moves_acknowledged " + std::to_string(r.movesAcknowledged) +
               " is not a count of the moves sent (0 to " + std::to_string(r.movesSent) + ")";
    const std::string& first = r.firstNumber;
    const bool digits = !first.empty() && first.size() <= 10 &&
                        first.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoll(first) > kLargestFileNumber)
        return "first_number " + quoted(first) + " is not a file number (0 to " +
               std::to_string(kLargestFileNumber) + ")";
    const long long last = std::stoll(first) + r.shots - 1;
    if (last > kLargestFileNumber)
        return "first_number " + quoted(first) + " leaves no file numbers for the run's " +
               std::to_string(r.shots) + " frames: the last would be " + std::to_string(last) +
               ", beyond " + std::to_string(kLargestFileNumber);
    return framesMisfit(r, std::stoll(first), bracket);
}

std::string RecordTable(const RunRecord& r) {
    std::string out;
    rec::Fields lines;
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
    line("Table moves", std::to_string(r.movesSent) + " sent, " +
                            std::to_string(r.movesAcknowledged) + " acknowledged");
    for (const auto& [name, value] : r.camera) line("Camera " + name, value);
    std::size_t width = 0;
    for (const auto& l : lines) width = std::max(width, l.first.size());
    for (const auto& [name, value] : lines)
        out += name + std::string(width + 2 - name.size(), ' ') + value + "\n";
    out += "\n";
    char head[160];
    std::snprintf(head, sizeof head, "%5s %4s %3s %8s  %-24s %9s %7s %6s  %s\n", "Frame", "Pos",
                  "Brk", "Angle", "File", "Diff", "Lum", "Clip%", "Flags");
    out += head;
    for (const Frame& f : r.frames) {
        std::string flags;
        for (const std::string& flag : f.check.flags) flags += (flags.empty() ? "" : ", ") + flag;
        const std::size_t rows = f.files.empty() ? 1 : f.files.size();
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string name = f.files.empty() ? "(none)" : f.files[i].name;
            char row[400];
            if (i > 0) {
                std::snprintf(row, sizeof row, "%5s %4s %3s %8s  %-24s\n", "", "", "", "",
                              name.c_str());
            } else if (f.check.measured) {
                char diff[32] = "-";
                if (f.check.difference >= 0)
                    std::snprintf(diff, sizeof diff, "%.2f", f.check.difference);
                std::snprintf(row, sizeof row, "%5d %4d %3d %8.2f  %-24s %9s %7.1f %6.2f  %s\n",
                              f.index, f.position, f.bracket, f.angleDeg, name.c_str(), diff,
                              f.check.luminance, f.check.clipped * 100.0, flags.c_str());
            } else {
                std::snprintf(row, sizeof row, "%5d %4d %3d %8.2f  %-24s %9s %7s %6s  %s\n",
                              f.index, f.position, f.bracket, f.angleDeg, name.c_str(), "-", "-",
                              "-", flags.c_str());
            }
            out += row;
        }
    }
    return out;
}

}  // namespace korva::rec
