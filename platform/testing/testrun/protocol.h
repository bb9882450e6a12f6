/* What zor_testrun and a test program's fork server say to each other, over
 * a local sequenced-packet socket: one request, then one reply. */
#ifndef ZOR_TESTRUN_PROTOCOL_H
#define ZOR_TESTRUN_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

/* Set to the socket's name, makes a test program a server. */
#define ZOR_TESTRUN_SERVE_VARIABLE "ZOR_TEST_SERVE"
/* The descriptor of a pipe on which the new server says it listens. */
#define ZOR_TESTRUN_READY_VARIABLE "ZOR_TEST_SERVE_READY"
#define ZOR_TESTRUN_MAGIC 0x5a545231u /* "ZTR1" */
/* Longest request: the folder, the arguments and the environment. */
#define ZOR_TESTRUN_MAX_REQUEST (192u * 1024u)
/* A server with no test running ends after this long. */
#define ZOR_TESTRUN_IDLE_MS 10000

/* The request: this header, then `size` bytes of NUL-terminated texts (the
 * working folder, argc arguments, envc environment entries), with the
 * caller's standard input, output and error passed alongside (SCM_RIGHTS). */
struct zor_testrun_request {
    uint32_t magic;
    uint32_t argc;
    uint32_t envc;
    uint32_t size;
};

/* The reply once the test's process has ended: how, and its exit code or
 * signal; or, at once, that the server could not start the test (the caller
 * then runs the program itself). */
enum { ZOR_TESTRUN_EXITED = 0, ZOR_TESTRUN_SIGNALED = 1, ZOR_TESTRUN_REFUSED = 2 };
struct zor_testrun_reply {
    int32_t how;
    int32_t value;
};

/* The abstract socket name of the server of the program file ST describes,
 * for this process's user: a rebuilt program (another inode or time) gets a
 * server of its own. NAME holds at least 100 bytes. */
static inline void zor_testrun_server_name(const struct stat *st, char *name, size_t size) {
    snprintf(name, size, "zortest-%u-%llx-%llx-%lld.%09ld", (unsigned)getuid(), (unsigned long long)st->st_dev,
             (unsigned long long)st->st_ino, (long long)st->st_mtim.tv_sec, (long)st->st_mtim.tv_nsec);
}

/* Sends a request (header and texts in BUF) with the descriptors FDS (COUNT
 * of them, at most eight; a request carries three) alongside. 0, or -1 with
 * errno set. */
static inline int zor_testrun_send_fds(int fd, const char *buf, size_t size, const int *fds, size_t count) {
    char control[CMSG_SPACE(8 * sizeof(int))];
    memset(control, 0, sizeof control);
    struct iovec iov = {(void *)buf, size};
    struct msghdr msg;
    memset(&msg, 0, sizeof msg);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (count > 8) count = 8;
    if (count > 0) {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE(count * sizeof(int));
        struct cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(count * sizeof(int));
        memcpy(CMSG_DATA(c), fds, count * sizeof(int));
    }
    return sendmsg(fd, &msg, MSG_NOSIGNAL) == (ssize_t)size ? 0 : -1;
}

/* Sends a request with this process's standard input, output and error. */
static inline int zor_testrun_send(int fd, const char *buf, size_t size) {
    const int fds[3] = {0, 1, 2};
    return zor_testrun_send_fds(fd, buf, size, fds, 3);
}

#endif
