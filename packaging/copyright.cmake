# Writes the package's copyright file: the reader's own paragraphs, then one
# paragraph per notice of the web libraries compiled into the program, each
# with its text taken from the library as installed for the build.
#   cmake -DHEADER=... -DMODULES=.../node_modules -DOUTPUT=... -P copyright.cmake
cmake_minimum_required(VERSION 3.25)

# notice file | files it covers | licence | where the full text of a licence
# that Debian ships begins in the notice ("^" for all of it) | that licence
# in /usr/share/common-licenses, which is referred to instead.
set(notices
  "pdfjs-dist/LICENSE|pdfjs-dist/build/*|Apache-2.0|^|Apache-2.0"
  "pdfjs-dist/wasm/LICENSE_PDFJS_JBIG2|pdfjs-dist/wasm/jbig2*|Apache-2.0|^|Apache-2.0"
  "pdfjs-dist/wasm/LICENSE_JBIG2|pdfjs-dist/wasm/jbig2*|BSD-3-clause and Apache-2.0|Apache License\n|Apache-2.0"
  "pdfjs-dist/wasm/LICENSE_PDFJS_OPENJPEG|pdfjs-dist/wasm/openjpeg*|BSD-2-clause||"
  "pdfjs-dist/wasm/LICENSE_OPENJPEG|pdfjs-dist/wasm/openjpeg*|BSD-2-clause||"
  "pdfjs-dist/wasm/LICENSE_PDFJS_QCMS|pdfjs-dist/wasm/qcms*|Apache-2.0|^|Apache-2.0"
  "pdfjs-dist/wasm/LICENSE_QCMS|pdfjs-dist/wasm/qcms*|Expat||"
  "pdfjs-dist/wasm/LICENSE_PDFJS_QUICKJS|pdfjs-dist/wasm/quickjs*|Apache-2.0|^|Apache-2.0"
  "pdfjs-dist/wasm/LICENSE_QUICKJS|pdfjs-dist/wasm/quickjs*|Expat||"
  "pdfjs-dist/cmaps/LICENSE|pdfjs-dist/cmaps/*|BSD-3-clause||"
  "pdfjs-dist/standard_fonts/LICENSE_FOXIT|pdfjs-dist/standard_fonts/Foxit*|BSD-3-clause||"
  "pdfjs-dist/standard_fonts/LICENSE_LIBERATION|pdfjs-dist/standard_fonts/Liberation*|GPL-2 with font exception|The text of the GNU General Public License|GPL-2"
  "vue/LICENSE|vue/* @vue/*|Expat||"
  "lucide-vue-next/LICENSE|lucide-vue-next/*|ISC||")

file(READ ${HEADER} copyright)
foreach(notice IN LISTS notices)
  string(REPLACE "|" ";" fields "${notice}")
  list(GET fields 0 notice_file)
  list(GET fields 1 covered)
  list(GET fields 2 licence)
  list(GET fields 3 shipped_from)
  list(GET fields 4 shipped)
  file(READ ${MODULES}/${notice_file} text)
  string(REPLACE "\r" "" text "${text}")
  if(shipped_from STREQUAL "^")
    set(text "")
  elseif(shipped_from)
    string(FIND "${text}" "${shipped_from}" start)
    if(start EQUAL -1)
      message(FATAL_ERROR "${notice_file} no longer holds '${shipped_from}'")
    endif()
    string(SUBSTRING "${text}" 0 ${start} text)
  endif()
  # The text as a field's continuation: every line indented by one space,
  # an empty line written as " ".
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REGEX REPLACE "[\n \t]+$" "" text "${text}")
  if(shipped)
    if(text)
      string(APPEND text "\n\n")
    endif()
    string(APPEND text "On Debian systems the full text of the licence ${shipped} is in\n"
           "/usr/share/common-licenses/${shipped}.")
  endif()
  string(REPLACE "\n" "\n " text " ${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  string(APPEND copyright "\nFiles: ${covered}\nCopyright: the holders named in the notice below\n"
         "License: ${licence}\n${text}\n")
endforeach()
file(WRITE ${OUTPUT} "${copyright}")
