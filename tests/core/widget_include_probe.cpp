// Compiled with the pure-logic library's include paths only: it must not find
// Qt Widgets, so window code cannot creep into the pure logic.
#include <QWidget>
