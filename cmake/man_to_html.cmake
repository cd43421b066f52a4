# cmake -DMANDOC=... -DPAGE=... -DOUT=... -P man_to_html.cmake
#
# The manual page as one HTML page (`mandoc -T html`, its style sheet inside): the manual the
# window's Help menu opens. A page mandoc cannot read fails the build.
execute_process(COMMAND ${MANDOC} -T html ${PAGE} OUTPUT_FILE ${OUT}.part
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "mandoc -T html ${PAGE} failed (${rc}): ${err}")
endif()
file(RENAME ${OUT}.part ${OUT})
