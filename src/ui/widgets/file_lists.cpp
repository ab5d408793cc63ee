/*
 * Fills three list widgets from the file system: mounted volumes, a folder with its ancestors and
 * subfolders, and the files of a folder that match a pattern. The folder and file lists keep their
 * path as a member, and Refresh rebuilds all rows from it, so a setter stores the new value first
 * and refreshes after. The lists hold no reference to one another; a choice leaves a list only
 * through its callbacks, which run after the list has been updated.
 */
#include "ui/widgets/file_lists.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <string_view>

namespace korva::ui {

namespace fs = std::filesystem;

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

bool ShowsAsPicture(const std::string& name) {
    if (name.size() < 3) return false;
    // The size test above must come first: for a two-letter name size() - 3 wraps to a huge
    // unsigned number and substr throws. No dot is looked for, so "xjpg" passes as well.
    const std::string_view last = std::string_view(name).substr(name.size() - 3);
    return last == "JPG" || last == "jpg";
}

std::vector<std::string> DriveListField::Drives() {
    // The root is entered by hand so that it comes first and is there even when its own file
    // system type is filtered out, as with "overlay". The search before push_back keeps it from
    // appearing twice.
    std::vector<std::string> drives{"/"};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const std::string root = v.rootPath().toStdString();
        const std::string type = v.fileSystemType().toStdString();
        // Pseudo file systems are not places to keep pictures.
        static const char* const pseudoTypes[] = {"proc",  "sysfs",   "devtmpfs", "devpts",
                                                  "tmpfs", "cgroup2", "overlay"};
        if (std::any_of(std::begin(pseudoTypes), std::end(pseudoTypes),
                        [&](const char* t) { return type == t; }))
            continue;
        // Removable media are mounted below /run, so they need this exemption: "/run/media/usb" is
        // kept while "/run/user" is dropped.
        const bool removable = root.rfind("/run/media", 0) == 0;
        if (!removable && (root.rfind("/proc", 0) == 0 || root.rfind("/sys", 0) == 0 ||
                           root.rfind("/dev", 0) == 0 || root.rfind("/run", 0) == 0))
            continue;
        if (std::find(drives.begin(), drives.end(), root) == drives.end()) drives.push_back(root);
    }
    return drives;
}

DriveListField::DriveListField(QWidget* parent, const char* name) : QComboBox(parent) {
    setObjectName(name);
    for (const auto& d : Drives()) addItem(q(d));
    // Connected after the filling, because the first item added to an empty combo box becomes
    // current and emits this signal.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (onChange) onChange();
    });
}

void DriveListField::SetDrive(const std::string& drive) {
    int i = findText(q(drive));
    if (i < 0) {
        // A drive that is not listed is appended and then chosen. Choosing the drive already
        // current emits no signal, so onChange stays quiet.
        addItem(q(drive));
        i = count() - 1;
    }
    setCurrentIndex(i);
}

DirListField::DirListField(QWidget* parent, const char* name, const std::string& path)
    : QListWidget(parent) {
    setObjectName(name);
    path_ = path;
    Refresh();
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The path is copied out of the item before SetPath runs, since its Refresh deletes every
        // item, this one included.
        SetPath(item->data(Qt::UserRole).toString().toStdString());
    });
}

bool DirListField::SetPath(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return false;
    // Links and ".." are resolved, so "/home/a/../b" and "/home/b" count as one folder and
    // onChange does not run between them. On an error the result is empty and the path is kept as
    // given.
    const std::string clean = fs::weakly_canonical(path, ec).string();
    const bool changed = clean != path_;
    path_ = clean.empty() ? path : clean;
    Refresh();
    if (changed && onChange) onChange();
    return true;
}

void DirListField::SetFieldValue(const std::string& value) {
    SetPath(value);
}

void DirListField::Refresh() {
    clear();
    const fs::path p(path_);
    std::vector<fs::path> chain;
    // Walks up to the root, which is its own parent and would otherwise loop for good; a relative
    // path ends on an empty parent instead. "/home/pics" gives "/home/pics", "/home", "/",
    // reversed below so the root is on top.
    for (fs::path a = p; !a.empty(); a = a.parent_path()) {
        chain.push_back(a);
        if (a == a.parent_path()) break;
    }
    std::reverse(chain.begin(), chain.end());
    int depth = 0;
    for (const auto& a : chain) {
        const std::string label = a == a.root_path() ? a.string() : a.filename().string();
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + q(label), this);
        item->setData(Qt::UserRole, q(a.string()));
        ++depth;
    }
    // The last row at this point is the folder itself, so it has to be selected before the
    // subfolders are appended.
    setCurrentRow(count() - 1);
    std::vector<std::string> subs;
    std::error_code ec;
    for (const auto& e :
         fs::directory_iterator(p, fs::directory_options::skip_permission_denied, ec))
        if (e.is_directory(ec) && e.path().filename().string()[0] != '.')
            subs.push_back(e.path().string());
    std::sort(subs.begin(), subs.end());
    for (const auto& s : subs) {
        auto* item =
            new QListWidgetItem(QString(depth * 2, ' ') + q(fs::path(s).filename().string()), this);
        item->setData(Qt::UserRole, q(s));
    }
}

FileListField::FileListField(QWidget* parent, const char* name, const std::string& path)
    : QListWidget(parent) {
    setObjectName(name);
    path_ = path;
    Refresh();
    connect(this, &QListWidget::itemClicked, this, [this] {
        if (onClick) onClick();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (onDblClick) onDblClick();
    });
}

void FileListField::SetPath(const std::string& path) {
    path_ = path;
    Refresh();
}

void FileListField::SetPattern(const std::string& pattern) {
    pattern_ = pattern;
    Refresh();
}

void FileListField::Refresh() {
    clear();
    QStringList filters;
    // "*.jpg; *.cr2" becomes two filters, with the space trimmed off the second.
    for (const QString& f : q(pattern_).split(';', Qt::SkipEmptyParts)) filters << f.trimmed();
    QDir dir(q(path_));
    // Pattern matching ignores case, as picture extensions come in either.
    const QStringList names =
        dir.entryList(filters, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    addItems(names);
}

std::string FileListField::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text().toStdString() : std::string();
}

void FileListField::SetListIndex(int index) {
    setCurrentRow(index);
    // setCurrentRow does not emit itemClicked, so the callback is run by hand, even when the row
    // was already current.
    if (onClick) onClick();
}

std::string FileListField::FileName() const {
    const QListWidgetItem* it = currentItem();
    // An item can be current without being selected, for instance after clearSelection(), and then
    // no file counts as chosen.
    return it && it->isSelected() ? it->text().toStdString() : std::string();
}

bool FileListField::Select(const std::string& fileName) {
    const auto found = findItems(q(fileName), Qt::MatchExactly);
    if (found.isEmpty()) return false;
    SetListIndex(row(found.first()));
    return true;
}

}  // namespace korva::ui
