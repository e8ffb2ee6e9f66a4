# The program's resources: the icon drawn by icon/draw_icons.py, then ui/radiolet.rc compiled
# into the .res file that radiolet_link_resources(<target>) links into an executable.
include(${PROJECT_SOURCE_DIR}/cmake/RadioletResources.cmake)

set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(icon_pngs ${icon_dir}/radiolet-16.png ${icon_dir}/radiolet-32.png ${icon_dir}/radiolet-48.png)
add_custom_command(
  OUTPUT ${icon_dir}/radiolet.ico ${icon_pngs}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/icon/draw_icons.py ${icon_dir}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/icon/draw_icons.py
  COMMENT "Drawing the icons"
  VERBATIM)

radiolet_compile_resources(
  TARGET radiolet_resources
  RC ${CMAKE_CURRENT_SOURCE_DIR}/radiolet.rc
  OUTPUT ${CMAKE_BINARY_DIR}/resources/radiolet_resources.res
  INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/platform/include ${CMAKE_CURRENT_SOURCE_DIR} ${icon_dir}
               ${RADIOLET_VERSION_INCLUDE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resource.h ${PROJECT_SOURCE_DIR}/platform/include/platform/styles.h
          ${RADIOLET_VERSION_HEADER}
          ${icon_dir}/radiolet.ico ${icon_pngs})

# For the install rules of the desktop icons: radiolet-16.png, radiolet-32.png, radiolet-48.png,
# built by the target radiolet_resources (part of `all`).
set(RADIOLET_ICON_PNG_DIR ${icon_dir} CACHE INTERNAL "Folder of the drawn PNG icons")
set_property(GLOBAL PROPERTY RADIOLET_ICON_PNGS ${icon_pngs})
