#pragma once

// Mouse events at window positions in twips, delivered as the window system
// delivers them: to the control under the pointer at the press, which keeps
// the mouse until the release; what a control leaves unhandled reaches its
// window. Twips are those of the window's designed layout, so the same
// positions reach the same controls at any zoom of the window.

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/zoom.h"

namespace korva::test {

class Mouse {
  public:
    explicit Mouse(QWidget& window) : window_(window) {}

    void press(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF at = pixels(x, y);
        QWidget* under = window_.childAt(at.toPoint());
        grab_ = under ? under : &window_;
        held_ |= button;
        send(QEvent::MouseButtonPress, at, button);
    }
    void move(double x, double y) { send(QEvent::MouseMove, pixels(x, y), Qt::NoButton); }
    void release(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        held_ &= ~Qt::MouseButtons(button);
        send(QEvent::MouseButtonRelease, pixels(x, y), button);
        grab_ = nullptr;
    }
    // Press, a few moves with the button held, release at the end.
    void drag(double x1, double y1, double x2, double y2) {
        press(x1, y1);
        for (int i = 1; i <= 4; ++i) move(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4);
        release(x2, y2);
    }

  private:
    QPointF pixels(double x, double y) const {
        const double zoom = ui::WindowZoom(&window_);
        return QPointF(x * zoom / 15.0, y * zoom / 15.0);
    }
    void send(QEvent::Type type, QPointF windowPos, Qt::MouseButton button) {
        QWidget* target = grab_ ? grab_.data() : &window_;
        const QPointF local = target->mapFrom(&window_, windowPos);
        QMouseEvent e(type, local, target->mapToGlobal(local), button, held_, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }

    QWidget& window_;
    QPointer<QWidget> grab_;
    Qt::MouseButtons held_;
};

}  // namespace korva::test
