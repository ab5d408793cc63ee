#pragma once

// Picture files read for the views. A JPEG in colour or grey is decoded in one
// pass straight into the views' layout (Format_RGBX8888) in memory handed on
// from earlier pictures (see RecycledImage): on a 24 MP camera picture that
// saves a second full pass over 96 MB and the page faults of fresh memory on
// every shot. The pixels are exactly those Qt's own reader gives for the
// file, and like that reader the orientation flag is not applied. A BMP of
// the kind the program writes is read by the program too (ReadBmpPicture).
// Every other file, and a JPEG this decode does not take cleanly (CMYK,
// damaged or cut short), is read by Qt's reader as before.
//
// Which sizes are read is the program's bound (picture_limit.h), on every
// path: a picture above it is refused from its header, with the reason, and
// one within it is read whatever allocation limit Qt's reader has been given.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace korva::imaging {

// The picture of a JPEG in Format_RGBX8888; null when the codec reports any
// error or warning, the picture is not colour or grey, or it is larger than
// the program's bound.
QImage DecodeJpegForViews(std::span<const std::uint8_t> jpeg);

// The picture a view shows for a file (BMP, JPEG, GIF, PNG, icon); null when
// it cannot be read. JPEGs go through DecodeJpegForViews when it takes them,
// uncompressed 24-bit BMPs (the scratch pictures) through ReadBmpPicture,
// anything else through ReadPictureWithQt, in whatever format that gives. A
// picture refused for its size sets `refusal` to the reason
// (PictureSizeRefusal); any other failure leaves it alone.
QImage ReadShownPicture(const std::filesystem::path& file, std::string* refusal = nullptr);

// A file read by Qt's reader within the program's bound: a picture above it
// is refused from its header (with `refusal` set as above), and one within it
// is read even where Qt's allocation limit, a setting of the whole process,
// is lower. That limit is then raised to what the picture needs, and never
// lowered again: a lower one could fail a read that another thread has just
// let through. Only QT_IMAGEIO_MAXALLOC, which Qt keeps to whatever it is
// told, still holds such a file back; `refusal` then says so.
QImage ReadPictureWithQt(const std::filesystem::path& file, std::string* refusal = nullptr,
                         std::string* error = nullptr);

// Whether ReadShownPicture can be expected to take a file, from its header
// alone (no pixels are decoded): false for a missing file, one that is no
// picture, or one above the program's bound (`refusal` set as above). A view
// that is about to replace its picture can let the old one go first, so a
// camera picture's memory is not held twice; a file damaged after its header
// still fails the read.
bool ShownPictureHeaderReads(const std::filesystem::path& file, std::string* refusal = nullptr);

// Sizes this thread's buffers for showing pictures of width × height whose
// files hold about `fileBytes`, and brings their memory in: the file's bytes
// and `pictures` pictures of the views' format, kept for the next pictures
// (RecycledImage).
void KeepShownBuffersFor(int width, int height, std::size_t fileBytes, int pictures);

}  // namespace korva::imaging
