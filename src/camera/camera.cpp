/*
 * Turns each raise call of a backend into a Qt signal emitted later on the camera object's own
 * thread. All of them go through one helper that posts a small function to the event loop, so the
 * caller returns before any receiver runs, and notifications raised from one thread arrive in the
 * order they were raised.
 */
#include "camera/camera.h"

#include <QMetaObject>

namespace korva::camera {

namespace {
// Runs `emitter` later on `camera`'s thread, from its event loop.
template <class F>
void later(Camera* camera, F emitter) {
    // A queued connection posts the call even when the caller is already on the camera's thread;
    // an automatic one would run it at once, inside the operation. Qt drops the call if the camera
    // is destroyed first.
    QMetaObject::invokeMethod(camera, std::move(emitter), Qt::QueuedConnection);
}
}  // namespace

void Camera::raiseFlagNotice(bool flag) {
    later(this, [this, flag] { emit OnFlagNotice(flag); });
}

void Camera::raiseViewImage(const std::string& path) {
    // The path is captured by value, because the caller's string may be gone by the time the
    // signal is emitted.
    later(this, [this, path] { emit OnViewImage(path); });
}

void Camera::raiseValueNotice(std::int32_t first, std::int32_t second) {
    later(this, [this, first, second] { emit OnValueNotice(first, second); });
}

void Camera::raiseRemoteEvent(std::int32_t eventNum, std::int32_t eventValid,
                              std::int32_t numOfEvents, std::int32_t typeOfPicture) {
    later(this,
          [=, this] { emit OnRemoteEvent(eventNum, eventValid, numOfEvents, typeOfPicture); });
}

void Camera::raiseProgressA(std::int32_t percent) {
    later(this, [this, percent] { emit OnProgressA(percent); });
}

void Camera::raiseProgressB(std::int32_t percent) {
    later(this, [this, percent] { emit OnProgressB(percent); });
}

void Camera::raiseCameraLost(const std::string& message, bool reported) {
    later(this, [this, message, reported] { emit OnCameraLost(message, reported); });
}

void Camera::raiseLiveViewStopped(const std::string& message) {
    later(this, [this, message] { emit OnLiveViewStopped(message); });
}

}  // namespace korva::camera
