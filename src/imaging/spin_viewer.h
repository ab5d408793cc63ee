#pragma once

// The viewer written beside an exported spin, in three files made from one
// script with its style inside (src/imaging/spin_viewer.js), no framework and
// nothing from the network but the export's own frames:
//   index.html      the viewer as a page of its own, which also works opened
//                   straight from the disk (file://); settings in its query
//                   (index.html?autoplay=0&frame=9);
//   spin-viewer.js  the same viewer for another page: one script element,
//                   the viewer appears where it stands, settings in its data-
//                   attributes, frames taken from beside the script;
//   embed.html      both ways of putting the spin on a shop's page (an iframe,
//                   the one script), working, with the code to copy.
//
// The viewer shows a small poster of frame 1 first, then a sheet holding every
// frame small in one picture, from which the spin turns, then the frame set
// whose pixels fit the view's size times the device pixel ratio, nearest
// frames first; zoomed past that set's pixels it loads the frame on show, and
// only that one, from the largest set. Drag (mouse, pen, touch with inertia),
// the arrow keys (up and down for rows), the wheel, a pinch and a double tap
// to zoom, a full-screen button, one turn played once the frames are in
// (stopped by any touch, never for readers who ask for reduced motion), a play
// button. Dragging the width of the view turns the object once; the front
// follows the pointer. The root element ("#spin" in index.html) carries the
// state (data-frame, data-row, data-ready, data-set, data-loaded, data-failed,
// data-zoom, data-detail, data-playing, data-fullscreen) for pages and tests.

#include <string>
#include <string_view>
#include <vector>

namespace korva::imaging {

// One set of the frames at one size, in a folder of the export ("" for the
// frames beside the page).
struct SpinFrameSet {
    std::string folder;
    int width = 0, height = 0;
};

struct SpinViewerInfo {
    std::string title;
    std::vector<std::string> frames;    // file names, row after row, each row in turn order
    int rows = 1;                       // frames.size() is a multiple of it
    int width = 0, height = 0;          // of the frames beside the page, the largest set
    std::vector<SpinFrameSet> smaller;  // sets below that size, smallest first
    std::string sheet;  // every frame small in one picture, row after row, left to right
    int sheetColumns = 0, cellWidth = 0, cellHeight = 0;
    std::string poster;     // frame 1 small, shown first; empty for none
    bool clockwise = true;  // the table's turn seen from above
    int frameMs = 100;      // step of the play button and the first turn
};

std::string SpinViewerPage(const SpinViewerInfo& info);
std::string SpinViewerScript(const SpinViewerInfo& info);
std::string SpinEmbedPage(const SpinViewerInfo& info);

// The viewer's script and style alone, as the pages carry them (without the
// export's description): what a browser has to fetch to run the viewer.
std::string SpinViewerCode();

// A script without its whole-line comments, blank lines and indentation.
std::string CompactScript(std::string_view script);

}  // namespace korva::imaging
