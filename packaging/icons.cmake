# The program's icon in the hicolor theme: the logo as it is (scalable) and
# drawn from it at the usual sizes by a small tool.
set(KX_ICON_SVG ${PROJECT_SOURCE_DIR}/skin/image/common/logo.svg)
set(KX_ICON_SIZES 16 22 24 32 48 64 128 256)

add_executable(kx-render-icon render_icon.cpp)
target_link_libraries(kx-render-icon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(kx-render-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

set(KX_ICON_PNGS "")
foreach(size ${KX_ICON_SIZES})
  set(png ${KX_PACKAGING_OUT}/icons/${size}x${size}/${KX_APP_ID}.png)
  list(APPEND KX_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${KX_ICON_PNGS}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    $<TARGET_FILE:kx-render-icon> ${KX_ICON_SVG} ${KX_PACKAGING_OUT}/icons ${KX_APP_ID} ${KX_ICON_SIZES}
  DEPENDS kx-render-icon ${KX_ICON_SVG}
  COMMENT "Drawing the program icon at its sizes")
add_custom_target(kx_icons ALL DEPENDS ${KX_ICON_PNGS})
install(FILES ${KX_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${KX_APP_ID}.svg)
