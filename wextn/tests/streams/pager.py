# A pager: a page of text, a reverse-video prompt on the last row, and for
# each key a further page or line scrolled in at the bottom. Long lines are
# left to the terminal's automatic wrap, as pagers do.
import os, sys, time

ESC = '\x1b'
out = sys.stdout

def w(s):
    out.write(s); out.flush()

lines = []
for i in range(1, 90):
    if i % 11 == 0:
        lines.append(('%02d ' % i) + 'a line that fills the row exactly '.ljust(77, '='))
    elif i % 13 == 0:
        lines.append(('%02d ' % i) + 'long ' * 40)          # wraps over three rows
    elif i % 17 == 0:
        lines.append(('%02d ' % i) + 'two full rows '.ljust(157, '#'))
    elif i % 7 == 0:
        lines.append('')
    else:
        lines.append(('%02d ' % i) + ' '.join('token%d' % (i * j) for j in range(i % 9)))

def rows(line):
    return max(1, (len(line) + 79) // 80)

def page(start, room):
    used = 0; n = start
    text = ''
    while n < len(lines) and used + rows(lines[n]) <= room:
        text += lines[n] + '\r\n'
        used += rows(lines[n]); n += 1
    return text, n

def prompt(n):
    w(ESC + '[7m--More--(%d%%)' % (100 * n // len(lines)) + ESC + '[m')

def unprompt():
    w('\r' + ESC + '[K')

w(ESC + '[H' + ESC + '[2J')
text, n = page(0, 23)
w(text)
prompt(n)
time.sleep(0.05)
# Space: the next page.
unprompt(); text, n = page(n, 23); w(text); prompt(n); time.sleep(0.05)
# Enter, three times: one more line each.
for _ in range(3):
    unprompt(); text, n = page(n, rows(lines[n])); w(text); prompt(n); time.sleep(0.05)
# d: half a page.
unprompt(); text, n = page(n, 11); w(text); prompt(n); time.sleep(0.05)
# A status that is overwritten in place by a shorter one.
unprompt(); w('Searching |\rSearching /\rSearching -\rFound\r\n'); text, n = page(n, 5); w(text); prompt(n)
open(os.environ['STREAM_DONE'], 'w').close()
time.sleep(60)
