# Project helpers: libraries built from a folder's sources, and tests.

# Precompiled headers shared by the project's libraries and tests.
set(ORV_PCH_QT
    <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
    <QtCore/QHash> <QtCore/QMap> <QtCore/QPointer> <QtCore/QTimer>
    <QtCore/QDateTime> <QtCore/QTimeZone> <QtCore/QJsonObject>
    <QtCore/QJsonDocument> <QtCore/QJsonArray> <functional> <memory>
    <optional> <variant> <vector> <map> <string>)
set(ORV_PCH_WIDGETS <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout>
    <QtWidgets/QPushButton> <QtGui/QPainter> <QtGui/QColor>)
set(ORV_PCH_GRPC <grpcpp/grpcpp.h> <google/protobuf/message.h>
    <google/protobuf/any.pb.h>)
set(ORV_PCH_TEST <QtTest/QtTest> <QtTest/QSignalSpy>)

# The project's libraries are shared while tests are built: some 70 test
# programs then link a few small objects each instead of copying every
# library into each of them. Default visibility keeps the symbol of a
# global (an inline Provider, a function's static) one object per process.
if(ORV_SHARED_LIBS)
  set(ORV_LIBRARY_TYPE SHARED)
else()
  set(ORV_LIBRARY_TYPE STATIC)
endif()

# Widget code lives in folders named ui, presentation or widgets (and the
# whole of core/shell); everything else is logic that links no QtWidgets.
function(_orv_is_ui_path out path)
  # Only the path inside the project counts: a checkout may itself live in
  # a folder named ui.
  file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
  set(path "/${path}")
  if(path MATCHES "/(ui|presentation|widgets)/" OR path MATCHES "/core/shell/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# orv_library(<name> [WIDGETS] [NO_PCH] LIBS <...>)
# A library of the project; its folders add their files with
# orv_library_sources. WIDGETS marks the library of widget code.
function(orv_library name)
  cmake_parse_arguments(A "WIDGETS;NO_PCH" "" "LIBS" ${ARGN})
  add_library(${name} ${ORV_LIBRARY_TYPE})
  # No <name>_EXPORTS define (every symbol is exported anyway): the
  # libraries share precompiled headers, which need the same defines.
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  if(ORV_SHARED_LIBS)
    # Each library links only what it lists: a call from a logic library
    # into a widget one (a cycle) fails here, not in some test's link.
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  set_property(TARGET ${name} PROPERTY ORV_WIDGETS ${A_WIDGETS})
  # Folders below add the library's files; its moc runs once they have,
  # and then its files are put in batches (see _orv_batches): one batch per
  # directory, as names a file keeps to itself (anonymous namespaces,
  # statics) only have to differ within its directory.
  # (The name is put in now: a deferred call reads its variables when it runs.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _orv_library_done [[${name}]])")
  if(A_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    _orv_library_pch(${name} widgets ${ORV_PCH_QT} ${ORV_PCH_WIDGETS})
  elseif(NOT A_NO_PCH)
    _orv_library_pch(${name} logic ${ORV_PCH_QT})
  endif()
endfunction()

function(_orv_library_done name)
  orv_moc(${name})
  _orv_batches(${name} GROUPS)
endfunction()

# The first library of a kind (logic or widgets) builds the precompiled
# header; the later ones, compiled with the same definitions, reuse it.
function(_orv_library_pch name kind)
  get_property(owner GLOBAL PROPERTY ORV_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${name} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${name} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY ORV_PCH_OWNER_${kind} ${name})
  endif()
endfunction()

# orv_library_sources(<library> <files>...)
# Adds a folder's files to a library. Widget files (see _orv_is_ui_path) go
# to a WIDGETS library, all others to a logic one.
function(orv_library_sources target)
  get_target_property(widgets ${target} ORV_WIDGETS)
  foreach(f IN LISTS ARGN)
    _orv_is_ui_path(is_ui "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
    if(is_ui AND NOT widgets)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${f} is widget code: list it for ${target}_ui")
    elseif(widgets AND NOT is_ui)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${f} is logic: list it for the library without _ui")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${ARGN})
  foreach(f IN LISTS ARGN)
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${f} DIRECTORY)
    file(RELATIVE_PATH group ${PROJECT_SOURCE_DIR} ${dir})
    set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES ORV_BATCH ${group})
  endforeach()
endfunction()

# orv_use_test_pch(<target> [GRPC])
# Lets a test program (or a bench, or the devserver) reuse a precompiled
# header of the tests: GRPC for code that includes gRPC or protobuf
# headers, the smaller one without them otherwise.
function(orv_use_test_pch target)
  cmake_parse_arguments(A "GRPC" "" "" ${ARGN})
  if(A_GRPC)
    target_precompile_headers(${target} REUSE_FROM orv_test_pch_grpc)
  else()
    target_precompile_headers(${target} REUSE_FROM orv_test_pch)
  endif()
endfunction()

# moc without AUTOMOC. AUTOMOC hands moc every include folder of the
# target, the compiler's own among them, and moc then reads the whole of
# Qt, gRPC and the C++ library behind each file: up to a second of CPU per
# header. Here it reads the program's own headers only, which tell it
# which argument types are QObjects (their pointers are then registered
# for queued calls); no class here uses a macro of another header for
# moc. A header with Q_OBJECT, Q_GADGET or Q_NAMESPACE gets
# moc_<name>.cpp, a source that includes "<name>.moc" gets that file.
# Sets <handled> to FALSE for a source with classes of its own but no .moc
# include (AUTOMOC's case), and <outputs> to the generated sources.
function(_orv_moc target handled outputs)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(inputs)
  set(generated)
  foreach(f IN LISTS ARGN)
    get_filename_component(path ${f} ABSOLUTE)
    if(NOT path MATCHES "\\.(h|cpp)$" OR NOT EXISTS ${path})
      continue()
    endif()
    get_filename_component(base ${f} NAME_WE)
    file(STRINGS ${path} marks REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include \"${base}\\.moc\"")
    if(NOT marks)
      continue()
    endif()
    if(path MATCHES "\\.h$")
      # Named after the header's folder as well: a library joins folders
      # that may hold headers of the same name.
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      string(REGEX REPLACE "[/.]" "_" flat ${rel})
      list(APPEND generated ${dir}/moc_${flat}.cpp)
    elseif(marks MATCHES "#include \"${base}\\.moc\"")
      list(APPEND generated ${dir}/${base}.moc)
    else()
      set(${handled} FALSE PARENT_SCOPE)
      return()
    endif()
    list(APPEND inputs ${path})
  endforeach()
  foreach(path out IN ZIP_LISTS inputs generated)
    add_custom_command(OUTPUT ${out}
      COMMAND Qt6::moc -I${PROJECT_SOURCE_DIR}/src ${path} -o ${out}
      DEPENDS ${path} Qt6::moc
      COMMENT "moc ${path}" VERBATIM)
  endforeach()
  file(MAKE_DIRECTORY ${dir})
  set(${handled} TRUE PARENT_SCOPE)
  set(${outputs} ${generated} PARENT_SCOPE)
endfunction()

# orv_moc(<target>)
# Runs moc on the target's sources listed so far (see _orv_moc); call it
# in the target's folder once they are all given. A target with a source
# _orv_moc cannot serve keeps AUTOMOC.
function(orv_moc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(f IN LISTS sources)
    if(NOT IS_ABSOLUTE ${f})
      set(f ${source_dir}/${f})
    endif()
    list(APPEND files ${f})
    # As AUTOMOC: the header beside a source, listed or not.
    if(f MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" ".h" header ${f})
      if(EXISTS ${header})
        list(APPEND files ${header})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  _orv_moc(${target} handled outputs ${files})
  if(NOT handled)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    return()
  endif()
  get_filename_component(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc ABSOLUTE)
  target_include_directories(${target} PRIVATE ${dir})
  target_sources(${target} PRIVATE ${outputs})
  # One batch for all of a target's moc output, as AUTOMOC's
  # mocs_compilation.cpp had it.
  foreach(out IN LISTS outputs)
    if(out MATCHES "\\.cpp$")
      set_source_files_properties(${out} PROPERTIES ORV_BATCH moc)
    endif()
  endforeach()
endfunction()

# _orv_batches(<target> GROUPS|<size>)
# Compiles a target's C++ files in batches (with ORV_UNITY_BUILD): the
# headers and the template code they share are compiled once per batch
# instead of once per file. GROUPS makes one batch of each ORV_BATCH name
# (files without one are compiled alone); a number, batches of that many
# files in the order of the target's sources.
# As CMake's unity build, but each batch includes its files by their path
# relative to the batch, not by the absolute one: a batch is then the same
# file in every clone, and ccache (with CCACHE_BASEDIR) hashes it alike
# there. A file with its own compile settings
# (SKIP_UNITY_BUILD_INCLUSION, COMPILE_DEFINITIONS, COMPILE_OPTIONS,
# INCLUDE_DIRECTORIES) is compiled alone.
function(_orv_batches target how)
  if(NOT ORV_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(dir ${binary_dir}/${target}_batches)
  set(names)
  set(count 0)
  foreach(f IN LISTS sources)
    if(NOT f MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    set(alone FALSE)
    foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
                              INCLUDE_DIRECTORIES HEADER_FILE_ONLY)
      get_source_file_property(value ${f} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    if(how STREQUAL "GROUPS")
      get_source_file_property(name ${f} TARGET_DIRECTORY ${target} ORV_BATCH)
      if(NOT name)
        continue()
      endif()
      string(REPLACE "/" "_" name ${name})
    else()
      math(EXPR name "${count} / ${how}")
      math(EXPR count "${count} + 1")
    endif()
    if(NOT name IN_LIST names)
      list(APPEND names ${name})
      set(batch_${name})
    endif()
    if(IS_ABSOLUTE ${f})
      set(path ${f})
    else()
      set(path ${source_dir}/${f})
    endif()
    file(RELATIVE_PATH path ${dir} ${path})
    string(APPEND batch_${name} "#include \"${path}\"\n")
    set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  foreach(name IN LISTS names)
    # Written only when it changed: the batch is then not compiled again.
    file(CONFIGURE OUTPUT ${dir}/${name}.cpp CONTENT "${batch_${name}}" @ONLY)
    target_sources(${target} PRIVATE ${dir}/${name}.cpp)
  endforeach()
endfunction()

# QtTest's line of a failed check; every test fails on it.
set(ORV_QTEST_FAILURE "FAIL!  :")

# orv_add_test(<name> SOURCES <...> LIBS <...> [GRPC] [ALONE])
# A Qt Test program registered with CTest as <name>, run on the offscreen
# platform. The tests of an area (tests/<area>, tests/modules/<module>,
# tests/features/<feature>) are built into one executable, which runs the
# test its first argument names (support/test_main.h): 15 links per build
# instead of 230, and the files compiled together in batches. ALONE
# gives a test an executable of its own, for one that links what its
# neighbours must not load. GRPC as for orv_use_test_pch. The executables
# are made by orv_add_test_programs once every test is listed.
function(orv_add_test name)
  cmake_parse_arguments(A "GRPC;ALONE" "" "SOURCES;LIBS" ${ARGN})
  # The program finds a test's main by the name of its file.
  if(NOT "${name}.cpp" IN_LIST A_SOURCES)
    message(FATAL_ERROR "orv_add_test(${name}): its main must be in ${name}.cpp, listed in SOURCES")
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  # One name, one test: CTest would list both and the program of an area
  # would run one of them under both.
  get_property(first GLOBAL PROPERTY ORV_TEST_FOLDER_${name})
  if(first)
    message(FATAL_ERROR "orv_add_test(${name}) in ${folder}: ${first} has a test of that name")
  endif()
  set_property(GLOBAL PROPERTY ORV_TEST_FOLDER_${name} ${folder})
  if(A_ALONE)
    set(program ${name})
  elseif(folder MATCHES "^(modules|features)/[^/]+")
    string(REPLACE "/" "_" program "tests_${CMAKE_MATCH_0}")
  else()
    string(REGEX MATCH "^[^/]+" area ${folder})
    set(program tests_${area})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_PROGRAMS ${program})
  foreach(f IN LISTS A_SOURCES)
    get_filename_component(f ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ORV_TEST_SOURCES_${program} ${f})
    # For _orv_check_test_files: which file is whose main, and which other
    # test's file rides along with this one.
    get_filename_component(file_name ${f} NAME)
    if(file_name STREQUAL "${name}.cpp")
      set_property(GLOBAL APPEND PROPERTY ORV_TEST_MAINS ${f})
    elseif(file_name MATCHES "^tst_.*\\.cpp$")
      set_property(GLOBAL APPEND PROPERTY ORV_TEST_RIDERS ${f})
      set_property(GLOBAL APPEND PROPERTY ORV_TEST_RIDDEN ${name})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_LIBS_${program} ${A_LIBS})
  if(A_GRPC)
    set_property(GLOBAL PROPERTY ORV_TEST_GRPC_${program} TRUE)
  endif()
  add_test(NAME ${name} COMMAND ${program} ${name})
  # A main of its own may return 0 whatever QtTest reported: QtTest's line
  # of a failed check fails the test as well.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    FAIL_REGULAR_EXPRESSION "${ORV_QTEST_FAILURE}"
    TIMEOUT 300)
endfunction()

# orv_add_test_folders()
# Adds the test folders below the current one, makes the test programs
# and checks that no test file was left out. The folders mirror src/ (and
# tools/): tests/<area>/<folder> for app, core, shared, wire, tools and the
# harness under support, tests/modules/<module>/<folder> and
# tests/features/<feature>/<folder>, each with its own CMakeLists.txt.
function(orv_add_test_folders)
  file(GLOB lists CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/*/CMakeLists.txt
       ${CMAKE_CURRENT_SOURCE_DIR}/modules/*/*/CMakeLists.txt
       ${CMAKE_CURRENT_SOURCE_DIR}/features/*/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list IN LISTS lists)
    get_filename_component(d ${list} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
  _orv_check_test_files(${CMAKE_CURRENT_SOURCE_DIR})
  orv_add_test_programs()
endfunction()

# _orv_check_test_files(<folder>)
# A test file that is no test's main never runs, and the build still
# passes: one in a folder that no orv_add_test lists it in, one in a
# folder the list above does not reach, one that is only another test's
# source. Every tst_*.cpp below <folder> must be the main of exactly one
# test, and the source of no other.
function(_orv_check_test_files dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  list(SORT files)
  get_property(mains GLOBAL PROPERTY ORV_TEST_MAINS)
  get_property(riders GLOBAL PROPERTY ORV_TEST_RIDERS)
  get_property(ridden GLOBAL PROPERTY ORV_TEST_RIDDEN)
  set(faults)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${f})
    get_filename_component(test ${f} NAME_WE)
    # (A second main of one name is refused by orv_add_test.)
    list(FIND mains ${f} main)
    if(main EQUAL -1)
      string(APPEND faults "\n  ${shown} is the main of no test: list it as "
             "orv_add_test(${test} SOURCES ${test}.cpp ...) in its folder, one that "
             "tests/CMakeLists.txt adds (tests/<area>/<folder>, "
             "tests/modules/<module>/<folder> or tests/features/<feature>/<folder>)")
    endif()
    foreach(rider other IN ZIP_LISTS riders ridden)
      if(rider STREQUAL f)
        string(APPEND faults "\n  ${shown} is a source of ${other}: a test's file belongs "
               "to its own test only")
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "Test files that no test runs:${faults}")
  endif()
endfunction()

# orv_add_test_programs()
# Makes the executables of the tests listed by orv_add_test, in the folder
# of the tests' support (orv_add_test_folders calls it after them).
function(orv_add_test_programs)
  get_property(programs GLOBAL PROPERTY ORV_TEST_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  foreach(program IN LISTS programs)
    get_property(sources GLOBAL PROPERTY ORV_TEST_SOURCES_${program})
    get_property(libs GLOBAL PROPERTY ORV_TEST_LIBS_${program})
    get_property(grpc GLOBAL PROPERTY ORV_TEST_GRPC_${program})
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES libs)
    add_executable(${program} ${sources})
    target_link_libraries(${program} PRIVATE orv_test_main orv_test_base ${libs})
    orv_moc(${program})
    # Compiled in batches of eight files: each test file keeps its names in
    # a namespace named after it.
    _orv_batches(${program} 8)
    if(grpc)
      orv_use_test_pch(${program} GRPC)
    else()
      orv_use_test_pch(${program})
    endif()
  endforeach()
endfunction()
