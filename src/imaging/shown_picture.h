#pragma once

// Picture files read for the views. A JPEG in colour or grey is decoded in one
// pass straight into the views' layout (Format_RGBX8888) in memory handed on
// from earlier pictures (see RecycledImage): on a 24 MP camera picture that
// saves a second full pass over 96 MB and the page faults of fresh memory on
// every shot. The pixels are exactly those Qt's own reader gives for the
// file, and like that reader the orientation flag is not applied. Every other
// file, and a JPEG this decode does not take cleanly (CMYK, damaged or cut
// short) or one past the reader's allocation limit, is read by Qt's reader
// as before.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <span>

namespace korva::imaging {

// The picture of a JPEG in Format_RGBX8888; null when the codec reports any
// error or warning, the picture is not colour or grey, or Qt's reader would
// refuse it for its size (QImageReader::allocationLimit).
QImage DecodeJpegForViews(std::span<const std::uint8_t> jpeg);

// The picture a view shows for a file (BMP, JPEG, GIF, PNG, icon); null when
// it cannot be read. JPEGs go through DecodeJpegForViews when it takes them,
// anything else through Qt's reader, in whatever format that gives.
QImage ReadShownPicture(const std::filesystem::path& file);

// Whether ReadShownPicture can be expected to take a file, from its header
// alone (no pixels are decoded): false for a missing file, one that is no
// picture, or one past Qt's allocation limit. A view that is about to replace
// its picture can let the old one go first, so a camera picture's memory is
// not held twice; a file damaged after its header still fails the read.
bool ShownPictureHeaderReads(const std::filesystem::path& file);

}  // namespace korva::imaging
