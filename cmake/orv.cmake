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

# orv_split_library(<name> <dir> [EXCLUDE <subdirs>...] LIBS <...> UI_LIBS <...>)
# Builds <name> from the logic sources under <dir> and <name>_ui from its
# widget sources; either is an empty interface library when it has none.
function(orv_split_library name dir)
  cmake_parse_arguments(A "" "" "EXCLUDE;LIBS;UI_LIBS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  set(logic)
  set(ui)
  foreach(f IN LISTS all)
    set(skip FALSE)
    foreach(ex IN LISTS A_EXCLUDE)
      if(f MATCHES "^${dir}/${ex}/")
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    _orv_is_ui_path(is_ui "${f}")
    if(is_ui)
      list(APPEND ui ${f})
    else()
      list(APPEND logic ${f})
    endif()
  endforeach()
  _orv_make_lib(${name} "${logic}" "${A_LIBS}" FALSE)
  _orv_make_lib(${name}_ui "${ui}" "${name};${A_UI_LIBS};Qt6::Widgets" TRUE)
endfunction()

function(_orv_make_lib name sources libs widgets)
  set(has_cpp FALSE)
  foreach(f IN LISTS sources)
    if(f MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${libs})
    if(widgets)
      target_precompile_headers(${name} PRIVATE ${ORV_PCH_QT} ${ORV_PCH_WIDGETS})
    else()
      target_precompile_headers(${name} PRIVATE ${ORV_PCH_QT})
    endif()
  else()
    add_library(${name} INTERFACE ${sources})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${libs})
  endif()
endfunction()

# orv_add_test(<name> SOURCES <...> LIBS <...>)
# One Qt Test executable registered with CTest, run on the offscreen platform.
function(orv_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orv_test_base Qt6::Test ${A_LIBS})
  target_precompile_headers(${name} REUSE_FROM orv_test_pch)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 300)
endfunction()
