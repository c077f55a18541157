# Run by cpack on the staging tree before it packs it: every folder 0755,
# every file 0755 if anyone may run it and 0644 otherwise. CPack records the
# modes the tree has on disk, and the folders it makes itself follow the
# packager's umask (0775 under umask 002, 0700 under 077); the package must
# not depend on that.
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}"
                COMMAND_ERROR_IS_FATAL ANY)
