# cmake -DBUILD_DIR=... -DSTAGE_DIR=... -DLAYOUT=... -DBUILD_PROGRAM=... -DDESKTOP_FILE_VALIDATE=...
#       -DAPPSTREAMCLI=... -DUPDATE_MIME_DATABASE=... -DTIMEOUT=... -P check_install.cmake
#
# Installs the build into STAGE_DIR with DESTDIR, then checks the installed tree: exactly the
# expected files at their freedesktop paths, PNG icons of their nominal sizes, the desktop entry
# and the metainfo passing their validators and naming each other and the icon by one id, the MIME
# type registering *.sfv in any case, the HTML manual made from the manual page where the window
# looks for it, and the installed program (whose folder holds no module)
# loading its window module by the path baked into it. Every problem found is reported; any
# problem fails the test.
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR STAGE_DIR LAYOUT BUILD_PROGRAM DESKTOP_FILE_VALIDATE APPSTREAMCLI
    UPDATE_MIME_DATABASE TIMEOUT)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set; is the tool it names installed? (scripts/setup.sh)")
  endif()
endforeach()
include(${LAYOUT})

set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
  message(STATUS "PROBLEM: ${text}")
endmacro()

# run(NAME COMMAND...): runs the command; NAME_rc, NAME_out, NAME_err hold what it did.
macro(run name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE ${name}_rc OUTPUT_VARIABLE ${name}_out
    ERROR_VARIABLE ${name}_err)
endmacro()

# --- install ------------------------------------------------------------------------------------
file(REMOVE_RECURSE ${STAGE_DIR})
set(ENV{DESTDIR} ${STAGE_DIR})
run(install ${CMAKE_COMMAND} --install ${BUILD_DIR})
unset(ENV{DESTDIR})
if(NOT install_rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${install_rc}):\n${install_out}${install_err}")
endif()

set(id ${TALLWICK_APP_ID})
set(bin ${STAGE_DIR}${TALLWICK_INSTALL_FULL_BINDIR})
set(lib ${STAGE_DIR}${TALLWICK_INSTALL_FULL_LIBDIR})
set(share ${STAGE_DIR}${TALLWICK_INSTALL_FULL_DATADIR})
set(desktop_file ${share}/applications/${id}.desktop)
set(metainfo_file ${share}/metainfo/${id}.metainfo.xml)
set(mime_file ${share}/mime/packages/${id}.xml)
set(manual_file ${share}/doc/tallwick/tallwick.html)

# --- the files, all of them and nothing else ------------------------------------------------------
set(expected
  ${bin}/tallwick
  ${STAGE_DIR}${TALLWICK_INSTALL_FULL_MANDIR}/man1/tallwick.1
  ${lib}/tallwick/libtallwick_window.so
  ${desktop_file}
  ${metainfo_file}
  ${mime_file}
  ${share}/icons/hicolor/scalable/apps/${id}.svg
  ${manual_file})
foreach(size IN LISTS TALLWICK_ICON_SIZES)
  list(APPEND expected ${share}/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${STAGE_DIR}/*)
list(SORT expected)
list(SORT installed)
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(unexpected ${installed})
list(REMOVE_ITEM unexpected ${expected})
foreach(file IN LISTS missing)
  problem("not installed: ${file}")
endforeach()
foreach(file IN LISTS unexpected)
  problem("installed but not expected: ${file}")
endforeach()

# PNG: the width and the height are the 4-byte big-endian numbers at offsets 16 and 20.
foreach(size IN LISTS TALLWICK_ICON_SIZES)
  set(png ${share}/icons/hicolor/${size}x${size}/apps/${id}.png)
  if(EXISTS ${png})
    file(READ ${png} signature LIMIT 8 HEX)
    file(READ ${png} dimensions OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING ${dimensions} 0 8 width)
    string(SUBSTRING ${dimensions} 8 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a")
      problem("${png}: not a PNG")
    elseif(NOT width EQUAL size OR NOT height EQUAL size)
      problem("${png}: ${width}x${height}, not ${size}x${size}")
    endif()
  endif()
endforeach()

# The program's folder holds no module, so only the baked relative path can lead to it.
set(module_seen_by_program ${bin}/${TALLWICK_MODULE_DIR_FROM_BINDIR}/libtallwick_window.so)
if(NOT EXISTS ${module_seen_by_program})
  problem("the program would look for its module at ${module_seen_by_program}: not there")
endif()
if(EXISTS ${bin}/libtallwick_window.so)
  problem("a module beside the installed program hides the installed module's path")
endif()

# --- the HTML manual, made from the manual page -----------------------------------------------
# Where the window looks for it, by the path relative to the program baked into the window.
set(manual_seen_by_window ${bin}/${TALLWICK_MANUAL_DIR_FROM_BINDIR}/tallwick.html)
if(NOT EXISTS ${manual_seen_by_window})
  problem("Help -> Tallwick Manual would look for it at ${manual_seen_by_window}: not there")
endif()
if(EXISTS ${manual_file})
  file(READ ${manual_file} manual)
  # The page's name line, as the manual page has it now.
  file(STRINGS ${TALLWICK_MANUAL_PAGE} name_line REGEX "^tallwick \\\\- ")
  string(REGEX REPLACE "^tallwick \\\\- " "" summary "${name_line}")
  if(NOT manual MATCHES "^<!DOCTYPE html>" OR NOT manual MATCHES "<title>TALLWICK\\(1\\)</title>")
    problem("${manual_file} is no HTML page of the manual")
  endif()
  string(FIND "${manual}" "${summary}" at)
  if(summary STREQUAL "" OR at EQUAL -1)
    problem("${manual_file} lacks the manual page's summary \"${summary}\"")
  endif()
  string(FIND "${manual}" "<style>" at)
  if(at EQUAL -1)
    problem("${manual_file} has no style sheet of its own")
  endif()
endif()

# --- validators -------------------------------------------------------------------------------
if(EXISTS ${desktop_file})
  run(dfv ${DESKTOP_FILE_VALIDATE} ${desktop_file})
  message(STATUS "desktop-file-validate: rc ${dfv_rc}\n${dfv_out}${dfv_err}")
  if(NOT dfv_rc EQUAL 0 OR "${dfv_out}${dfv_err}" MATCHES "(error|warning):")
    problem("desktop-file-validate rejects ${desktop_file}:\n${dfv_out}${dfv_err}")
  endif()
endif()
if(EXISTS ${metainfo_file})
  run(asv ${APPSTREAMCLI} validate --no-net --pedantic --explain ${metainfo_file})
  message(STATUS "appstreamcli validate: rc ${asv_rc}\n${asv_out}${asv_err}")
  if(NOT asv_rc EQUAL 0)
    problem("appstreamcli validate rejects ${metainfo_file}:\n${asv_out}${asv_err}")
  endif()
  # The tree as a software centre reads it: the metainfo with the desktop entry it launches.
  run(ast ${APPSTREAMCLI} validate-tree --no-net --pedantic --explain
    ${STAGE_DIR}${TALLWICK_INSTALL_PREFIX})
  message(STATUS "appstreamcli validate-tree: rc ${ast_rc}\n${ast_out}${ast_err}")
  if(NOT ast_rc EQUAL 0)
    problem("appstreamcli validate-tree rejects the installed tree:\n${ast_out}${ast_err}")
  endif()
endif()

# --- the MIME type, as the desktop's MIME database reads it -----------------------------------
if(EXISTS ${mime_file})
  # With the staging folder among the data folders, it has nothing to note but problems.
  set(ENV{XDG_DATA_DIRS} ${share})
  run(umd ${UPDATE_MIME_DATABASE} ${share}/mime)
  unset(ENV{XDG_DATA_DIRS})
  if(NOT umd_rc EQUAL 0 OR NOT umd_err STREQUAL "")
    problem("update-mime-database (${umd_rc}) on ${mime_file}:\n${umd_out}${umd_err}")
  endif()
  if(NOT EXISTS ${share}/mime/text/x-sfv.xml)
    problem("the MIME database holds no text/x-sfv")
  endif()
  if(EXISTS ${share}/mime/globs2)
    file(STRINGS ${share}/mime/globs2 globs REGEX ":text/x-sfv:")
    # weight:type:glob, followed by ":cs" only when the glob is case-sensitive
    if(NOT globs MATCHES "^[0-9]+:text/x-sfv:\\*\\.sfv$")
      problem("text/x-sfv globs are \"${globs}\", not the case-insensitive *.sfv")
    endif()
  endif()
  # A downloaded SHA256SUMS, or a Fedora image's list, opens with Tallwick.
  if(EXISTS ${share}/mime/globs2)
    # (Globs that match in any case are kept in lower case.)
    foreach(pair "text/x-sha256:sha256sums" "text/x-md5:\\*\\.md5" "text/x-checksum:checksum")
      string(REGEX MATCH "^[^:]+" type "${pair}")
      file(STRINGS ${share}/mime/globs2 globs REGEX ":${type}:")
      string(REPLACE "${type}:" "" glob "${pair}")
      if(NOT globs MATCHES "(^|;)[0-9]+:${type}:${glob}(;|$)")
        problem("${type} globs are \"${globs}\", without ${glob}")
      endif()
    endforeach()
  endif()
  if(EXISTS ${share}/mime/subclasses)
    file(STRINGS ${share}/mime/subclasses parents REGEX "^text/x-sfv ")
    if(NOT parents STREQUAL "text/x-sfv text/plain")
      problem("text/x-sfv is not a sub-class of text/plain (\"${parents}\")")
    endif()
  endif()
endif()

# --- one id throughout ------------------------------------------------------------------------
if(EXISTS ${desktop_file} AND EXISTS ${metainfo_file} AND EXISTS ${mime_file})
  # (Read whole: file(STRINGS) would escape the semicolons that separate the values.)
  file(READ ${desktop_file} entry)
  foreach(key Icon Exec MimeType)
    string(REGEX MATCH "\n${key}=([^\n]*)" line "\n${entry}")
    set(${key} "${CMAKE_MATCH_1}")
  endforeach()
  if(NOT Icon STREQUAL id)
    problem("the desktop entry's Icon=${Icon} names no installed icon (${id})")
  endif()
  if(NOT Exec STREQUAL "tallwick %F")
    problem("the desktop entry's Exec=${Exec} is not the installed program with its files")
  endif()
  file(READ ${mime_file} mime_xml)
  string(REGEX MATCHALL "<mime-type type=\"[^\"]+\"" declared "${mime_xml}")
  foreach(declaration IN LISTS declared)
    string(REGEX REPLACE "<mime-type type=\"([^\"]+)\"" "\\1" type "${declaration}")
    string(FIND ";${MimeType}" ";${type};" at)
    if(at EQUAL -1)
      problem("the desktop entry does not open ${type}, which Tallwick declares "
        "(MimeType=${MimeType})")
    endif()
  endforeach()
  if(NOT declared)
    problem("${mime_file} declares no MIME type")
  endif()

  file(READ ${metainfo_file} metainfo)
  foreach(part "<id>${id}</id>" "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
      "<binary>tallwick</binary>")
    string(FIND "${metainfo}" "${part}" at)
    if(at EQUAL -1)
      problem("the metainfo lacks ${part}")
    endif()
  endforeach()
  string(REGEX MATCH "<release version=\"([^\"]*)\"" newest "${metainfo}")
  if(NOT CMAKE_MATCH_1 STREQUAL TALLWICK_VERSION)
    problem("the metainfo's newest release is \"${CMAKE_MATCH_1}\", the project's version "
      "${TALLWICK_VERSION}: add a release entry")
  endif()
endif()

# --- the programs run -------------------------------------------------------------------------
if(EXISTS ${bin}/tallwick)
  run(version ${bin}/tallwick --version)
  if(NOT version_rc EQUAL 0 OR NOT version_out MATCHES "${TALLWICK_VERSION}")
    problem("tallwick --version (${version_rc}): ${version_out}${version_err}")
  endif()
endif()

# The window, offscreen in a home of its own: a program that cannot load its module says so and
# ends at once; one that loaded it shows the window until the time-out ends it.
set(home ${STAGE_DIR}-home)
file(REMOVE_RECURSE ${home})
file(MAKE_DIRECTORY ${home}/config ${home}/cache ${home}/data)
file(MAKE_DIRECTORY ${home}/runtime)
file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{HOME} ${home})
set(ENV{XDG_CONFIG_HOME} ${home}/config)
set(ENV{XDG_CACHE_HOME} ${home}/cache)
set(ENV{XDG_DATA_HOME} ${home}/data)
set(ENV{XDG_RUNTIME_DIR} ${home}/runtime)
set(ENV{QT_QPA_PLATFORM} offscreen)
foreach(program IN ITEMS ${bin}/tallwick ${BUILD_PROGRAM})
  if(NOT EXISTS ${program})
    continue()
  endif()
  run(window ${TIMEOUT} --kill-after=5 3 ${program})
  if(NOT window_rc EQUAL 124)
    problem("${program} did not keep its window open (${window_rc}):\n${window_err}")
  elseif(window_err MATCHES "cannot load the window")
    problem("${program}: ${window_err}")
  endif()
endforeach()

list(LENGTH problems count)
if(count GREATER 0)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "${count} problem(s) with the installed tree:\n${report}")
endif()
message(STATUS "installed tree in ${STAGE_DIR}: all checks passed")
