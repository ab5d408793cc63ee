#pragma once

// The JPEG comment (COM marker segment): free text carried inside a JPEG file,
// used for example to record the table angle a picture was taken at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva::imaging {

// Longest comment one COM segment can hold.
inline constexpr std::size_t kMaxJpegComment = 65533;

// The text of the first comment before the image data, or nothing when there is
// none or the bytes do not have the shape of a JPEG file.
std::optional<std::string> FindJpegComment(std::span<const std::uint8_t> jpeg);

// For `prefix`, the start of a file: 0 when FindJpegComment on it gives the
// answer for the whole file (the first comment, the first scan or something
// malformed lies within it), otherwise how many bytes from the start the
// search needs to go on, always more than the prefix holds.
std::size_t JpegHeaderWants(std::span<const std::uint8_t> prefix);

// Adds a comment segment after the start marker and any application segments
// (JFIF or Exif headers must stay first). Returns false, changing nothing, when
// the bytes do not start like a JPEG file or the comment is longer than
// kMaxJpegComment.
bool InsertJpegComment(std::vector<std::uint8_t>& jpeg, std::string_view comment);

}  // namespace korva::imaging
