# Makes a throwaway translation of the template: every text translated as
# "[eo] " and itself, its %1, %2 ... kept, as a translator would fill it in.
# Run as: cmake -DTEMPLATE=... -DOUT=... -P throwaway.cmake

file(READ ${TEMPLATE} ts)
# Sources are escaped XML, so a text holds no "<".
string(REGEX REPLACE
    "<source>([^<]*)</source>([ \t\r\n]*)<translation type=\"unfinished\"></translation>"
    "<source>\\1</source>\\2<translation>[eo] \\1</translation>" ts "${ts}")
string(REPLACE "<TS version=\"2.1\">" "<TS version=\"2.1\" language=\"eo\">" ts "${ts}")
string(FIND "${ts}" "type=\"unfinished\"" left)
if(NOT left EQUAL -1)
    message(FATAL_ERROR "a text of the template was left untranslated")
endif()
file(WRITE ${OUT} "${ts}")
