# Run by cpack on each package it has made: the members of the ar archive
# get mode 0644 in their headers (deb_member_modes.cpp), since CPack records
# the modes its umask gave the files it packed.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND "${CPACK_DEB_MEMBER_MODES}" "${package}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
