/*
 * Runs Qt's reader and writer format lookups inside one call_once, so callers arriving together
 * wait until both finish.
 */
#include "imaging/image_formats.h"

#include <QImageReader>
#include <QImageWriter>
#include <mutex>

namespace korva::imaging {

void ReadyImageFormats() {
    static std::once_flag once;
    std::call_once(once, [] {
        (void)QImageReader::supportedImageFormats();
        (void)QImageWriter::supportedImageFormats();
    });
}

}  // namespace korva::imaging
