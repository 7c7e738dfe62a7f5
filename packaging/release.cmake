# The release: the version is the project's (project(VERSION) in the top
# CMakeLists.txt), the Debian revision and the date are the top entry of
# packaging/changelog, which must name that version: a new version needs its
# changelog entry. Sets SCATTER_DEBIAN_VERSION, SCATTER_RELEASE_DATE
# (YYYY-MM-DD, for the manual pages and the AppStream release) and
# SCATTER_MAINTAINER; and SCATTER_APPSTREAM_ID, the component's id for the
# desktop: the reverse of the maintainers' mail domain.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/changelog" changelog_lines)
list(GET changelog_lines 0 changelog_top)
if(NOT changelog_top MATCHES "^scatter \\(([0-9.]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line is not an entry of scatter: ${changelog_top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the top entry is version ${CMAKE_MATCH_1}, the project "
                      "is ${PROJECT_VERSION}; add an entry for ${PROJECT_VERSION}")
endif()
set(SCATTER_DEBIAN_REVISION ${CMAKE_MATCH_2})
set(SCATTER_DEBIAN_VERSION ${PROJECT_VERSION}-${SCATTER_DEBIAN_REVISION})

# The trailer line of the top entry: who and when.
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- (.+ <.+>)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(SCATTER_MAINTAINER "${CMAKE_MATCH_1}")
    set(day ${CMAKE_MATCH_2})
    set(month_name ${CMAKE_MATCH_3})
    set(year ${CMAKE_MATCH_4})
    break()
  endif()
endforeach()
if(NOT DEFINED year)
  message(FATAL_ERROR "packaging/changelog: no trailer line for the top entry")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${month_name} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(SCATTER_RELEASE_DATE ${year}-${month}-${day})

set(SCATTER_APPSTREAM_ID example.c_seed_90f9b30b.scatter)
