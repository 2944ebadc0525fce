# Run by the package's staging install (KX_DEBIAN_PACKAGE set through
# CPACK_CUSTOM_INSTALL_VARIABLES): what Debian's policy asks beyond the plain
# install tree. Manual pages and the changelog are compressed with gzip -9n,
# so the package is the same whenever it is built.
# In: KX_MAN_DIR, KX_DOC_DIR, KX_OVERRIDES_DIR (staged paths), KX_CHANGELOG
# (the configured file), KX_OVERRIDES (lintian's overrides for the package).
function(kx_gzip from to)
  execute_process(COMMAND gzip -9n -c "${from}" OUTPUT_FILE "${to}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${from}: ${failed}")
  endif()
  file(CHMOD "${to}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  message(STATUS "Compressing: ${to}")
endfunction()

file(GLOB pages "${KX_MAN_DIR}/*.1")
foreach(page ${pages})
  kx_gzip("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()
file(MAKE_DIRECTORY "${KX_DOC_DIR}")
kx_gzip("${KX_CHANGELOG}" "${KX_DOC_DIR}/changelog.Debian.gz")
file(MAKE_DIRECTORY "${KX_OVERRIDES_DIR}")
file(COPY_FILE "${KX_OVERRIDES}" "${KX_OVERRIDES_DIR}/kestrelix")
file(CHMOD "${KX_OVERRIDES_DIR}/kestrelix" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
