/* Preloaded into a conversion by bench/write_bound.sh: write calls to any file but standard
   input, output and error report success and copy nothing, so that the run shows how long the
   conversion takes without the kernel's copy of its text into the page cache. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (fd > 2) return (ssize_t)count;
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    return real(fd, buffer, count);
}
