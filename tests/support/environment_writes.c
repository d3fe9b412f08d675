/* A preload library for the window tests: records every change to the environment made while the
 * process has more than one thread. It stands in front of setenv, unsetenv, putenv and clearenv; a call
 * made while other threads run may move the environment under a getenv of theirs (the game's loads read
 * XDG_DATA_HOME and HOME on the task workers), so each such call appends one line to the file named by
 * GF_ENVIRONMENT_WRITES:
 *
 *     setenv SDL_VIDEO_X11_WMCLASS threads=6 from /…/bin/glimmerfen
 *
 * the call, the variable, the number of threads at that moment and the object that called. With
 * GF_ENVIRONMENT_WRITES_STACKS set (to anything), the call's stack follows, one frame a line, indented.
 * The file is created when the library loads, so an empty file says it ran and found nothing. Every call
 * is then handed on to the C library's own function. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*setenv_fn)(const char*, const char*, int);
typedef int (*unsetenv_fn)(const char*);
typedef int (*putenv_fn)(char*);
typedef int (*clearenv_fn)(void);

static setenv_fn next_setenv;
static unsetenv_fn next_unsetenv;
static putenv_fn next_putenv;
static clearenv_fn next_clearenv;
static int record = -1;
static int with_stacks;
static int ready;

/* Runs when the library loads, before the program's main and so before any thread of its own; a call
 * from another library's constructor that comes earlier runs it first. */
__attribute__((constructor)) static void start(void) {
    if (ready)
        return;
    next_setenv = (setenv_fn)dlsym(RTLD_NEXT, "setenv");
    next_unsetenv = (unsetenv_fn)dlsym(RTLD_NEXT, "unsetenv");
    next_putenv = (putenv_fn)dlsym(RTLD_NEXT, "putenv");
    next_clearenv = (clearenv_fn)dlsym(RTLD_NEXT, "clearenv");
    const char* path = getenv("GF_ENVIRONMENT_WRITES");
    if (path != NULL && *path != '\0')
        record = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const char* stacks = getenv("GF_ENVIRONMENT_WRITES_STACKS");
    with_stacks = stacks != NULL && *stacks != '\0';
    ready = 1;
}

/* The "Threads:" line of /proc/self/status; 0 when it cannot be read. */
static int thread_count(void) {
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[8192];
    size_t size = 0;
    for (ssize_t n; size < sizeof text - 1 && (n = read(fd, text + size, sizeof text - 1 - size)) > 0;)
        size += (size_t)n;
    close(fd);
    text[size] = '\0';
    const char* line = strstr(text, "\nThreads:");
    return line != NULL ? atoi(line + strlen("\nThreads:")) : 0;
}

static void write_all(const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = write(record, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= (size_t)n;
    }
}

/* Appends the call's line (and its stack) when another thread runs. `name_size` cuts putenv's
 * "NAME=value" to its name. */
static void note(const char* call, const char* name, size_t name_size, const void* caller) {
    if (record < 0)
        return;
    if (name == NULL)
        name = "";
    const int threads = thread_count();
    if (threads <= 1)
        return;
    Dl_info info;
    const char* object = dladdr(caller, &info) != 0 && info.dli_fname != NULL ? info.dli_fname : "?";
    char line[1024];
    int n = snprintf(line, sizeof line, "%s %.*s threads=%d from %s\n", call, (int)name_size, name, threads,
                     object);
    if (n < 0)
        return;
    if ((size_t)n >= sizeof line)
        n = (int)sizeof line - 1;
    if (!with_stacks) {
        /* One write a line: lines from two threads at once do not mix. */
        write_all(line, (size_t)n);
        return;
    }
    void* frames[64];
    const int depth = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, depth);
    char text[16384];
    size_t size = (size_t)n;
    memcpy(text, line, size);
    /* Frame 0 is this function, 1 the stand-in: the caller's frames from 2 on. */
    for (int i = 2; symbols != NULL && i < depth; ++i) {
        int m = snprintf(text + size, sizeof text - size, "    %s\n", symbols[i]);
        if (m < 0 || (size_t)m >= sizeof text - size)
            break;
        size += (size_t)m;
    }
    free(symbols);
    write_all(text, size);
}

int setenv(const char* name, const char* value, int overwrite) {
    start();
    note("setenv", name, name != NULL ? strlen(name) : 0, __builtin_return_address(0));
    return next_setenv(name, value, overwrite);
}

int unsetenv(const char* name) {
    start();
    note("unsetenv", name, strlen(name), __builtin_return_address(0));
    return next_unsetenv(name);
}

int putenv(char* text) {
    start();
    const char* equals = strchr(text, '=');
    const size_t size = equals != NULL ? (size_t)(equals - text) : strlen(text);
    note("putenv", text, size, __builtin_return_address(0));
    return next_putenv(text);
}

int clearenv(void) {
    start();
    note("clearenv", "", 0, __builtin_return_address(0));
    return next_clearenv();
}
