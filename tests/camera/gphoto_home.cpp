// libgphoto2 keeps its own settings (the capture target, the PTP/IP GUID) in
// $HOME/.gphoto/settings: the tests give it a home of their own, never the
// account's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/temp_dir.h"

namespace {

class OwnHome : public ::testing::Environment {
  public:
    void SetUp() override {
        home_ = std::make_unique<korva::TempDir>();
        setenv("HOME", home_->path().c_str(), 1);
    }
    void TearDown() override { home_.reset(); }

  private:
    std::unique_ptr<korva::TempDir> home_;
};

[[maybe_unused]] ::testing::Environment* const kHome =
    ::testing::AddGlobalTestEnvironment(new OwnHome);

}  // namespace
