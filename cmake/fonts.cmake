# Roboto and the Material icon font, compiled into a library as Qt
# resources under ":/orv/fonts/", so text metrics do not depend on the fonts
# of the machine. The files come from the Debian font packages, copied into
# the build tree at configure time; they are never part of the sources.

set(ORV_ROBOTO_DIR "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"
    CACHE PATH "Folder of Roboto-Regular.ttf and its siblings (fonts-roboto)")
set(ORV_MATERIAL_ICONS_FONT
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "The Material icon font (fonts-material-design-icons-iconfont)")

function(orv_add_font_resources target)
  set(sources
      ${ORV_ROBOTO_DIR}/Roboto-Regular.ttf
      ${ORV_ROBOTO_DIR}/Roboto-Italic.ttf
      ${ORV_ROBOTO_DIR}/Roboto-Medium.ttf
      ${ORV_ROBOTO_DIR}/Roboto-Bold.ttf
      ${ORV_MATERIAL_ICONS_FONT})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fonts)
  set(copied)
  foreach(f IN LISTS sources)
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "Font ${f} is missing: install fonts-roboto and "
                          "fonts-material-design-icons-iconfont (scripts/install-deps)")
    endif()
    file(COPY ${f} DESTINATION ${out})
    get_filename_component(name ${f} NAME)
    list(APPEND copied ${out}/${name})
  endforeach()
  qt_add_resources(${target} orv_fonts PREFIX /orv/fonts BASE ${out} FILES ${copied})
endfunction()
