# The program's resources: the icon, drawn once as icon/radiolet.svg and rendered here by
# rsvg-convert at every size the desktop and the dialog need, then ui/radiolet.rc compiled into
# the .res file that radiolet_link_resources(<target>) links into an executable.
include(${PROJECT_SOURCE_DIR}/cmake/RadioletResources.cmake)
find_program(RADIOLET_RSVG_CONVERT rsvg-convert REQUIRED)

set(icon_svg ${CMAKE_CURRENT_SOURCE_DIR}/icon/radiolet.svg)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
file(MAKE_DIRECTORY ${icon_dir})
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  add_custom_command(
    OUTPUT ${icon_dir}/radiolet-${size}.png
    COMMAND ${RADIOLET_RSVG_CONVERT} --width=${size} --height=${size} --format=png
            --output=${icon_dir}/radiolet-${size}.png ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_pngs ${icon_dir}/radiolet-${size}.png)
endforeach()

# The dialog's own icon group: 32x32 and 16x16 with 16 colours each, from the same renderings.
add_custom_command(
  OUTPUT ${icon_dir}/radiolet.ico
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/icon/make_resource_icon.py ${icon_dir}/radiolet.ico
          ${icon_dir}/radiolet-32.png ${icon_dir}/radiolet-16.png
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/icon/make_resource_icon.py ${icon_dir}/radiolet-32.png ${icon_dir}/radiolet-16.png
  COMMENT "Making the 16-colour resource icon"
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

# For the install rules of the desktop icons: radiolet-NN.png for each of RADIOLET_ICON_SIZES,
# built by the target radiolet_resources (part of `all`), and the two drawings themselves.
set(RADIOLET_ICON_PNG_DIR ${icon_dir} CACHE INTERNAL "Folder of the rendered PNG icons")
set(RADIOLET_ICON_SIZES ${icon_sizes} CACHE INTERNAL "Sizes of the rendered PNG icons")
set(RADIOLET_ICON_SVG ${icon_svg} CACHE INTERNAL "The icon's drawing")
set(RADIOLET_ICON_SYMBOLIC_SVG ${CMAKE_CURRENT_SOURCE_DIR}/icon/radiolet-symbolic.svg CACHE INTERNAL
    "The icon's one-colour drawing, for panels")
