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
  add_library(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  set_property(TARGET ${name} PROPERTY ORV_WIDGETS ${A_WIDGETS})
  if(A_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} PRIVATE ${ORV_PCH_QT} ${ORV_PCH_WIDGETS})
  elseif(NOT A_NO_PCH)
    target_precompile_headers(${name} PRIVATE ${ORV_PCH_QT})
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
