# The text files of the tool folder, with CR LF line ends like every file
# the programs write, written again whenever their sources change.
#
# README.txt: the README's user section, between its two marks, under a
# title.
function(write_readme_txt readme destination)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
  file(READ ${readme} text)
  set(begin_mark "<!-- user section -->")
  string(FIND "${text}" "${begin_mark}" begin)
  string(FIND "${text}" "<!-- end of user section -->" end)
  if(begin EQUAL -1 OR end LESS begin)
    message(FATAL_ERROR "${readme} lacks the marks of its user section")
  endif()
  string(LENGTH "${begin_mark}" mark_length)
  math(EXPR begin "${begin} + ${mark_length}")
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} section)
  string(STRIP "${section}" section)
  string(REPLACE "\n" "\r\n" section "Tolvane and Brimmet\n\n${section}\n")
  file(WRITE ${destination} "${section}")
endfunction()

# CHANGELOG.txt: the change log whole.
function(write_changelog_txt changelog destination)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  file(READ ${changelog} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
endfunction()
