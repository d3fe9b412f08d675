/* A preload library for the window tests that quit while the leaderboard's registration is in flight.
 * The game reaches one host only, compiled in, and with every proxy switched off, so the way to put a
 * host of the test's own in its place is below the program: the name in GF_LEADERBOARD_HOST resolves to
 * the loopback address, and a connection to 127.0.0.1 at the port in GF_LEADERBOARD_FROM_PORT (the
 * origin's, 443 for plain https) goes to the port in GF_LEADERBOARD_PORT instead, where the test
 * listens. Every other name and every other connection (the X server's socket above all) is left as it
 * is, and with the variables unset nothing changes. With GF_LEADERBOARD_HANG_LOOKUP set to a path, the
 * host's name lookup instead never answers (a name server that is not there): the lookup creates that
 * file, so the test knows it has begun, and then waits for ever. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

typedef int (*getaddrinfo_fn)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
typedef int (*connect_fn)(int, const struct sockaddr*, socklen_t);

/* A port from the environment, or 0 when it is unset or no port. */
static int port_from(const char* name) {
    const char* text = getenv(name);
    if (text == NULL || *text == '\0')
        return 0;
    char* end = NULL;
    long port = strtol(text, &end, 10);
    return *end == '\0' && port > 0 && port < 65536 ? (int)port : 0;
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                struct addrinfo** result) {
    static getaddrinfo_fn next;
    if (!next)
        next = (getaddrinfo_fn)dlsym(RTLD_NEXT, "getaddrinfo");
    const char* host = getenv("GF_LEADERBOARD_HOST");
    if (node == NULL || host == NULL || strcasecmp(node, host) != 0)
        return next(node, service, hints, result);
    const char* hang = getenv("GF_LEADERBOARD_HANG_LOOKUP");
    if (hang != NULL && *hang != '\0') {
        const int mark = open(hang, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (mark >= 0)
            close(mark);
        for (;;)
            pause();
    }
    if (hints != NULL && hints->ai_family != AF_UNSPEC && hints->ai_family != AF_INET)
        return EAI_NONAME;
    /* The loopback address, resolved by the system itself so that freeaddrinfo frees it as usual. No
     * AI_ADDRCONFIG: a machine whose only interface is the loopback one would refuse the address. */
    struct addrinfo loopback;
    memset(&loopback, 0, sizeof loopback);
    if (hints != NULL)
        loopback = *hints;
    loopback.ai_family = AF_INET;
    loopback.ai_flags = (loopback.ai_flags & ~AI_ADDRCONFIG & ~AI_CANONNAME) | AI_NUMERICHOST;
    return next("127.0.0.1", service, &loopback, result);
}

int connect(int fd, const struct sockaddr* address, socklen_t length) {
    static connect_fn next;
    if (!next)
        next = (connect_fn)dlsym(RTLD_NEXT, "connect");
    const int to = port_from("GF_LEADERBOARD_PORT");
    int from = port_from("GF_LEADERBOARD_FROM_PORT");
    if (from == 0)
        from = 443;
    if (to == 0 || address == NULL || address->sa_family != AF_INET || length < sizeof(struct sockaddr_in))
        return next(fd, address, length);
    struct sockaddr_in target;
    memcpy(&target, address, sizeof target);
    if (target.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || target.sin_port != htons((uint16_t)from))
        return next(fd, address, length);
    target.sin_port = htons((uint16_t)to);
    return next(fd, (const struct sockaddr*)&target, sizeof target);
}
