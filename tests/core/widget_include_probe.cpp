// Compiled with a device or picture library's own settings: it must not find
// Qt Widgets, so window code cannot creep into device and picture code.
#include <QWidget>
