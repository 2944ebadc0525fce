# The program's Font/ folder. The four face files it loads are stood in for by
# free faces of the same scripts from the distribution's font packages
# (fonts-noto-core, fonts-noto-cjk): links to them in the build tree and in the
# installed data folder, so the distribution keeps them up to date. A face not
# found here is left out; the program then falls back to the system's fonts.
option(KX_COPY_FONTS "Install copies of the font files instead of links to them" OFF)
set(KX_FONT_DIRS /usr/share/fonts/truetype/noto /usr/share/fonts/opentype/noto
  /usr/share/fonts/noto /usr/share/fonts/google-noto /usr/share/fonts/google-noto-cjk
  /usr/share/fonts/noto-cjk)

# program file name -> distribution file name
set(KX_FONTS
  "Simplified_Chinese.ttf=NotoSansCJK-Regular.ttc"
  "Halberon-Regular.otf=NotoSans-Regular.ttf"
  "NotoSansThai-Regular.ttf=NotoSansThai-Regular.ttf"
  "NotoSansCJKtc-Regular.otf=NotoSansCJK-Regular.ttc")

set(KX_FONT_LINKS "")
foreach(pair ${KX_FONTS})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 ours)
  list(GET pair 1 theirs)
  string(MAKE_C_IDENTIFIER "KX_FONT_${theirs}" var)
  find_file(${var} ${theirs} PATHS ${KX_FONT_DIRS} NO_DEFAULT_PATH)
  if(${var})
    list(APPEND KX_FONT_LINKS "${ours}=${${var}}")
  else()
    message(WARNING "${theirs} not found (install fonts-noto-core and fonts-noto-cjk): "
      "Font/${ours} is left out")
  endif()
endforeach()

# In the build tree, beside the executable.
file(MAKE_DIRECTORY ${KX_OUTPUT_DIR}/Font)
foreach(pair ${KX_FONT_LINKS})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 ours)
  list(GET pair 1 theirs)
  file(CREATE_LINK ${theirs} ${KX_OUTPUT_DIR}/Font/${ours} SYMBOLIC)
endforeach()

# Installed: links made at install time (DESTDIR respected), or copies.
if(KX_COPY_FONTS)
  foreach(pair ${KX_FONT_LINKS})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 ours)
    list(GET pair 1 theirs)
    install(FILES ${theirs} DESTINATION ${KX_DATA_DESTINATION}/Font RENAME ${ours})
  endforeach()
else()
  # A link within the top-level folder of its face (/usr/share/kestrelix to
  # /usr/share/fonts) is relative, as Debian's policy asks; one from another
  # prefix (/opt) stays absolute.
  install(CODE "
    set(font_home \"\${CMAKE_INSTALL_PREFIX}/${KX_DATA_DESTINATION}/Font\")
    set(font_dir \"\$ENV{DESTDIR}\${font_home}\")
    file(MAKE_DIRECTORY \"\${font_dir}\")
    string(REGEX MATCH \"^/[^/]+\" home_top \"\${font_home}\")
    foreach(pair ${KX_FONT_LINKS})
      string(REPLACE \"=\" \";\" pair \"\${pair}\")
      list(GET pair 0 ours)
      list(GET pair 1 theirs)
      string(REGEX MATCH \"^/[^/]+\" face_top \"\${theirs}\")
      if(face_top STREQUAL home_top)
        file(RELATIVE_PATH theirs \"\${font_home}\" \"\${theirs}\")
      endif()
      message(STATUS \"Linking: \${font_dir}/\${ours} -> \${theirs}\")
      file(CREATE_LINK \"\${theirs}\" \"\${font_dir}/\${ours}\" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${font_dir}/\${ours}\")
    endforeach()
  ")
endif()
