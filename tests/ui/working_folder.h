#pragma once

#include <filesystem>

namespace korva {

// Restores the process's working folder when it goes: the folder list makes
// the folder it shows the working folder, and the program folder is the
// working folder at start.
class WorkingFolderGuard {
  public:
    WorkingFolderGuard() { saved_ = std::filesystem::current_path(); }
    ~WorkingFolderGuard() {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
    }
    WorkingFolderGuard(const WorkingFolderGuard&) = delete;
    WorkingFolderGuard& operator=(const WorkingFolderGuard&) = delete;

  private:
    std::filesystem::path saved_;
};

}  // namespace korva
