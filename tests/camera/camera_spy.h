#pragma once

// Records a camera's notifications in the order they arrive, and runs the
// event loop until a condition holds (bounded, so a missing notification fails
// the test instead of hanging it).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "camera/camera.h"

namespace korva::test {

class CameraSpy {
  public:
    explicit CameraSpy(Camera& camera) {
        QObject::connect(
            &camera, &Camera::OnRemoteEvent, &camera, [this](int a, int b, int c, int d) {
                events.push_back("RemoteEvent " + std::to_string(a) + " " + std::to_string(b) +
                                 " " + std::to_string(c) + " " + std::to_string(d));
            });
        QObject::connect(&camera, &Camera::OnProgressA, &camera,
                         [this](int p) { events.push_back("ProgressA " + std::to_string(p)); });
        QObject::connect(&camera, &Camera::OnProgressB, &camera,
                         [this](int p) { events.push_back("ProgressB " + std::to_string(p)); });
        QObject::connect(&camera, &Camera::OnFlagNotice, &camera, [this](bool f) {
            events.push_back(std::string("FlagNotice ") + (f ? "true" : "false"));
        });
        QObject::connect(&camera, &Camera::OnValueNotice, &camera, [this](int a, int b) {
            events.push_back("ValueNotice " + std::to_string(a) + " " + std::to_string(b));
        });
        QObject::connect(&camera, &Camera::OnViewImage, &camera, [this](const std::string& path) {
            events.push_back("ViewImage");
            views.push_back(path);
        });
    }

    size_t count(const std::string& event) const {
        size_t n = 0;
        for (const std::string& e : events) n += e == event;
        return n;
    }

    std::vector<std::string> events;
    std::vector<std::string> views;
};

// Runs the event loop until `done` holds or `seconds` have passed.
inline bool RunEventsUntil(const std::function<bool()>& done, double seconds = 10) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a while, for checking that nothing more arrives.
inline void RunEventsFor(double seconds) {
    RunEventsUntil([] { return false; }, seconds);
}

}  // namespace korva::test
