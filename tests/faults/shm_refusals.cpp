// The shared-memory calls of the X11 port, failing where Refused says:
// shmget with ENOSPC and shmat with ENOMEM, as the system answers when it
// has no segment to give, and XShmAttach sent for a segment that does not
// exist, so that the X server refuses it with an error, as a server that
// cannot see the memory does.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <sys/shm.h>

#include "refused_call.h"

extern "C" {

int shmget(key_t key, size_t size, int flags) {
  if (Refused("shmget")) {
    errno = ENOSPC;
    return -1;
  }
  return Next<int (*)(key_t, size_t, int)>("shmget")(key, size, flags);
}

void* shmat(int id, const void* address, int flags) {
  if (Refused("shmat")) {
    errno = ENOMEM;
    return reinterpret_cast<void*>(-1);
  }
  return Next<void* (*)(int, const void*, int)>("shmat")(id, address, flags);
}

Bool XShmAttach(Display* display, XShmSegmentInfo* segment) {
  const auto next = Next<Bool (*)(Display*, XShmSegmentInfo*)>("XShmAttach");
  if (!Refused("XShmAttach")) return next(display, segment);
  const int real = segment->shmid;
  segment->shmid = -1;  // no such segment: the server answers with an error
  const Bool sent = next(display, segment);
  segment->shmid = real;
  return sent;
}

}  // extern "C"
