#pragma once

// The viewer page written beside an exported spin: one HTML file with its
// style and script inside, no network and nothing outside the folder, so it
// works opened straight from the disk (file://). It preloads the frames with a
// progress bar, then turns the object by dragging (mouse, pen or touch), by
// the arrow keys and by a play button, and shows the frame's number.
//
// Dragging the width of the view turns the object once; the front follows the
// pointer. The element "#spin" carries the shown frame (data-frame, from 1) and
// how many frames have loaded (data-loaded) and failed (data-failed), for
// pages that embed the viewer and for tests.

#include <string>
#include <vector>

namespace korva::imaging {

struct SpinViewerInfo {
    std::string title;
    std::vector<std::string> frames;  // file names beside the page, in turn order
    int width = 0, height = 0;        // of every frame
    bool clockwise = true;            // the table's turn seen from above
    int frameMs = 100;                // step of the play button
};

std::string SpinViewerPage(const SpinViewerInfo& info);

}  // namespace korva::imaging
