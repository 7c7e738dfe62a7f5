# The release: the version is the project's (project(VERSION) in the top
# CMakeLists.txt) and packaging/changelog, the upstream changelog, must have
# its entry on top: a new version needs its changelog entry. Sets
# SCATTER_RELEASE_DATE (YYYY-MM-DD, the top entry's, for the manual pages and
# the AppStream release), SCATTER_MAINTAINER and SCATTER_APPSTREAM_RELEASES
# (the <release> elements of every version in the changelog, newest first,
# each with its date and items); SCATTER_DEBIAN_VERSION, the Debian
# package's version, from debian/changelog (empty in a tree without it, such
# as the release tarball); and SCATTER_APPSTREAM_ID, the component's id for
# the desktop: the reverse of the maintainers' mail domain.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/changelog" changelog_lines)
list(GET changelog_lines 0 changelog_top)
if(NOT changelog_top MATCHES "^scatter \\(([0-9.]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line is not an entry of scatter: ${changelog_top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the top entry is version ${CMAKE_MATCH_1}, the project "
                      "is ${PROJECT_VERSION}; add an entry for ${PROJECT_VERSION}")
endif()
set(SCATTER_DEBIAN_VERSION "")
if(EXISTS "${PROJECT_SOURCE_DIR}/debian/changelog")
  file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" debian_top LIMIT_COUNT 1)
  if(NOT debian_top MATCHES "^scatter \\(${PROJECT_VERSION}-([0-9a-z.+~]+)\\) ")
    message(FATAL_ERROR "debian/changelog: the top entry is not a package of version "
                        "${PROJECT_VERSION}: ${debian_top}")
  endif()
  set(SCATTER_DEBIAN_VERSION ${PROJECT_VERSION}-${CMAKE_MATCH_1})
endif()

# A changelog date ("Mon, 21 Dec 2026 12:00:00 +0000") as YYYY-MM-DD, into `out`.
function(scatter_changelog_date day month_name year out)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${month_name} month)
  if(month LESS 0)
    message(FATAL_ERROR "packaging/changelog: no month ${month_name}")
  endif()
  math(EXPR month "${month} + 1")
  if(month LESS 10)
    set(month 0${month})
  endif()
  if(day LESS 10)
    set(day 0${day})
  endif()
  set(${out} ${year}-${month}-${day} PARENT_SCOPE)
endfunction()

# Every entry: its upstream version, its items (a "  * " line and the lines
# that carry it on), and its trailer line, who and when. The entries of one
# version make one AppStream release: its items are theirs, its date that
# of the oldest.
set(versions)
set(version)
set(item "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^scatter \\(([0-9.]+)\\) ")
    set(version ${CMAKE_MATCH_1})
    if(NOT version IN_LIST versions)
      list(APPEND versions ${version})
      set(items_${version} "")
    endif()
  elseif(line MATCHES "^  \\* (.*)$" OR line MATCHES "^    (.*)$" OR line MATCHES "^ -- ")
    if(NOT item STREQUAL "" AND (line MATCHES "^  \\* " OR line MATCHES "^ -- "))
      string(REPLACE "&" "&amp;" item "${item}")
      string(REPLACE "<" "&lt;" item "${item}")
      string(REPLACE ">" "&gt;" item "${item}")
      string(APPEND items_${version} "          <li>${item}</li>\n")
      set(item "")
    endif()
    if(line MATCHES "^ -- (.+ <.+>)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      if(NOT DEFINED SCATTER_MAINTAINER)
        set(SCATTER_MAINTAINER "${CMAKE_MATCH_1}")
      endif()
      scatter_changelog_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date_${version})
    elseif(line MATCHES "^ -- ")
      message(FATAL_ERROR "packaging/changelog: a trailer line not in its form: ${line}")
    elseif(line MATCHES "^  \\* (.*)$")
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(NOT DEFINED SCATTER_MAINTAINER)
  message(FATAL_ERROR "packaging/changelog: no trailer line for the top entry")
endif()
# The top entry's own date (the package's), not the first of its version.
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .+  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    scatter_changelog_date(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} SCATTER_RELEASE_DATE)
    break()
  endif()
endforeach()

set(SCATTER_APPSTREAM_RELEASES "")
foreach(version IN LISTS versions)
  string(APPEND SCATTER_APPSTREAM_RELEASES
    "    <release version=\"${version}\" date=\"${date_${version}}\">\n"
    "      <description>\n        <ul>\n")
  string(APPEND SCATTER_APPSTREAM_RELEASES "${items_${version}}        </ul>\n      </description>\n    </release>\n")
endforeach()
string(STRIP "${SCATTER_APPSTREAM_RELEASES}" SCATTER_APPSTREAM_RELEASES)

set(SCATTER_APPSTREAM_ID example.c_seed_90f9b30b.scatter)
