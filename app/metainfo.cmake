# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the AppStream file from its template:
#   cmake -DTEMPLATE=... -DOUTPUT=... [-DVORANDEL_SCREENSHOT_URL=https://...] -P metainfo.cmake
# AppStream names screenshots by web address only, so the screenshot entry is
# written when the address where the project publishes its screenshot is given.
if(VORANDEL_SCREENSHOT_URL)
  if(NOT VORANDEL_SCREENSHOT_URL MATCHES "^https://[^ <>&\"]+$")
    message(FATAL_ERROR "VORANDEL_SCREENSHOT_URL n'est pas une adresse https : ${VORANDEL_SCREENSHOT_URL}")
  endif()
  set(VORANDEL_METAINFO_SCREENSHOTS [[
  <screenshots>
    <screenshot type="default">
      <caption>A game in progress</caption>
      <caption xml:lang="fr">Une partie en cours</caption>
      <image>@VORANDEL_SCREENSHOT_URL@</image>
    </screenshot>
  </screenshots>
]])
  string(CONFIGURE "${VORANDEL_METAINFO_SCREENSHOTS}" VORANDEL_METAINFO_SCREENSHOTS @ONLY)
else()
  set(VORANDEL_METAINFO_SCREENSHOTS "")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
