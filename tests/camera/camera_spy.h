/*
 * Turns each camera signal it listens to into a line of text, its name followed by its arguments,
 * so that a test can count exact notifications or wait for new live-view frames.
 */
#pragma once

// Records a camera's notifications in the order they arrive.

#include <functional>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "support/event_loop.h"

namespace korva::test {

class CameraSpy {
  public:
    // The camera is the context object of each connection, so Qt runs the lambdas in the camera's
    // thread and drops them with the camera, not with the spy. They write through `this`: the spy
    // must outlive the last signal delivered.
    explicit CameraSpy(camera::Camera& camera) {
        QObject::connect(
            &camera, &camera::Camera::OnRemoteEvent, &camera, [this](int a, int b, int c, int d) {
                events.push_back("RemoteEvent " + std::to_string(a) + " " + std::to_string(b) +
                                 " " + std::to_string(c) + " " + std::to_string(d));
            });
        QObject::connect(&camera, &camera::Camera::OnProgressA, &camera,
                         [this](int p) { events.push_back("ProgressA " + std::to_string(p)); });
        QObject::connect(&camera, &camera::Camera::OnProgressB, &camera,
                         [this](int p) { events.push_back("ProgressB " + std::to_string(p)); });
        QObject::connect(&camera, &camera::Camera::OnFlagNotice, &camera, [this](bool f) {
            events.push_back(std::string("FlagNotice ") + (f ? "true" : "false"));
        });
        QObject::connect(&camera, &camera::Camera::OnValueNotice, &camera, [this](int a, int b) {
            events.push_back("ValueNotice " + std::to_string(a) + " " + std::to_string(b));
        });
        QObject::connect(&camera, &camera::Camera::OnViewImage, &camera,
                         [this](const std::string& path) {
                             // The path is left out here, so count("ViewImage") equals
                             // views.size().
                             events.push_back("ViewImage");
                             views.push_back(path);
                         });
    }

    // Matches the whole line, arguments included: "ProgressB 100" does not count "ProgressB 10",
    // and a bare "ProgressB" finds nothing.
    size_t count(const std::string& event) const {
        size_t n = 0;
        for (const std::string& e : events) n += e == event;
        return n;
    }

    std::vector<std::string> events;
    std::vector<std::string> views;
};

}  // namespace korva::test
