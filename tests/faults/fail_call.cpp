// A test-only preload library that makes one named call fail, to show what a
// program does where a resource is refused:
//
//   LD_PRELOAD=libfail_call.so FAIL_CALL=shmget FAIL_AT=2 program
//
// (shmget, shmat and XShmAttach are in shm_refusals.cpp, shared with the
// image sender's own test.)
//
// FAIL_CALL  the call: shmget, shmat, XShmAttach, XCreateImage, memfd_create,
//            ftruncate, mmap, wl_shm_create_pool
// FAIL_AT    the first call that fails, counting from 1 (default 1)
// FAIL_COUNT how many calls fail from there on (default 1; "all": every one)
// FAIL_ARMED_BY  a file: only calls made while it exists are counted, so a
//            test can fail the first call after a step of its own
//
// Each failure is the one the system gives: shmget, memfd_create and
// ftruncate -1 with ENOSPC or ENOMEM, shmat and mmap theirs with ENOMEM,
// XCreateImage and wl_shm_create_pool null (no memory), and XShmAttach is
// sent for a segment that does not exist, so that the X server refuses it
// with an error, as a server that cannot see the memory does. mmap counts
// only shared mappings of a file (buffer memory), not the allocator's.
// Each failure is logged on stderr as "fail_call: NAME call N fails".

#include <X11/Xlib.h>
#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "refused_call.h"

namespace {

// The most arguments a Wayland request has (the library's own limit).
constexpr int kMostArguments = 20;

}  // namespace

// Whether this call of `name` is one to fail, as the environment says.
bool Refused(const char* name) {
  const char* wanted = std::getenv("FAIL_CALL");
  if (wanted == nullptr || std::strcmp(wanted, name) != 0) return false;
  if (const char* armed = std::getenv("FAIL_ARMED_BY"); armed != nullptr && *armed != '\0') {
    struct stat seen {};
    if (stat(armed, &seen) != 0) return false;
  }
  static long calls = 0;
  const long call = ++calls;
  const char* at_text = std::getenv("FAIL_AT");
  const long at = at_text != nullptr ? std::strtol(at_text, nullptr, 10) : 1;
  const char* count_text = std::getenv("FAIL_COUNT");
  const bool every = count_text != nullptr && std::strcmp(count_text, "all") == 0;
  const long count = count_text != nullptr && !every ? std::strtol(count_text, nullptr, 10) : 1;
  const bool fails = call >= at && (every || call < at + count);
  if (fails) std::fprintf(stderr, "fail_call: %s call %ld fails\n", name, call);
  return fails;
}

extern "C" {

XImage* XCreateImage(Display* display, Visual* visual, unsigned int depth, int format, int offset, char* data,
                     unsigned int width, unsigned int height, int pad, int bytes_per_line) {
  if (Refused("XCreateImage")) return nullptr;
  return Next<XImage* (*)(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int, int)>(
      "XCreateImage")(display, visual, depth, format, offset, data, width, height, pad, bytes_per_line);
}

int memfd_create(const char* name, unsigned int flags) {
  if (Refused("memfd_create")) {
    errno = ENOMEM;
    return -1;
  }
  return Next<int (*)(const char*, unsigned int)>("memfd_create")(name, flags);
}

int ftruncate(int fd, off_t length) {
  if (Refused("ftruncate")) {
    errno = ENOSPC;
    return -1;
  }
  return Next<int (*)(int, off_t)>("ftruncate")(fd, length);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  if (fd >= 0 && (flags & MAP_SHARED) != 0 && Refused("mmap")) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return Next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap")(address, length, protection, flags, fd, offset);
}

// wl_shm_create_pool is inline: it marshals wl_shm's request 0, which alone
// makes a wl_shm_pool. The other requests are passed on with their
// arguments read by their signatures, as the library itself reads them.
wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, uint32_t opcode, const wl_interface* interface, uint32_t version,
                                 uint32_t flags, ...) {
  if (interface != nullptr && std::strcmp(interface->name, "wl_shm_pool") == 0 && Refused("wl_shm_create_pool")) {
    return nullptr;
  }
  // The proxy's own interface is the first member of every proxy.
  const wl_interface* own = *reinterpret_cast<const wl_interface* const*>(proxy);
  const char* signature = own->methods[opcode].signature;
  wl_argument args[kMostArguments] = {};
  va_list list;
  va_start(list, flags);
  int count = 0;
  for (const char* c = signature; *c != '\0' && count < kMostArguments; ++c) {
    switch (*c) {
      case 'i': args[count++].i = va_arg(list, int32_t); break;
      case 'u': args[count++].u = va_arg(list, uint32_t); break;
      case 'f': args[count++].f = va_arg(list, wl_fixed_t); break;
      case 's': args[count++].s = va_arg(list, const char*); break;
      case 'o': args[count++].o = va_arg(list, wl_object*); break;
      case 'n': args[count++].o = va_arg(list, wl_object*); break;
      case 'a': args[count++].a = va_arg(list, wl_array*); break;
      case 'h': args[count++].h = va_arg(list, int32_t); break;
      default: break;  // '?' (nullable) and the version digits
    }
  }
  va_end(list);
  return Next<wl_proxy* (*)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, wl_argument*)>(
      "wl_proxy_marshal_array_flags")(proxy, opcode, interface, version, flags, args);
}

}  // extern "C"
