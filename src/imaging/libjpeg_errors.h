#pragma once

// libjpeg's error plumbing as this program uses it. libjpeg reports errors
// through a callback that must not return: it jumps back to the setjmp of the
// function that called into the codec, which must hold nothing that needs
// destroying across the jump. A warning (a damaged or cut-short stream) is
// noted, never printed; the callers treat it as a failed read, as TurboJPEG
// does.

#include <cstdio>  // jpeglib.h needs FILE
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <csetjmp>

namespace korva::imaging::libjpeg {

struct ErrorJump {
    jpeg_error_mgr mgr;  // first, so the codec's pointer to it is a pointer to this
    std::jmp_buf jump;
    bool warned = false;
};

[[noreturn]] inline void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

inline void NoteWarning(j_common_ptr info, int level) {
    if (level < 0) reinterpret_cast<ErrorJump*>(info->err)->warned = true;
}

inline void Prepare(ErrorJump& error, j_common_ptr info) {
    info->err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JumpBack;
    error.mgr.emit_message = NoteWarning;
}

inline void MessageOf(j_common_ptr info, char (&text)[JMSG_LENGTH_MAX]) {
    (*info->err->format_message)(info, text);
}

}  // namespace korva::imaging::libjpeg
