# The embedded-surface example until just after its first crack, once with 1
# worker and once with 8: both runs succeed, print one line per frame, and
# write the same bytes into every frame file; the last frame shows inner
# faces.
#   cmake -DPROGRAM=... -DSCRATCH=<a folder this test may fill> -P embedded_surface.cmake
set(frames 48)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
foreach(workers IN ITEMS 1 8)
  execute_process(COMMAND ${PROGRAM} --workers ${workers} --frames ${frames} --every 16
                          --output ${SCRATCH}/workers_${workers}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "with ${workers} workers the example ended with ${status}:\n${output}${errors}")
  endif()
  string(REGEX MATCHALL "\n +[0-9]+\\.[0-9]+ +[0-9]+ +[0-9]+" frame_lines "${output}")
  list(LENGTH frame_lines frame_line_count)
  if(NOT frame_line_count EQUAL frames)
    message(FATAL_ERROR "with ${workers} workers: ${frame_line_count} frame lines, not ${frames}:\n${output}")
  endif()
  set(output_${workers} "${output}")
endforeach()
if(NOT output_1 STREQUAL output_8)
  message(FATAL_ERROR "the frame lines differ between 1 and 8 workers:\n${output_1}\n---\n${output_8}")
endif()
if(NOT output_1 MATCHES "\n +0\\.800 +[0-9]+ +[1-9][0-9]*\n$")
  message(FATAL_ERROR "no inner face is shown in the last frame:\n${output_1}")
endif()
foreach(frame IN ITEMS 0016 0032 0048)
  file(SHA256 ${SCRATCH}/workers_1/frame_${frame}.obj one)
  file(SHA256 ${SCRATCH}/workers_8/frame_${frame}.obj eight)
  if(NOT one STREQUAL eight)
    message(FATAL_ERROR "frame_${frame}.obj differs between 1 and 8 workers")
  endif()
endforeach()
