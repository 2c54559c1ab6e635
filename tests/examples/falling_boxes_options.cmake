# The command line of the falling-boxes example, case by case: the exit status
# and the first line of what it prints for each refusal, and that --help and
# a good command line succeed.
#   cmake -DPROGRAM=... -DSCRATCH=<a folder this test may fill> -P falling_boxes_options.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(WRITE ${SCRATCH}/a_file "not a folder\n")

set(failures 0)
# expect(<exit status> <first line of stderr, or of stdout for status 0> <arguments>...)
function(expect status first_line)
  execute_process(COMMAND ${PROGRAM} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(status EQUAL 0)
    set(shown "${output}")
  else()
    set(shown "${errors}")
  endif()
  string(REGEX REPLACE "\n.*" "" line "${shown}")
  if(NOT result EQUAL status OR NOT line STREQUAL first_line)
    message(SEND_ERROR "with arguments [${ARGN}]:\n  expected status ${status} and \"${first_line}\"\n"
                       "  got status ${result} and \"${line}\"\n${errors}")
  endif()
endfunction()

set(usage "usage: ${PROGRAM} [--workers N] [--frames N] [--substeps N] [--output DIR [--every N]]")
expect(0 "${usage}" --help)
expect(0 "${usage}" --frames 1 -h)
expect(2 "error: --frames needs a whole number from 0 to 1000000, not \"ten\"" --frames ten)
expect(2 "error: --frames needs a whole number from 0 to 1000000, not \"-1\"" --frames -1)
expect(2 "error: --frames needs a whole number from 0 to 1000000, not \"3x\"" --frames 3x)
expect(2 "error: --frames needs a whole number from 0 to 1000000, not \"99999999999999999999\""
       --frames 99999999999999999999)
expect(2 "error: --workers needs a whole number from 1 to 1024, not \"0\"" --workers 0)
expect(2 "error: --substeps needs a whole number from 1 to 1000, not \"1001\"" --substeps 1001)
expect(2 "error: --every needs a whole number from 1 to 1000000, not \"0\"" --every 0 --output ${SCRATCH}/out)
expect(2 "error: unknown option \"--colour\"" --colour red)
expect(2 "error: unknown option \"frames\"" frames 10)
expect(2 "error: --frames needs a value" --workers 2 --frames)
expect(2 "error: --output needs a value" --output)
expect(2 "error: --every needs --output: it says how often to write into the output folder" --every 10)
expect(2 "error: --output \"${SCRATCH}/a_file\": exists and is not a folder" --output ${SCRATCH}/a_file)
expect(2 "error: --output \"${SCRATCH}/a_file/frames\": cannot create the folder: Not a directory"
       --output ${SCRATCH}/a_file/frames)
expect(2 "error: --output \"${SCRATCH}/missing/frames\": cannot create the folder: No such file or directory"
       --output ${SCRATCH}/missing/frames)
# The folder is checked before anything is simulated: a refused run leaves none behind.
if(EXISTS ${SCRATCH}/out)
  message(SEND_ERROR "a refused command line created its output folder")
endif()

# A short good run creates the folder, explains its columns before the first
# frame line and writes the frames asked for.
expect(0 "libvossic 0.2.0: falling boxes" --frames 2 --every 1 --output ${SCRATCH}/out --workers 2)
execute_process(COMMAND ${PROGRAM} --frames 2 OUTPUT_VARIABLE output)
if(NOT output MATCHES "\ncolumns: time \\(s\\), [^\n]*\n[^\n]*asleep[^\n]*\n +time +substeps +awake +contacts +face events +asleep\n +0\\.017 +4 +[0-9]+ +[0-9]+ +0 +-\n")
  message(SEND_ERROR "the legend, the column heads or the first frame line are not as expected:\n${output}")
endif()
foreach(frame IN ITEMS 0001 0002)
  if(NOT EXISTS ${SCRATCH}/out/frame_${frame}.obj)
    message(SEND_ERROR "the good run did not write frame_${frame}.obj")
  endif()
endforeach()
