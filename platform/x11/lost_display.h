#pragma once

// Xlib reports a lost connection (the X server ended, or the socket broke)
// through a process-wide callback with no user data, and allows nothing but
// ending the process. From this call on, that prints "<program>: lost the
// connection to the display <name>" on stderr and ends with status 1 at once,
// without touching the dead connection again. `program` must outlive the
// connection.
void ReportLostDisplay(const char* program);
