# Checks that the source tree keeps its layers, as docs/architecture.md lists
# them. Run with:
#   cmake -DSOURCE_DIR=<repo> -P tests/layers/check_layers.cmake
#
# The page's table "Layers" has one row per folder of src/:
#   | `src/camera/` | korva_core, korva_devices | `core` `imaging` `camera` | ... |
# A file under a folder may include project headers only from the folders its
# row names (the first part of an include path: "camera/camera.h" -> camera).
# Every folder of src/ must have a row, and every `src/...` path the page names
# must exist, so the page cannot go stale silently. Device and picture folders
# (all but ui and app) must not include Qt Widgets headers either. A source
# comment that points the reader at another file ("(ui/main/slew.cpp)") must
# name a file that exists under src/, so such pointers cannot go stale either.
#
# A folder inside a layer's folder may have a row of its own
# (`src/imaging/labels/`): its files follow that row, not the enclosing one's,
# and every folder inside a layer's folder (but ui's window groups) must have
# one. A large library is included only by the folder that brings it: the
# barcode library only by src/imaging/labels/, OpenCV only by
# src/imaging/cutout/, Little CMS only by src/imaging/colour/, libavcodec and
# its kin only by src/imaging/video/. Each folder's files are in its own
# namespace (see below).

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_layers: set -DSOURCE_DIR=<repository>")
endif()
set(doc "${SOURCE_DIR}/docs/architecture.md")
if(NOT EXISTS "${doc}")
    message(FATAL_ERROR "check_layers: ${doc} is missing")
endif()
file(STRINGS "${doc}" lines)

set(folders "")
set(failures "")
foreach(line IN LISTS lines)
    # (The window groups' table, `src/ui/main/` and so on, is not a layer table.)
    if(line MATCHES "^\\| `src/([a-z_]+(/[a-z_]+)?)/` \\|[^|]*\\|([^|]*)\\|")
        set(folder "${CMAKE_MATCH_1}")
        set(includes_column "${CMAKE_MATCH_3}")
        if(folder MATCHES "^ui/")
            continue()
        endif()
        string(REGEX MATCHALL "`[a-z_]+`" allowed "${includes_column}")
        string(REPLACE "`" "" allowed "${allowed}")
        list(APPEND folders "${folder}")
        set(allowed_${folder} "${allowed}")
    endif()
endforeach()
if(NOT folders)
    message(FATAL_ERROR "check_layers: no layer rows found in ${doc}")
endif()

# Every folder of src/ has a row.
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*")
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SOURCE_DIR}/src/${entry}" AND NOT entry IN_LIST folders)
        list(APPEND failures "src/${entry}/ has no row in the layer table of docs/architecture.md")
    endif()
endforeach()

# Every folder inside a layer's folder has a row too (the window groups of ui
# have a table of their own).
foreach(folder IN LISTS folders)
    if(folder MATCHES "/" OR folder STREQUAL "ui")
        continue()
    endif()
    file(GLOB inner LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/${folder}/*")
    foreach(entry IN LISTS inner)
        if(IS_DIRECTORY "${SOURCE_DIR}/src/${entry}" AND NOT entry IN_LIST folders)
            list(APPEND failures "src/${entry}/ has no row in the layer table of docs/architecture.md")
        endif()
    endforeach()
endforeach()

# The large libraries and the one folder each may be included from.
set(library_headers "ZXing|opencv2|lcms2|libavcodec|libavformat|libavutil|libswscale")
set(library_folder_ZXing "imaging/labels")
set(library_folder_opencv2 "imaging/cutout")
set(library_folder_lcms2 "imaging/colour")
foreach(lib libavcodec libavformat libavutil libswscale)
    set(library_folder_${lib} "imaging/video")
endforeach()

# Qt Widgets headers: the window toolkit.
set(widget_headers "QtWidgets|QApplication|QWidget|QLabel|QPushButton|QCheckBox|QComboBox|QLineEdit|QSlider|QScrollBar|QListWidget|QMessageBox|QFileDialog|QColorDialog|QInputDialog|QDialog|QMainWindow|QRadioButton|QGroupBox|QFrame|QProgressBar|QTextEdit|QMenu|QMenuBar")

# The row of the layer table a source file follows: the longest folder of the
# table that holds it (`src/imaging/labels/x.h` -> imaging/labels), or "".
function(owner_folder file out)
    get_filename_component(dir "${file}" DIRECTORY)
    string(REGEX REPLACE "^src/" "" dir "${dir}")
    set(owner "")
    foreach(candidate IN LISTS folders)
        if(dir STREQUAL candidate OR dir MATCHES "^${candidate}/")
            string(LENGTH "${candidate}" len)
            string(LENGTH "${owner}" best)
            if(len GREATER best)
                set(owner "${candidate}")
            endif()
        endif()
    endforeach()
    set(${out} "${owner}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/${folder}/*.h"
         "${SOURCE_DIR}/src/${folder}/*.cpp")
    foreach(f IN LISTS files)
        # A file in a folder with a row of its own follows that row.
        owner_folder("${f}" owner)
        if(NOT owner STREQUAL folder)
            continue()
        endif()
        file(STRINGS "${SOURCE_DIR}/${f}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(inc IN LISTS includes)
            if(inc MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
                set(target "${CMAKE_MATCH_1}")
                if(NOT target IN_LIST allowed_${folder})
                    string(STRIP "${inc}" inc)
                    list(APPEND failures "${f}: ${inc} (src/${folder}/ may include: ${allowed_${folder}})")
                endif()
            elseif(NOT folder STREQUAL "ui" AND NOT folder STREQUAL "app"
                   AND inc MATCHES "#[ \t]*include[ \t]*<(${widget_headers})[>/]")
                string(STRIP "${inc}" inc)
                list(APPEND failures "${f}: ${inc} (a window header in device or picture code)")
            elseif(inc MATCHES "#[ \t]*include[ \t]*<(${library_headers})[>/.]")
                set(lib "${CMAKE_MATCH_1}")
                if(NOT folder STREQUAL library_folder_${lib})
                    string(STRIP "${inc}" inc)
                    list(APPEND failures "${f}: ${inc} (only src/${library_folder_${lib}}/ includes ${lib})")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

# Every path the page names exists.
file(READ "${doc}" text)
string(REGEX MATCHALL "`(src|tests|bench|scripts|data|docs|examples)/[A-Za-z0-9_./-]*`" named "${text}")
list(REMOVE_DUPLICATES named)
foreach(n IN LISTS named)
    string(REPLACE "`" "" path "${n}")
    if(NOT EXISTS "${SOURCE_DIR}/${path}")
        list(APPEND failures "docs/architecture.md names ${path}, which does not exist")
    endif()
endforeach()

# Every file a source comment points at exists.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
string(JOIN "|" folder_alt ${folders})
foreach(f IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${f}" comments REGEX "//.*(${folder_alt})/[a-z0-9_/]+\\.(h|cpp)")
    foreach(c IN LISTS comments)
        string(REGEX REPLACE "^.*//" "" c "${c}")
        string(REGEX MATCHALL "(${folder_alt})/[a-z0-9_/]+\\.(h|cpp)" pointed "${c}")
        foreach(p IN LISTS pointed)
            if(NOT EXISTS "${SOURCE_DIR}/src/${p}")
                list(APPEND failures "${f}: a comment names ${p}, which is not under src/")
            endif()
        endforeach()
    endforeach()
endforeach()

# Every file opens its folder's namespace only (or one nested in it): korva::
# and the folder's path, `src/imaging/labels/` -> korva::imaging::labels, and
# every window group of ui in korva::ui. A block that only declares another
# folder's classes ahead (`namespace korva::core { class Clock; }`) may name
# that folder's namespace.
foreach(f IN LISTS sources)
    owner_folder("${f}" owner)
    if(NOT owner)
        continue()
    endif()
    string(REPLACE "/" "::" expected "korva::${owner}")
    file(READ "${SOURCE_DIR}/${f}" text)
    # (Semicolons would split the text into a list.)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REGEX REPLACE "namespace korva[a-z_:]*[ \t]*\{[ \t\n]*(((class|struct)[ \t]+[A-Za-z_0-9]+<semicolon>)[ \t\n]*)+\}"
           "" text "${text}")
    string(REGEX MATCHALL "namespace[ \t]+korva[a-z_:]*[ \t]*\{" opened "${text}")
    foreach(o IN LISTS opened)
        string(REGEX REPLACE "namespace[ \t]+(korva[a-z_:]*).*" "\\1" ns "${o}")
        if(NOT ns STREQUAL expected AND NOT ns MATCHES "^${expected}::")
            list(APPEND failures "${f}: opens namespace ${ns} (files under src/${owner}/ are in ${expected})")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " report)
    message(FATAL_ERROR "The layers are broken:\n  ${report}")
endif()
list(LENGTH folders n)
message(STATUS "Layers kept: ${n} folders checked against docs/architecture.md")
