# The Debian packages, made by CPack from the install rules (`cpack --config build/CPackConfig.cmake`
# or the `package` target): "stavlin" holds the programs, the hook library and the desktop files;
# "stavlin-page-engine" holds the client's page engine module, so that Qt WebEngine, which only the
# Browser tab uses, is recommended rather than required.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stavlin)
set(CPACK_PACKAGE_VENDOR Tolvaine)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Tolvaine Desktop Team <desktop@tolvaine.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Dependencies come from the shared libraries each package's programs link, and the libraries
# they load by name on first use, which dpkg-shlibdeps cannot see (libcurl, libcanberra).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SUITE_PACKAGE_DEPENDS "libcurl4, libcanberra0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debug information stays in the build folder.
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL suite)
set(CPACK_DEBIAN_SUITE_PACKAGE_NAME "${STAVLIN_PACKAGE}")
# One string (CONCAT, not a list: a list would reach the control file with its separators).
string(CONCAT CPACK_COMPONENT_SUITE_DESCRIPTION
    "desktop client, viewer and import service of a document server\n"
    "Stavdesk logs in to an organisation's document server and finds, checks in\n"
    "and out, revises, exports and administers its documents and records. The\n"
    "Stavlin Viewer opens, offline, the folders its Export All Data writes.\n"
    "The import service feeds watched folders into the server (systemd units\n"
    "for one instance per account, or per user). Also the Glimhook edit-field\n"
    "hook library and a sample server for trying the clients without a server.")
# The hook library is loaded by its SONAME: its shlibs file lets other packages depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The hook library's cache entry is refreshed by dpkg's ldconfig trigger.
set(CPACK_DEBIAN_SUITE_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst;${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm;${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers")

if(STAVLIN_WEBENGINE)
  list(APPEND CPACK_COMPONENTS_ALL page-engine)
  set(CPACK_DEBIAN_SUITE_PACKAGE_RECOMMENDS "${STAVLIN_ENGINE_PACKAGE}")
  set(CPACK_DEBIAN_PAGE-ENGINE_PACKAGE_NAME "${STAVLIN_ENGINE_PACKAGE}")
  set(CPACK_DEBIAN_PAGE-ENGINE_PACKAGE_DEPENDS "${STAVLIN_PACKAGE} (= ${PROJECT_VERSION})")
  string(CONCAT CPACK_COMPONENT_PAGE-ENGINE_DESCRIPTION
      "web pages on the Stavdesk client's Browser tab\n"
      "The page engine module of the Stavdesk client, over Qt WebEngine: the\n"
      "Browser tab shows the server's pages in the client's own window. Without\n"
      "it the tab hands its pages to the desktop's web browser.")
endif()

include(CPack)
