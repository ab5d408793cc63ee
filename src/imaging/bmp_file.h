#pragma once

// Pictures saved as BMP files: the scratch pictures the image windows pass
// between each other ("Dump2.bmp", "Dump3.bmp", "Dump4.bmp").

#include <QImage>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/atomic_file.h"
#include "imaging/pixel_array.h"

namespace korva::imaging {

// Writes `picture` as an uncompressed 24-bit bottom-up BMP. The file is written
// to a temporary file in the same folder and renamed over `path`, so a failed
// save leaves the old file whole. False with a reason when there is no picture
// or the file cannot be written.
// The BMP file SavePicture writes, built in a buffer that each thread keeps for
// the next picture (valid until this thread's next save). Empty, with a reason,
// when there is no picture or it is too large for a BMP file.
std::string_view BmpFileBytes(const QImage& picture, std::string* error);

// Writes the picture as a BMP file; a scratch picture need not wait for the disk.
bool SavePicture(const QImage& picture, const std::filesystem::path& path, std::string* error,
                 Durability durability = Durability::Flushed);
// The same file from a picture already in the pixel layout, whose bytes are
// the file's pixels as they stand (no conversion). Its pad bytes must be zero,
// as every array the program fills has them, for the file to equal the one
// the QImage form writes of the same picture.
bool SavePicture(const PixelArray& pixels, const std::filesystem::path& path, std::string* error,
                 Durability durability = Durability::Flushed);

}  // namespace korva::imaging
