# Read by cpack before it packages: the time of every file in the packages
# is the time of the commit that they are built from, unless
# SOURCE_DATE_EPOCH already names one, so that two builds of one commit,
# made at different times, give the same archives.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_QUICKCHAT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    message(WARNING "No commit to take the time of the packaged files from: "
                    "they keep their own, and the packages differ from build "
                    "to build. Set SOURCE_DATE_EPOCH to make them alike.")
  endif()
endif()
