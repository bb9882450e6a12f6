# A process-monitor-like screen, refreshed in place: a summary, a header
# row in reverse video as wide as the screen, a table whose rows are cut at
# the screen's width, and a message area that scrolls in a region of its
# own. The terminal is put in raw mode, so line ends are written as CR LF.
import os, sys, time, tty

ESC = '\x1b'
tty.setraw(1)
def w(s):
    sys.stdout.write(s); sys.stdout.flush()

procs = [(100 + 37 * i, ['root', 'clinic', 'varnix', 'www'][i % 4], i * 7 % 100, i * 13 % 50,
          ['/usr/sbin/serverd --listen 9200 --workers 8 --log /var/log/serverd/serverd.log --verbose',
           'shell', 'index-builder --full', 'backup /srv/data /mnt/backup/nightly/with/a/long/path/name'][i % 4])
         for i in range(14)]

def frame(tick):
    s = ESC + '[H'
    s += 'monitor - up %d min, %d tasks, load %d.%02d' % (40 + tick, len(procs), tick, tick * 7 % 100) + ESC + '[K\r\n'
    s += 'Mem: %6dk total %6dk used' % (2048000, 1024000 + tick * 4096) + ESC + '[K\r\n'
    s += ESC + '[K\r\n'
    s += ESC + '[7m' + '  PID USER       CPU  MEM COMMAND'.ljust(80) + ESC + '[m\r\n'
    for n, (pid, user, cpu, mem, cmd) in enumerate(procs):
        cpu = (cpu + tick * (n + 3)) % 100
        row = '%5d %-9s %4d %4d %s' % (pid, user, cpu, mem, cmd)
        s += row[:80] + ('' if len(row) >= 80 else ESC + '[K') + '\r\n'
    return s

w(ESC + '[r' + ESC + '[H' + ESC + '[2J')
for tick in range(4):
    w(frame(tick))
    # Messages in rows 20 to 23, scrolling there only.
    w(ESC + '[20;23r' + ESC + '[23;1H' + 'tick %d: refreshed %d rows\r\n' % (tick, len(procs)))
    w('checking...\rok\r\n')
    w(ESC + '[r' + ESC + '[24;1H' + ESC + '[7m' + ('tick %d' % tick).ljust(79) + ESC + '[m' + ESC + '[K')
    time.sleep(0.05)
w(ESC + '[19;1H')
open(os.environ['STREAM_DONE'], 'w').close()
time.sleep(60)
