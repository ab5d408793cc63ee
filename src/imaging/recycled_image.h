#pragma once

// Full-size pictures in memory that is handed on from one picture to the next.
// On this program's path a camera picture of 24 MP is 96 MB as a QImage, and a
// fresh block of that size costs a page fault per 4 KB on first touch, often
// more than the work done on the picture. A picture made here gets its memory
// from blocks that earlier pictures gave back when their last copy went; a
// few blocks are kept, the rest freed, so memory stays flat over a run.

#include <QImage>

namespace korva::imaging {

// A width × height picture of `format`, its pixels left as the memory held
// them (the caller writes every pixel). Null when the size is not a picture.
// It behaves as any QImage; its memory goes back when its last copy does.
QImage RecycledImage(int width, int height, QImage::Format format);

}  // namespace korva::imaging
