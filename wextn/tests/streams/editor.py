# An editor-like screen: a title bar, a text buffer that scrolls, edits in
# the middle of lines, and a status line; drawn through curses.
import curses, os, time

TEXT = []
for i in range(1, 61):
    words = ' '.join(['word%d' % (i * j % 97) for j in range(1, 1 + (i * 7) % 13)])
    TEXT.append(('%3d  ' % i) + words)
TEXT[4] = 'x' * 80            # fills the row to its last column
TEXT[9] = 'A line of exactly seventy-nine characters, a blank then the end.'.ljust(79, '-')
TEXT[12] = ''

def draw(win, top, status):
    h, w = win.getmaxyx()
    win.attron(curses.A_REVERSE)
    win.addstr(0, 0, (' EDIT  notes.txt  line %d' % (top + 1)).ljust(w))
    win.attroff(curses.A_REVERSE)
    for row in range(1, h - 1):
        n = top + row - 1
        line = TEXT[n] if n < len(TEXT) else '~'
        win.move(row, 0); win.clrtoeol()
        win.addstr(row, 0, line[:w])
    win.move(h - 1, 0); win.clrtoeol()
    win.addstr(h - 1, 0, status[:w - 1])

def main(win):
    win.scrollok(False)
    top = 0
    draw(win, top, '"notes.txt" 60 lines')
    win.refresh()
    # Edits in the middle of lines.
    for n, col, text in [(2, 10, 'INSERTED '), (6, 0, '>> '), (15, 20, 'more words here ')]:
        TEXT[n] = TEXT[n][:col] + text + TEXT[n][col:]
        draw(win, top, '-- INSERT --')
        win.move(n - top + 1, col + len(text))
        win.refresh()
    # Scrolling down the file one line at a time, then by half screens.
    for step in [1, 1, 1, 1, 11, 11, 1]:
        top = min(top + step, len(TEXT) - 1)
        draw(win, top, '')
        win.refresh()
    # Delete a line on screen and scroll back up.
    del TEXT[top + 3]
    draw(win, top, '1 fewer line')
    win.refresh()
    for step in [1, 1, 5]:
        top = max(top - step, 0)
        draw(win, top, '')
        win.refresh()
    # Back to the top by half screens and lines, as a user pages back.
    for step in [11, 1, 1, 11, 11]:
        top = max(top - step, 0)
        draw(win, top, '')
        win.refresh()
    draw(win, top, '"notes.txt" 59 lines written')
    win.move(5, 12)
    win.refresh()
    open(os.environ['STREAM_DONE'], 'w').close()
    time.sleep(60)

curses.wrapper(main)
