# Debian's hardening (what `dpkg-buildflags` gives with hardening=+all), for
# every build of the Linux programs, since any of them may be installed or
# packaged: the stack protector on functions with arrays or address-taken
# locals, glibc's checked string and I/O calls, position-independent
# executables, and the relocations made read-only after start-up with every
# symbol bound then (full RELRO). With them, as Debian 13's defaults have it,
# stack clash protection and the processor's control-flow protection (x86's
# -fcf-protection, arm64's -mbranch-protection), where the compiler has them.
#
# _FORTIFY_SOURCE works only when the compiler optimises (glibc warns, and
# checks nothing, at -O0), so the Debug configuration goes without it, as
# Debian's own noopt builds do. The fuzzing build has its own instrumentation
# and is never installed; the Windows build has its own toolchain.
if(WIN32 OR FUZZING)
  return()
endif()

# Also as dpkg-buildflags does (its "reproducible" flags): the source and
# build folders' paths mapped to fixed names in the debug information. The
# linker's build id hashes the whole executable, debug information included,
# and stays in it after stripping, so without this a Debug build's package
# would depend on where it was built.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The code generation flags go to the link too: with link-time optimisation
# the code is generated there.
set(code_flags -fstack-protector-strong)
add_compile_options(
  ${code_flags}
  -Wformat -Werror=format-security
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "have${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    list(APPEND code_flags ${flag})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(${code_flags} -Wl,-z,relro -Wl,-z,now)
