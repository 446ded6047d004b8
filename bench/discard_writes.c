/* Preloaded into a conversion by bench/write_bound.sh: writes to any file but standard input,
   output and error report success and copy nothing, so that the run shows how long the conversion
   takes without the kernel's copy of its text into the page cache. Both calls are taken over:
   fwrite hands its data to the kernel from inside the C library, which no preloaded write sees. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (fd > 2) return (ssize_t)count;
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    return real(fd, buffer, count);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream)
{
    static size_t (*real)(const void*, size_t, size_t, FILE*);
    if (fileno(stream) > 2) return count;
    if (!real) real = (size_t(*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
    return real(buffer, size, count, stream);
}
