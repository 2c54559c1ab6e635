# Requires README to show SOURCE, byte for byte, as a fenced C block, so the
# quick start a reader copies is the one the tests compile and run.
#   cmake -DREADME=... -DSOURCE=... -P readme_quick_start.cmake
file(READ ${README} readme)
file(READ ${SOURCE} source)
string(FIND "${readme}" "```c\n${source}```\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not show ${SOURCE} as it is: copy the file into its C block again")
endif()
