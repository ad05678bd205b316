# Writes the AppStream metainfo from its template, with one <release> per
# entry of the package's changelog (newest first, as the changelog keeps
# them), so that software centres show the same history as the package.
#   cmake -DCHANGELOG=... -DTEMPLATE=... -DOUTPUT=... -P metainfo.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND dpkg-parsechangelog -l ${CHANGELOG} --all --format rfc822
  OUTPUT_VARIABLE entries
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-parsechangelog could not read ${CHANGELOG}")
endif()

function(xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(flush_item)
  if(item)
    xml_text("${item}" escaped)
    string(APPEND items "          <li>${escaped}</li>\n")
    set(items "${items}" PARENT_SCOPE)
    set(item "" PARENT_SCOPE)
  endif()
endfunction()

function(flush_release)
  if(version)
    # The date as the changelog's own time stamp gives it, in UTC.
    set(ENV{SOURCE_DATE_EPOCH} ${timestamp})
    string(TIMESTAMP date "%Y-%m-%d" UTC)
    string(APPEND releases "    <release version=\"${version}\" date=\"${date}\">\n"
           "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n    </release>\n")
    set(releases "${releases}" PARENT_SCOPE)
  endif()
endfunction()

set(releases "")
set(version "")
set(items "")
set(item "")
string(REPLACE ";" "\\;" entries "${entries}")
string(REPLACE "\n" ";" lines "${entries}")
foreach(line IN LISTS lines)
  if(line MATCHES "^Version: (.+)$")
    flush_item()
    flush_release()
    set(version "${CMAKE_MATCH_1}")
    set(items "")
  elseif(line MATCHES "^Timestamp: ([0-9]+)$")
    set(timestamp "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^   \\* (.+)$")
    flush_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^     +(.+)$" AND item)
    string(APPEND item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
flush_item()
flush_release()
string(REGEX REPLACE "\n$" "" releases "${releases}")

file(READ ${TEMPLATE} metainfo)
string(REPLACE "@RELEASES@" "${releases}" metainfo "${metainfo}")
file(WRITE ${OUTPUT} "${metainfo}")
