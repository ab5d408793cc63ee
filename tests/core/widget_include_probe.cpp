// Compiled with the pure-logic library's own settings: it must not find
// Qt Widgets, so window code cannot creep into the pure logic.
#include <QWidget>
