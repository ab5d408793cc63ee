#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace korva {

// Moves the pointer to `pixel` of `window` with no button held, as the window
// system delivers it: to the control under the pointer (the window when there
// is none), from where Qt passes it on as it does for the operator's mouse.
inline void MovePointer(QWidget& window, QPoint pixel) {
    QWidget* target = window.childAt(pixel);
    if (!target) target = &window;
    QMouseEvent e(QEvent::MouseMove, QPointF(target->mapFrom(&window, pixel)),
                  QPointF(window.mapToGlobal(pixel)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

}  // namespace korva
