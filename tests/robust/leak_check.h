// A leak check between jobs: in sanitizer builds LeakSanitizer looks at the heap now, so a leak is
// charged to the test that made it rather than to the end of the program.
#pragma once

#if defined(LIBPRT_SANITIZE)
#include <sanitizer/lsan_interface.h>
inline bool HeapHasLeaks() { return __lsan_do_recoverable_leak_check() != 0; }
#else
inline bool HeapHasLeaks() { return false; }
#endif
