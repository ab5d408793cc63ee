#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

namespace korva::ui {

// A stretched image for frames of a sequence: it keeps the picture as it was
// given (no copy: frames are shared between a slot and the view) and paints it
// stretched to the box, scaling it once per picture and size.
class FrameBox : public QWidget {
    Q_OBJECT
  public:
    FrameBox(QWidget* parent, const char* name);
    // `fitted`, when given at the box's size, is `picture` already scaled by
    // Fit and is painted as it is.
    void SetPicture(const QImage& picture, const std::string& fileName = {},
                    const QImage& fitted = {});
    // `picture` as the box paints it at `size`. Safe on any thread: it only
    // reads the picture.
    static QImage Fit(const QImage& picture, QSize size);
    // What the box last painted for `picture` at its present size; empty when
    // it has not painted that picture at this size.
    QImage FittedFor(const QImage& picture) const {
        return !picture.isNull() && picture.cacheKey() == picture_.cacheKey() &&
                       shown_.size() == size()
                   ? shown_
                   : QImage();
    }
    void ClearPicture();
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }
    const std::string& FileName() const { return fileName_; }
    std::function<void()> onClick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QImage picture_;
    std::string fileName_;
    QImage shown_;  // the picture at the box's size
};

}  // namespace korva::ui
