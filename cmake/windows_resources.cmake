# The version resource and application manifest of a Windows program: its
# file description, the product's name and copyright, and the project's
# version, which CMake has from project().
set(PRODUCT_NAME "Tolvane and Brimmet")
set(PRODUCT_ID "TolvaneAndBrimmet")
set(PRODUCT_COPYRIGHT "Copyright (C) the ${PRODUCT_NAME} project")
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    set(version_${part} 0)
  else()
    set(version_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()
set(RC_VERSION "${version_MAJOR},${version_MINOR},${version_PATCH},${version_TWEAK}")
set(MANIFEST_VERSION "${version_MAJOR}.${version_MINOR}.${version_PATCH}.${version_TWEAK}")

function(add_windows_resources target description)
  set(PROGRAM_NAME ${target})
  set(PROGRAM_DESCRIPTION ${description})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in
                 ${dir}/${target}.exe.manifest @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${dir}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  # The resource compiler finds the manifest beside the script, and the
  # program is linked again when the manifest changes.
  set_source_files_properties(${dir}/${target}.rc PROPERTIES
    OBJECT_DEPENDS ${dir}/${target}.exe.manifest)
endfunction()
