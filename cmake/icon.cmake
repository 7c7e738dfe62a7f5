# The program's icon: the renderer's first picture for 13:45:30.25 at 60
# passes (three dark loops in a coloured swirl), the square around the loops
# cut out and scaled to each size without blur (tools/icon.cpp).
#   scatter_icons(VAR RENDER renderer ICON icon-tool FOLDER folder
#                 SIZES size... [DEPENDS what-they-need...])
# makes FOLDER/NxN/scatter.png for each size N, and sets VAR to those files.
# RENDER and ICON are targets or the paths of programs built elsewhere.
function(scatter_icons var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "RENDER;ICON;FOLDER" "SIZES;DEPENDS")
  set(picture_prefix ${CMAKE_CURRENT_BINARY_DIR}/icon-picture-)
  add_custom_command(
    OUTPUT ${picture_prefix}1.png
    COMMAND ${arg_RENDER} --clock 13:45:30.25 --passes 60 --png ${picture_prefix} > /dev/null
    DEPENDS ${arg_RENDER} ${arg_DEPENDS}
    COMMENT "Drawing the icon's picture")
  set(icons)
  foreach(size ${arg_SIZES})
    set(folder ${arg_FOLDER}/${size}x${size})
    add_custom_command(
      OUTPUT ${folder}/scatter.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${arg_ICON} ${picture_prefix}1.png 150 8 340 ${size} ${folder}/scatter.png
      DEPENDS ${arg_ICON} ${picture_prefix}1.png
      COMMENT "Icon ${size}x${size}")
    list(APPEND icons ${folder}/scatter.png)
  endforeach()
  set(${var} ${icons} PARENT_SCOPE)
endfunction()
