#pragma once

// Drive, folder and file lists bound to the file system. On Linux the "drives"
// are the file-system root and the mount points of real volumes.

#include <QComboBox>
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/fields.h"

namespace korva::ui {

class DriveListField : public QComboBox, public Field {
    Q_OBJECT
  public:
    DriveListField(QWidget* parent, const char* name);
    std::string Drive() const { return currentText().toStdString(); }
    void SetDrive(const std::string& drive);  // runs onChange when it changes
    std::function<void()> onChange;
    std::string FieldValue() const override { return Drive(); }
    void SetFieldValue(const std::string& value) override { SetDrive(value); }
    static std::vector<std::string> Drives();
};

// Shows the folder's ancestors and its subfolders; opening an entry makes it
// the folder.
class DirListField : public QListWidget, public Field {
    Q_OBJECT
  public:
    DirListField(QWidget* parent, const char* name, const std::string& path);
    std::string Path() const { return path_; }
    // Runs onChange when the folder changes. A folder that does not exist is refused.
    bool SetPath(const std::string& path);
    void Refresh();
    std::function<void()> onChange;
    std::string FieldValue() const override { return Path(); }
    void SetFieldValue(const std::string& value) override;

  private:
    std::string path_;
};

// A file list entry the picture views open: its name ends exactly "JPG" or
// "jpg" (a mixed-case "Jpg" is passed over, as the lists' clicks always have).
bool ShowsAsPicture(const std::string& name);

// The files of a folder that match a pattern ("*.*", "*.jpg;*.cr2"), sorted by name.
class FileListField : public QListWidget, public Field {
    Q_OBJECT
  public:
    FileListField(QWidget* parent, const char* name, const std::string& path);
    std::string Path() const { return path_; }
    void SetPath(const std::string& path);
    std::string Pattern() const { return pattern_; }
    void SetPattern(const std::string& pattern);
    void Refresh();
    int ListCount() const { return count(); }
    std::string List(int index) const;
    int ListIndex() const { return currentRow(); }
    void SetListIndex(int index);  // runs onClick
    // Selects without running onClick, for a caller that moves through many
    // entries and lets only the last one's click count.
    void SetListIndexQuietly(int index) { setCurrentRow(index); }
    std::string FileName() const;              // the selected file, empty when none
    bool Select(const std::string& fileName);  // runs onClick when found
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::string FieldValue() const override { return FileName(); }
    void SetFieldValue(const std::string& value) override { Select(value); }

  private:
    std::string path_;
    std::string pattern_ = "*.*";
};

}  // namespace korva::ui
