#pragma once

// Qt's image-reader allocation limit, a setting of the whole process (128 MB
// in Qt 6.4, QT_IMAGEIO_MAXALLOC), set for one test and put back after it.

#include <QImageReader>

namespace korva::test {

class QtReaderLimit {
  public:
    explicit QtReaderLimit(int megabytes) { QImageReader::setAllocationLimit(megabytes); }
    ~QtReaderLimit() { QImageReader::setAllocationLimit(before_); }
    QtReaderLimit(const QtReaderLimit&) = delete;
    QtReaderLimit& operator=(const QtReaderLimit&) = delete;

  private:
    int before_ = QImageReader::allocationLimit();
};

}  // namespace korva::test
