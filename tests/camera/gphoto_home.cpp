// libgphoto2 keeps its own settings (the capture target, the PTP/IP GUID) in
// $HOME/.gphoto/settings: the tests give it a home of their own, never the
// account's. It also closes descriptor 0 whenever it closes a PTP/IP camera:
// when the tests are started with standard input closed, /dev/null takes it,
// so that an emulator started before its camera does not listen there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <memory>

#include "support/temp_dir.h"

namespace {

class OwnHome : public ::testing::Environment {
  public:
    void SetUp() override {
        home_ = std::make_unique<korva::TempDir>();
        setenv("HOME", home_->path().c_str(), 1);
        if (fcntl(0, F_GETFD) == -1 && errno == EBADF) (void)open("/dev/null", O_RDONLY);
    }
    void TearDown() override { home_.reset(); }

  private:
    std::unique_ptr<korva::TempDir> home_;
};

[[maybe_unused]] ::testing::Environment* const kHome =
    ::testing::AddGlobalTestEnvironment(new OwnHome);

}  // namespace
