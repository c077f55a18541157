#pragma once

#include <dlfcn.h>

// Whether this call of the function `name` is to fail. Each user of the
// interposed calls (the preload library, the image sender's own test)
// decides it in its own way and defines this.
bool Refused(const char* name);

// The definition of `name` that comes after the one interposed here.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
