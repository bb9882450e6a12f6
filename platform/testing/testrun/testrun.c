/* zor_testrun PROGRAM [ARGS...]: runs a test program as if started directly,
 * through the program's fork server (platform/testing/testmain/forkserver.h):
 * starts the server when none runs for this build of the program, hands it
 * the arguments, environment, folder and output, waits, and ends as the test
 * did (same exit code, or the same signal). Where no server can be had it
 * runs the program itself; so does ZOR_TEST_DIRECT=1. */
#define _GNU_SOURCE
#include "protocol.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static void run_directly(char **argv) {
    execv(argv[0], argv);
    fprintf(stderr, "zor_testrun: cannot run %s: %s\n", argv[0], strerror(errno));
    exit(127);
}

static int connect_to(const char *name) {
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    size_t len = strlen(name);
    memcpy(addr.sun_path + 1, name, len); /* abstract: no file */
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, (struct sockaddr *)&addr, (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + len)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/* Starts PROGRAM as a server, detached: its own session, no output, so that
 * neither ctest nor a terminal waits for it. Returns once the server listens
 * or has ended (a program that cannot serve, or a second server that found
 * the first): the server writes to a pipe when ready, and the pipe closes
 * when it ends. */
static void start_server(const char *program, const char *name) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    if (pid == 0) {
        setsid();
        if (fork() != 0) _exit(0);
        int null = open("/dev/null", O_RDWR);
        if (null < 0) _exit(1);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        /* The pipe's end as descriptor 3, everything else closed. */
        if (dup2(ready[1], 3) != 3) _exit(1);
        closefrom(4);
        setenv(ZOR_TESTRUN_SERVE_VARIABLE, name, 1);
        setenv(ZOR_TESTRUN_READY_VARIABLE, "3", 1);
        /* Every call bound once in the server, not again in each test. */
        setenv("LD_BIND_NOW", "1", 1);
        execl(program, program, (char *)NULL);
        _exit(127);
    }
    close(ready[1]);
    waitpid(pid, NULL, 0);
    struct pollfd wait = {ready[0], POLLIN, 0};
    char byte;
    /* A program loads in well under a second; a loaded machine gets ten.
     * A byte or the pipe's end: either way the caller tries to connect. */
    if (poll(&wait, 1, 10000) > 0) {
        ssize_t got = read(ready[0], &byte, 1);
        (void)got;
    }
    close(ready[0]);
}

/* The request: header, folder, arguments, environment. NULL when too long. */
static char *build_request(char **argv, size_t *size) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return NULL;
    struct zor_testrun_request head = {ZOR_TESTRUN_MAGIC, 0, 0, 0};
    size_t total = strlen(cwd) + 1;
    for (char **a = argv; *a; ++a, ++head.argc) total += strlen(*a) + 1;
    for (char **e = environ; *e; ++e, ++head.envc) total += strlen(*e) + 1;
    if (total > ZOR_TESTRUN_MAX_REQUEST) return NULL;
    head.size = (uint32_t)total;
    char *buf = malloc(sizeof head + total);
    if (!buf) return NULL;
    memcpy(buf, &head, sizeof head);
    char *p = buf + sizeof head;
    p = stpcpy(p, cwd) + 1;
    for (char **a = argv; *a; ++a) p = stpcpy(p, *a) + 1;
    for (char **e = environ; *e; ++e) p = stpcpy(p, *e) + 1;
    *size = sizeof head + total;
    return buf;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: zor_testrun PROGRAM [ARGS...]\n");
        return 2;
    }
    char **args = argv + 1;
    const char *direct = getenv("ZOR_TEST_DIRECT");
    struct stat st;
    if ((direct && strcmp(direct, "0") != 0) || stat(args[0], &st) != 0) run_directly(args);

    /* One server per user and build of the program. */
    char name[100];
    zor_testrun_server_name(&st, name, sizeof name);
    int fd = connect_to(name);
    if (fd < 0) {
        start_server(args[0], name);
        /* Another caller's server may have bound the name a moment before
         * it listens. */
        for (int tries = 0; fd < 0 && tries < 50; ++tries) {
            fd = connect_to(name);
            if (fd < 0) {
                struct timespec pause = {0, 2 * 1000 * 1000};
                nanosleep(&pause, NULL);
            }
        }
    }
    if (fd < 0) run_directly(args);

    size_t size = 0;
    char *request = build_request(args, &size);
    if (!request || zor_testrun_send(fd, request, size) != 0) {
        close(fd);
        run_directly(args);
    }
    free(request);

    struct zor_testrun_reply reply;
    ssize_t n;
    do n = recv(fd, &reply, sizeof reply, 0);
    while (n < 0 && errno == EINTR);
    if (n == (ssize_t)sizeof reply && reply.how == ZOR_TESTRUN_REFUSED) {
        close(fd);
        run_directly(args);
    }
    if (n != (ssize_t)sizeof reply) {
        /* The server ended: whether the test ran is unknown, so it is not
         * run again. */
        fprintf(stderr, "zor_testrun: the test server of %s gave no result\n", args[0]);
        return 125;
    }
    if (reply.how == ZOR_TESTRUN_SIGNALED) {
        signal(reply.value, SIG_DFL);
        raise(reply.value);
        return 128 + reply.value;
    }
    return reply.value;
}
