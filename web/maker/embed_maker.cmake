# Writes the page's shell (SHELL, with its {{{ TEXTURE_MAKER }}}) to OUTPUT
# with the texture maker's worker script (MAKER) in its place, in base64 in
# an element that is no script to run: the page reads it only when a photo
# comes, and the demo's own start does not parse it.
file(READ "${SHELL}" shell)
execute_process(COMMAND base64 -w 0 "${MAKER}" OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot encode ${MAKER}")
endif()
string(FIND "${shell}" "{{{ TEXTURE_MAKER }}}" at)
if(at LESS 0)
  message(FATAL_ERROR "${SHELL} has no {{{ TEXTURE_MAKER }}}")
endif()
string(REPLACE "{{{ TEXTURE_MAKER }}}"
       "<script id=\"texture-maker\" type=\"application/octet-stream\">${encoded}</script>" shell "${shell}")
file(WRITE "${OUTPUT}.partial" "${shell}")
file(RENAME "${OUTPUT}.partial" "${OUTPUT}")
