# The program's own texts are marked for Qt's translation tools, the original
# program's captions and messages are not, and the committed template
# (translations/korva-imaging.ts) holds exactly the texts marked now, so a
# translator starting from it misses none.
# Run as: cmake -DSOURCE_DIR=... -DLUPDATE=... -DWORK_DIR=... -P check_marked.cmake

file(MAKE_DIRECTORY ${WORK_DIR})
set(fresh ${WORK_DIR}/fresh.ts)
file(REMOVE ${fresh})
execute_process(
    COMMAND ${LUPDATE} -silent -I ${SOURCE_DIR}/src ${SOURCE_DIR}/src/ui ${SOURCE_DIR}/src/app
            -ts ${fresh} -no-obsolete -locations none
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT EXISTS ${fresh})
    message(FATAL_ERROR "lupdate failed (${rc})")
endif()

function(sources file out)
    file(STRINGS ${file} lines REGEX "<source>")
    list(SORT lines)
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()
sources(${fresh} marked)

set(failed "")
# Texts of this program's own, one of each window that has them.
foreach(own "Fit the screen" "Files and Numbering" "Controller" "Magnifier"
        "This camera cannot drive its focus from the computer" "Key: %1"
        "Image Folder %1 not found." "Live view not started: %1" "Camera did not fire: %1"
        "Not cropped: no picture on display" "Resume the run at frame %1 of %2?"
        "Settings not saved." "Export Spin" "The camera does not offer %1"
        "Histogram: %1 cannot be read" "Label not taken: File Name")
    string(FIND "${marked}" "<source>${own}" at)
    if(at EQUAL -1)
        list(APPEND failed "not marked: ${own}")
    endif()
endforeach()
# The program's established captions and messages stay as written, unmarked.
foreach(established "START" "Test Shot" "Live View" "Left" "Right" "Status"
        "Choose Auto Save and/or CF Card to save your images")
    string(FIND "${marked}" "<source>${established}</source>" at)
    if(NOT at EQUAL -1)
        list(APPEND failed "marked, but an established caption or message: ${established}")
    endif()
endforeach()

# A window's tr() translates in its class's full name ("korva::ui::Form2"), and
# the texts marked outside a window name one too: a context without it is one
# lupdate could not place in its class (an include it did not find), and the
# program would never find its translations.
file(STRINGS ${fresh} contexts REGEX "<name>")
foreach(context ${contexts})
    if(NOT context MATCHES "<name>korva::[a-z]+::[A-Za-z0-9_]+</name>")
        string(STRIP "${context}" context)
        list(APPEND failed "a context the program does not translate in: ${context}")
    endif()
endforeach()

sources(${SOURCE_DIR}/translations/korva-imaging.ts committed)
if(NOT "${marked}" STREQUAL "${committed}")
    list(APPEND failed "translations/korva-imaging.ts is out of date: run lupdate -I src src/ui src/app -ts translations/korva-imaging.ts -no-obsolete -locations none")
endif()

if(failed)
    string(REPLACE ";" "\n" failed "${failed}")
    message(FATAL_ERROR "${failed}")
endif()
