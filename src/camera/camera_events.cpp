// The camera component's notifications reach the Sequence Setup window's
// handlers through the event loop.

#include "camera/camera.h"
#include "sequence/form1.h"

namespace korva {

// Five notifications are wired here; OnViewImage, OnCameraLost and OnLiveViewStopped are not.
// Passing `this` as context ties each connection to the form, so it ends when the form is
// destroyed. Lambdas cannot be connected as unique, so a second call would run each handler twice
// per notification.
void Form1::ConnectCamera() {
    Camera* cam = &CamRemoteActiveXX2;
    connect(cam, &Camera::OnFlagNotice, this,
            [this](bool flag) { CamRemoteActiveXX2_OnFlagNotice(flag); });
    connect(cam, &Camera::OnValueNotice, this, [this](std::int32_t first, std::int32_t second) {
        CamRemoteActiveXX2_OnValueNotice(first, second);
    });
    connect(cam, &Camera::OnRemoteEvent, this,
            [this](std::int32_t num, std::int32_t valid, std::int32_t count, std::int32_t type) {
                CamRemoteActiveXX2_OnRemoteEvent(num, valid, count, type);
            });
    connect(cam, &Camera::OnProgressA, this,
            [this](std::int32_t p) { CamRemoteActiveXX2_OnProgressA(p); });
    connect(cam, &Camera::OnProgressB, this,
            [this](std::int32_t p) { CamRemoteActiveXX2_OnProgressB(p); });
}

}  // namespace korva
