# Runs PROGRAM and requires exit status 0 and an output whose lines match, one
# for one, the regular expressions in the lines of EXPECTED (each anchored at
# both ends).
#   cmake -DPROGRAM=... -DEXPECTED=... -P expect_output.cmake
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status}:\n${output}${errors}")
endif()
file(STRINGS ${EXPECTED} patterns)
string(REGEX REPLACE "\n$" "" output "${output}")
# A semicolon in the output would split a line: the lines become a CMake list.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
list(LENGTH patterns pattern_count)
list(LENGTH lines line_count)
if(NOT pattern_count EQUAL line_count)
  message(FATAL_ERROR "expected ${pattern_count} lines, got ${line_count}:\n${output}")
endif()
math(EXPR last "${line_count} - 1")
foreach(index RANGE ${last})
  list(GET patterns ${index} pattern)
  list(GET lines ${index} line)
  if(NOT line MATCHES "^${pattern}$")
    math(EXPR number "${index} + 1")
    message(FATAL_ERROR "line ${number} is\n  ${line}\nand does not match\n  ${pattern}")
  endif()
endforeach()
