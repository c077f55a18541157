#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (a
// program started with `>&- 2>&-`), so that no descriptor opened later (the
// display connection above all) becomes stdin, stdout or stderr: a line
// written to stderr would otherwise go into the X protocol stream, and into
// a dead socket once the server is gone. Called first thing, before any
// other descriptor is opened.
void KeepStandardDescriptorsOpen();
