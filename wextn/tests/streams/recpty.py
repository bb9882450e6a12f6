#!/usr/bin/env python3
# Runs a program in a pty of 80x24 and passes its output through unchanged,
# keeping a copy of every byte.
import fcntl, os, pty, struct, sys, termios, tty
out = open(sys.argv[1], 'wb')
argv = sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.environ['TERM'] = 'vt100'
    os.environ['LINES'] = '24'; os.environ['COLUMNS'] = '80'
    os.execvp(argv[0], argv)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', 24, 80, 0, 0))
if os.isatty(1):
    tty.setraw(1)
while True:
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    out.write(data); out.flush()
    os.write(1, data)
