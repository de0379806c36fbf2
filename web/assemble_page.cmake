# Writes the page (OUTPUT): the shell (SHELL) with, in place of its
# placeholders,
#   {{{ MODULE }}}         the demo's module (WASM) gzip-compressed, in base64,
#                          in an element that is no script to run, and the
#                          starter (START) that has it decompressed and
#                          compiled while the parser goes on with the page;
#   {{{ SCRIPT }}}         the demo's JavaScript (SCRIPT), as it is;
#   {{{ TEXTURE_MAKER }}}  the texture maker's worker script and module
#                          (MAKER_SCRIPT, MAKER_WASM) as one gzip stream in
#                          base64, read only when a photo comes;
#   {{{ CLIP_MAKER }}}     the clip maker's worker script and the MP4 muxer
#                          after it (CLIP_SCRIPT, CLIP_MUXER: the muxer's "use
#                          strict" is then no directive for the whole worker),
#                          and its module (CLIP_WASM), likewise, read only when
#                          a clip is asked for.
# Base64 of the compressed bytes is some 0.55 of base64 of the raw module,
# less for the parser to pass over and for the page to decode.
foreach(part SHELL START SCRIPT WASM MAKER_SCRIPT MAKER_WASM CLIP_SCRIPT CLIP_MUXER CLIP_WASM OUTPUT)
  if(NOT DEFINED ${part})
    message(FATAL_ERROR "assemble_page.cmake needs -D${part}=")
  endif()
endforeach()

# gzip, then base64 on one line, of the files given.
function(packed out)
  execute_process(COMMAND cat ${ARGN} COMMAND gzip -9 -n -c COMMAND base64 -w 0
                  OUTPUT_VARIABLE text RESULTS_VARIABLE results)
  foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "cannot pack ${ARGN}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A script inline in the page must not close its element early.
function(inline_script out file)
  file(READ "${file}" text)
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</script" closing)
  string(FIND "${lower}" "<!--" comment)
  if(closing GREATER_EQUAL 0 OR comment GREATER_EQUAL 0)
    message(FATAL_ERROR "${file} holds </script or <!--, which would end its element in the page")
  endif()
  set(${out} "<script>${text}</script>" PARENT_SCOPE)
endfunction()

file(READ "${SHELL}" page)
foreach(placeholder MODULE SCRIPT TEXTURE_MAKER CLIP_MAKER)
  string(FIND "${page}" "{{{ ${placeholder} }}}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${SHELL} has no {{{ ${placeholder} }}}")
  endif()
endforeach()

packed(module "${WASM}")
inline_script(start "${START}")
inline_script(script "${SCRIPT}")
packed(maker "${MAKER_SCRIPT}" "${MAKER_WASM}")
file(SIZE "${MAKER_SCRIPT}" maker_script_bytes)
packed(clip "${CLIP_SCRIPT}" "${CLIP_MUXER}" "${CLIP_WASM}")
file(SIZE "${CLIP_SCRIPT}" clip_script_bytes)
file(SIZE "${CLIP_MUXER}" clip_muxer_bytes)
math(EXPR clip_script_bytes "${clip_script_bytes} + ${clip_muxer_bytes}")

string(REPLACE "{{{ MODULE }}}"
       "<script id=\"module\" type=\"application/octet-stream\">${module}</script>\n${start}" page "${page}")
string(REPLACE "{{{ SCRIPT }}}" "${script}" page "${page}")
string(REPLACE "{{{ TEXTURE_MAKER }}}"
       "<script id=\"texture-maker\" type=\"application/octet-stream\" data-script-bytes=\"${maker_script_bytes}\">${maker}</script>"
       page "${page}")
string(REPLACE "{{{ CLIP_MAKER }}}"
       "<script id=\"clip-maker\" type=\"application/octet-stream\" data-script-bytes=\"${clip_script_bytes}\">${clip}</script>"
       page "${page}")
file(WRITE "${OUTPUT}.partial" "${page}")
file(RENAME "${OUTPUT}.partial" "${OUTPUT}")
