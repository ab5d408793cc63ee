#pragma once

// The operator's view choices, kept between starts: the zoom of the windows
// and the size of the live-view picture. They are not settings of a capture
// (those are the main window's fields and its settings files), so they live
// apart, in an INI file written through QSettings, which replaces the file
// whole (a temporary file renamed over it) so a failed write leaves the old
// one. The program keeps them in the user's config folder
// ($XDG_CONFIG_HOME/korva-imaging/view.conf, ~/.config/... without it); with
// no file named nothing is read or kept.

#include <optional>
#include <string>

#include "ui/widgets/zoom.h"

namespace korva::ui {

class ViewSettings {
  public:
    explicit ViewSettings(std::string file = {});
    // The user's config folder's file for them.
    static std::string DefaultFile();

    const std::string& file() const { return file_; }
    // What was kept; nothing when there is no file or no valid value in it.
    std::optional<ZoomChoice> zoom() const;
    std::optional<int> liveViewPercent() const;
    // Keeps a choice. False, with the reason in `error`, when the file could
    // not be written; the choice still applies for this run.
    bool setZoom(ZoomChoice zoom, std::string* error = nullptr);
    bool setLiveViewPercent(int percent, std::string* error = nullptr);

  private:
    std::optional<std::string> read(const char* key) const;
    bool write(const char* key, const std::string& value, std::string* error);
    std::string file_;
};

}  // namespace korva::ui
