# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the AppStream file from its template:
#   cmake -DTEMPLATE=... -DOUTPUT=... -DVORANDEL_SCREENSHOT_URL=https://... -P metainfo.cmake
# The release (version and date) is read from debian/changelog. AppStream
# names a screenshot by its web address: software centres and the tools that
# gather their catalogues fetch it from there, never from the package.
include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)
if(NOT VORANDEL_SCREENSHOT_URL MATCHES "^https://[^ <>&\"]+\\.png$")
  message(FATAL_ERROR "VORANDEL_SCREENSHOT_URL n'est pas l'adresse https d'une image PNG : ${VORANDEL_SCREENSHOT_URL}")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
