# The surface-to-body example's command line and refusals: --help exits 0;
# a bad option exits 2 naming it; an open surface and a self-intersecting
# one (or one turned inward) stop after verification with the issues printed and exit 1; a closed
# OFF surface runs every stage and writes its frames.
#   cmake -DPROGRAM=... -DSCRATCH=<a folder this test may fill> -P surface_to_body.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

function(run expected_status pattern)
  execute_process(COMMAND ${PROGRAM} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "${ARGN}: exit ${status}, not ${expected_status}:\n${output}${errors}")
  endif()
  if(NOT "${output}${errors}" MATCHES "${pattern}")
    message(FATAL_ERROR "${ARGN}: no \"${pattern}\" in:\n${output}${errors}")
  endif()
endfunction()

run(0 "--material" --help)
run(2 "--edge needs a length above 0" --edge -1)
run(2 "no material preset is named" --material marble_cake)
run(2 "unknown option \"--bogus\"" --bogus 3)

# A tetrahedron's four faces, outward; without its last face it is open.
# Its three open edges count once each (they are reported for the vertex
# indices and again for the positions), and a line names only what its kind
# fills: an edge for an open edge, a face and an angle for a thin face.
set(corners "v 0 0 0\nv 1 0 0\nv 0 0.01 0\nv 0 0 1\n")
file(WRITE ${SCRATCH}/open.obj "${corners}f 1 3 2\nf 1 2 4\nf 1 4 3\n")
run(1 "\n  3 open edges \\(kind 1\\), unusable, first: edge \\(1, 2\\)\n  2 faces with a very small angle \\(kind 11\\), first: face 0, angle 0\\.573 degrees\n"
  ${SCRATCH}/open.obj --frames 1)
# Two closed tetrahedra that pass through each other.
file(WRITE ${SCRATCH}/crossing.off
  "OFF\n8 8 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0.2 0.2 -0.5\n1.2 0.2 -0.5\n0.2 1.2 -0.5\n0.2 0.2 0.5\n"
  "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n3 4 6 5\n3 4 5 7\n3 4 7 6\n3 5 6 7\n")
run(1 "edges passing through a face \\(kind 18\\), unusable" ${SCRATCH}/crossing.off --frames 1)
# An octahedron turned inside out.
file(WRITE ${SCRATCH}/inward.off
  "OFF\n6 8 0\n0.3 0 0\n-0.3 0 0\n0 0.3 0\n0 -0.3 0\n0 0 0.3\n0 0 -0.3\n"
  "3 0 4 2\n3 2 4 1\n3 1 4 3\n3 3 4 0\n3 2 5 0\n3 1 5 2\n3 3 5 1\n3 0 5 3\n")
run(1 "surface turned inward \\(kind 21\\), unusable" ${SCRATCH}/inward.off --frames 1)
# A missing file.
run(1 "cannot open" ${SCRATCH}/missing.obj)
# The same octahedron turned outward runs every stage.
file(WRITE ${SCRATCH}/octahedron.off
  "OFF\n6 8 0\n0.3 0 0\n-0.3 0 0\n0 0.3 0\n0 -0.3 0\n0 0 0.3\n0 0 -0.3\n"
  "3 0 2 4\n3 2 1 4\n3 1 3 4\n3 3 0 4\n3 2 0 5\n3 1 2 5\n3 3 1 5\n3 0 3 5\n")
run(0 "summary +2 frames" ${SCRATCH}/octahedron.off --edge 0.2 --frames 2 --output ${SCRATCH}/frames)
if(NOT EXISTS ${SCRATCH}/frames/frame_0002.obj)
  message(FATAL_ERROR "no frame_0002.obj was written")
endif()
