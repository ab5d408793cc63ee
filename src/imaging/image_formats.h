#pragma once

// Qt's image formats looked up once, on the thread that is about to start
// helpers. Qt finds its image formats lazily, on the first QImageReader or
// QImageWriter of the process; when that first use came on two threads at once
// (the spin export's helper and its caller both writing PNG frames), the
// process's heap was damaged now and then and the program aborted later, at
// exit. Whoever starts threads that read or write pictures through Qt calls
// this first; it does its work once and is cheap after.

namespace korva::imaging {

void ReadyImageFormats();

}  // namespace korva::imaging
