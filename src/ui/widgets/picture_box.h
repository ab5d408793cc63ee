#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "ui/widgets/fields.h"

namespace korva {

// A picture frame: shows its loaded picture, stretched to the frame when
// `stretch` is set, otherwise at its own size from the top left.
class PictureBox : public QWidget, public Field {
    Q_OBJECT
  public:
    PictureBox(QWidget* parent, const char* name, bool stretch = true);
    // Loads a picture file (BMP, JPEG, GIF, PNG, icon); false when it cannot
    // be read, leaving the old picture in place.
    bool LoadPicture(const std::string& path);
    void SetPicture(const QImage& image);
    void ClearPicture();
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    // The file last loaded (empty when the picture was set otherwise).
    const std::string& FileName() const { return fileName_; }
    std::string FieldValue() const override { return fileName_; }
    void SetFieldValue(const std::string& value) override { LoadPicture(value); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QImage picture_;
    std::string fileName_;
    bool stretch_;
};

// A rectangle outline drawn over its parent (mouse events pass through).
class ShapeField : public QWidget {
    Q_OBJECT
  public:
    ShapeField(QWidget* parent, const char* name);
    void SetBorderWidth(int w);
    int BorderWidth() const { return border_; }
    void SetBorderColor(QColor c);
    QColor BorderColor() const { return color_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int border_ = 1;
    QColor color_ = Qt::red;
};

// A straight line between two points of its parent, in twips (mouse events
// pass through).
class LineField : public QWidget {
    Q_OBJECT
  public:
    LineField(QWidget* parent, const char* name);
    void SetPoints(int x1, int y1, int x2, int y2);
    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void SetBorderWidth(int w);
    int BorderWidth() const { return width_; }
    void SetBorderColor(QColor c);
    QColor BorderColor() const { return color_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void reshape();
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int width_ = 1;
    QColor color_ = Qt::black;
};

}  // namespace korva
