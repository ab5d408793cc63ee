# The program's own texts are marked for Qt's translation tools, the original
# program's captions and messages are not, and the committed template
# (translations/korva-imaging.ts) holds exactly the texts marked now, so a
# translator starting from it misses none.
# Run as: cmake -DSOURCE_DIR=... -DLUPDATE=... -DWORK_DIR=... -P check_marked.cmake

file(MAKE_DIRECTORY ${WORK_DIR})
set(fresh ${WORK_DIR}/fresh.ts)
file(REMOVE ${fresh})
execute_process(
    COMMAND ${LUPDATE} -silent ${SOURCE_DIR}/src/ui ${SOURCE_DIR}/src/app -ts ${fresh}
            -no-obsolete -locations none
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
        "Image Folder %1 not found.")
    string(FIND "${marked}" "<source>${own}" at)
    if(at EQUAL -1)
        list(APPEND failed "not marked: ${own}")
    endif()
endforeach()
# Captions and messages of the original program stay as written, unmarked.
foreach(original "START" "Test Shot" "Live View" "Left" "Right" "Status"
        "Choose Auto Save and/or CF Card to save your images")
    string(FIND "${marked}" "<source>${original}</source>" at)
    if(NOT at EQUAL -1)
        list(APPEND failed "marked, but the original program's own: ${original}")
    endif()
endforeach()

sources(${SOURCE_DIR}/translations/korva-imaging.ts committed)
if(NOT "${marked}" STREQUAL "${committed}")
    list(APPEND failed "translations/korva-imaging.ts is out of date: run lupdate src/ui src/app -ts translations/korva-imaging.ts -no-obsolete -locations none")
endif()

if(failed)
    string(REPLACE ";" "\n" failed "${failed}")
    message(FATAL_ERROR "${failed}")
endif()
