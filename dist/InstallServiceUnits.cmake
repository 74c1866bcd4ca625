# Run by `cmake --install` (and by CPack): writes the import service's units naming the program
# where this install puts it, and installs them where systemd looks for that prefix. The prefix is
# known only now: `cmake --install build --prefix ~/.local` must not ship units naming /usr/local.
# Set by the install rule: STAVLIN_SERVICE_UNITS (the tool that writes the units),
# STAVLIN_UNIT_FOLDER (where it writes them), STAVLIN_BINDIR and STAVLIN_DATADIR (GNUInstallDirs').

function(stavlin_full_path folder result)
  if(IS_ABSOLUTE "${folder}")
    set(${result} "${folder}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

stavlin_full_path("${STAVLIN_BINDIR}" bindir)
execute_process(COMMAND "${STAVLIN_SERVICE_UNITS}" "${bindir}/hopperly_enterprise_service" "${STAVLIN_UNIT_FOLDER}"
                RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "The service's units could not be written (${written})")
endif()

# systemd reads system units below /usr and /usr/local only, and a user manager reads
# <data folder>/systemd/user of $XDG_DATA_HOME (~/.local/share) and $XDG_DATA_DIRS besides them.
# Another prefix's system unit must be linked (docs/import-service.md).
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/*$")
  set(user_units "${CMAKE_INSTALL_PREFIX}/lib/systemd/user")
else()
  stavlin_full_path("${STAVLIN_DATADIR}/systemd/user" user_units)
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
     FILES "${STAVLIN_UNIT_FOLDER}/system/hopperly_enterprise_service@.service")
file(INSTALL DESTINATION "${user_units}" TYPE FILE
     FILES "${STAVLIN_UNIT_FOLDER}/user/hopperly_enterprise_service.service")
