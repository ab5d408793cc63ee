#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/widgets/fields.h"

namespace korva::ui {

// The status line's words for a picture file that is not shown for its size
// (`refusal` as LoadPicture gives it): "Not shown: NAME, 240.0 MP (…".
std::string NotShownText(const std::string& path, const std::string& refusal);

// Units of a picture box's drawing coordinates.
enum class ScaleUnits { Twip = 1, Pixel = 3 };

// A picture box. It holds a loaded picture (`Picture`) and shows it on a
// persistent drawing surface (`Image`) the size of the box: the picture
// stretched to the box when `Stretch` is set, otherwise at its own size from
// the top left over the back colour, with every line, rectangle and painted
// picture drawn since the last `Cls` on top.
//
// Drawings stay on the surface until `Cls`, a new picture or a new back
// colour, whether or not `AutoRedraw` is set (the surface is what is painted,
// so nothing is lost when the box is covered). `AutoRedraw` decides whether a
// pixel array written onto the surface becomes the box's picture (see
// FastDrawing::SetImageData2D).
//
// Pictures are held in Format_RGBX8888; one with transparency is flattened
// onto the back colour when it is loaded, as the box would show it.
class PictureBox : public QWidget, public Field {
    Q_OBJECT
  public:
    PictureBox(QWidget* parent, const char* name, bool stretch = true);

    // Loads a picture file (BMP, JPEG, GIF, PNG, icon); false when it cannot
    // be read, leaving the old picture in place. A picture larger than the
    // program takes sets `refusal` to the reason (see ReadShownPicture).
    bool LoadPicture(const std::string& path, std::string* refusal = nullptr);
    // As LoadPicture(path) for a file known to hold exactly `image` (it has
    // just been read or written): the picture is shared, not read again.
    void LoadPicture(const std::string& path, const QImage& image);
    // A new picture discards the drawings on the surface.
    void SetPicture(const QImage& image);
    void ClearPicture();
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }
    // The file last loaded (empty when the picture was set otherwise).
    const std::string& FileName() const { return fileName_; }

    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    // The box takes the size of each picture it is given, so its surface holds
    // the picture pixel for pixel.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool autoRedraw) { autoRedraw_ = autoRedraw; }

    // Drawing coordinates: twips (15 per pixel) or pixels, from the top left.
    ScaleUnits ScaleMode() const { return scaleMode_; }
    void SetScaleMode(ScaleUnits mode) { scaleMode_ = mode; }
    double ScaleWidth() const { return toScale(width()); }
    double ScaleHeight() const { return toScale(height()); }

    // Colour values, RGB(r, g, b) = r + 256·g + 65536·b. A new back colour
    // clears the drawings.
    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t color);
    std::int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::int32_t color) { foreColor_ = color; }
    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int pixels) { drawWidth_ = pixels < 1 ? 1 : pixels; }

    // What the box shows: picture and drawings, at the box's size.
    QImage Image() const;
    // Removes every drawing; the surface shows the picture alone again.
    void Cls();
    // A line from (x1, y1) to (x2, y2), both ends included, in scale units; in
    // the fore colour unless a colour is given.
    void Line(double x1, double y1, double x2, double y2, std::optional<std::int32_t> color = {});
    // A rectangle with corners (x1, y1) and (x2, y2): its outline, or filled.
    void Box(double x1, double y1, double x2, double y2, std::optional<std::int32_t> color = {},
             bool filled = false);
    // Draws the part (x2, y2, width2, height2) of `picture` at (x1, y1) with
    // size width1 × height1, stretching it when the sizes differ; all in scale
    // units. An omitted source size runs to the picture's right and bottom
    // edges; an omitted destination size is the source size.
    void PaintPicture(const QImage& picture, double x1, double y1,
                      std::optional<double> width1 = {}, std::optional<double> height1 = {},
                      double x2 = 0, double y2 = 0, std::optional<double> width2 = {},
                      std::optional<double> height2 = {});
    // The colour shown at (x, y) in scale units; −1 outside the box.
    std::int32_t Point(double x, double y) const;

    // For pixel writers: the surface itself (Format_RGBX8888, the box's size in
    // pixels), which from now on counts as drawn on. With `whole` the caller
    // overwrites every pixel, so the picture is not first composed onto it.
    // Call update() after changing it.
    QImage& DrawingSurface(bool whole = false);
    // Makes the surface the box's picture, as AutoRedraw does after a pixel write.
    void TakeImageAsPicture();

    std::string FieldValue() const override { return fileName_; }
    void SetFieldValue(const std::string& value) override { LoadPicture(value); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double toScale(int pixels) const;
    int toPixels(double v) const;
    // The surface at the box's current size: composed from the picture when it
    // is missing, and grown or cut to size (drawings kept) when the box was resized.
    const QImage& surface() const;
    QImage compose(QSize size) const;
    void adoptPicture(QImage image);

    QImage picture_;
    std::string fileName_;
    mutable QImage surface_;
    bool drawn_ = false;  // the surface holds drawings that the picture alone would not give
    bool stretch_;
    bool autoSize_ = false;
    bool autoRedraw_ = false;
    ScaleUnits scaleMode_ = ScaleUnits::Twip;
    std::int32_t backColor_;
    std::int32_t foreColor_ = 0;
    int drawWidth_ = 1;
};

// A rectangle outline drawn over its parent (mouse events pass through). Its
// border is drawn at its window's zoom.
class ShapeField : public QWidget {
    Q_OBJECT
  public:
    ShapeField(QWidget* parent, const char* name);
    // Places it at a twip rectangle of its window, at the window's zoom, and
    // keeps the rectangle so that Rezoom can place it again.
    void SetTwipsRect(int left, int top, int width, int height);
    QRect TwipsRect() const { return twips_; }
    // Its window's zoom changed.
    void Rezoom();
    void SetBorderWidth(int w);
    int BorderWidth() const { return border_; }
    void SetBorderColor(QColor c);
    QColor BorderColor() const { return color_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int border_ = 1;
    QColor color_ = Qt::red;
    QRect twips_;
};

// A straight line between two points of its parent, in twips (mouse events
// pass through), drawn at its window's zoom.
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
    // Its window's zoom changed.
    void Rezoom() { reshape(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void reshape();
    int penWidth() const;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int width_ = 1;
    QColor color_ = Qt::black;
};

}  // namespace korva::ui
