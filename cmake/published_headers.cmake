# The layers, as the build enforces them. No target has the top of the
# tree as its include path: a library gives the targets that link it only
# the headers it names here, as links in a folder of the build tree of its
# own, under the folder's name, so that they are included from the top of
# the tree as everywhere ("frame/paths.h"). A header of a layer that a
# target does not link, or one that a library keeps to itself, is then not
# found, and an include of it fails to compile. A library's own sources
# include their own headers from beside them. (tests/layers.sh checks the
# same order on every file, built or not.)
#
#   publish_headers(LIBRARY FOLDER HEADER...)
function(publish_headers library folder)
  set(root ${CMAKE_BINARY_DIR}/published/${library})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS ARGN)
    set(source ${PROJECT_SOURCE_DIR}/${folder}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "publish_headers(${library}): no ${folder}/${header}")
    endif()
    file(CREATE_LINK ${source} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${library} INTERFACE ${root})
  else()
    target_include_directories(${library} PUBLIC ${root})
  endif()
endfunction()
