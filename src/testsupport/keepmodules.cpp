// Linked into every test executable of the sanitizer build: libraries that
// are loaded at run time (the GL and audio drivers SDL opens) stay mapped
// until the process ends, so the leak report at exit can still name the
// library an allocation came from, and tools/lsan.supp can list driver
// libraries by name. Unloading a library early gains a test nothing.
#include <dlfcn.h>

extern "C" int dlclose(void*) { return 0; }
