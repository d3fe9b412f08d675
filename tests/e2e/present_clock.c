/* A preload library for the soak: stamps every frame the game presents. It stands in front of
 * wgpuSurfacePresent, notes the wall clock in nanoseconds (the soak script cuts its phases by `date
 * +%s%N`, the same clock), and hands the call on; the stamps go to the file named by GF_PRESENT_LOG, one
 * a line, written in batches and at exit. The gaps between stamps are the frame times the soak reports. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*present_fn)(void*);

enum { kBatch = 256 };
static uint64_t stamps[kBatch];
static int count;
static int out = -1;

static void flush_stamps(void) {
    if (out < 0 || count == 0)
        return;
    char line[32];
    for (int i = 0; i < count; ++i) {
        int n = snprintf(line, sizeof line, "%llu\n", (unsigned long long)stamps[i]);
        if (write(out, line, (size_t)n) != n)
            break;
    }
    count = 0;
}

__attribute__((destructor)) static void at_exit(void) {
    flush_stamps();
}

void wgpuSurfacePresent(void* surface) {
    static present_fn next;
    if (!next) {
        next = (present_fn)dlsym(RTLD_NEXT, "wgpuSurfacePresent");
        const char* path = getenv("GF_PRESENT_LOG");
        if (path)
            out = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    stamps[count++] = (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
    if (count == kBatch)
        flush_stamps();
    next(surface);
}
