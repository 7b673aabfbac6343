# The registry's self-tests: each runs something the registry must refuse
# and passes only if it was refused, by its exit status and by its message
# (EXPECT, a regular expression):
#
#   cmake -DEXPECT=<regex> -P refused.cmake -- <command> [<arg>...]
#     The command must exit with a failure status.
#   cmake -DEXPECT=<regex> -DFIXTURE=<name> -DSTAGE=configure|test -DWORK=<dir>
#         -DORV_CMAKE=<cmake/orv.cmake> -DORV_TESTS=<tests folder>
#         -DGENERATOR=<generator> -DCXX=<compiler> [-DLAUNCHER=<launcher>] -P refused.cmake
#     Lays fixtures/<name> over fixtures/project in <dir>. With STAGE configure
#     its configure must fail; with STAGE test it must configure and build,
#     and then its tests must fail.
cmake_minimum_required(VERSION 3.25)

# The fixture's compiles are not the build's: they stay out of the build's
# ccache log (scripts/test).
unset(ENV{CCACHE_STATSLOG})

# run(<step> <command>...): runs a step that must succeed.
function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${step} failed (${status}), before the step that must be refused:\n${out}")
  endif()
endfunction()

# refused(<step> <command>...): runs the step that must be refused.
function(refused step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status STREQUAL "0")
    message(FATAL_ERROR "${step} succeeded; it must be refused with /${EXPECT}/:\n${out}")
  endif()
  if(NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "${step} failed (${status}), but without /${EXPECT}/:\n${out}")
  endif()
  # Only the matched text: the whole output may carry QtTest's failure
  # line, which fails this test.
  message(STATUS "${step} refused (${status}): ${CMAKE_MATCH_0}")
endfunction()

if(NOT DEFINED FIXTURE)
  set(command)
  set(after_dashes FALSE)
  foreach(i RANGE 1 ${CMAKE_ARGC})
    if(i EQUAL CMAKE_ARGC)
      break()
    endif()
    if(after_dashes)
      list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
      set(after_dashes TRUE)
    endif()
  endforeach()
  refused("${command}" ${command})
  return()
endif()

set(fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures)
file(REMOVE_RECURSE ${WORK})
# The fixture's files replace the project's of the same name; *.cpp.in
# become *.cpp.
foreach(from IN ITEMS project ${FIXTURE})
  file(GLOB_RECURSE files RELATIVE ${fixtures}/${from} ${fixtures}/${from}/*)
  foreach(f IN LISTS files)
    string(REGEX REPLACE "\\.cpp\\.in$" ".cpp" to ${WORK}/source/${f})
    get_filename_component(dir ${to} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${fixtures}/${from}/${f} ${to})
  endforeach()
endforeach()

set(configure ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}
    -DORV_CMAKE=${ORV_CMAKE} -DORV_TESTS=${ORV_TESTS})
if(STAGE STREQUAL "configure")
  refused("configure of ${FIXTURE}" ${configure})
elseif(STAGE STREQUAL "test")
  run("configure of ${FIXTURE}" ${configure})
  run("build of ${FIXTURE}" ${CMAKE_COMMAND} --build ${WORK}/build)
  get_filename_component(bin ${CMAKE_COMMAND} DIRECTORY)
  refused("tests of ${FIXTURE}" ${bin}/ctest --test-dir ${WORK}/build)
else()
  message(FATAL_ERROR "STAGE must be configure or test, not '${STAGE}'")
endif()
