"""The byte checks and fixtures the end-to-end runs share, one line each:

  checks.py slots NEW OLD [--size N] [--changed] SLOT...
      NEW is OLD with the named slots as given and not one other byte
      changed. A SLOT is N=CODE,ROUNDS,SHOTS for the whole record, or
      N:FIELD=VALUE,... for some of its fields (code, rounds, shots; the
      others as in OLD), where FIELD+=K adds K to the old value. --size
      also holds both files to N bytes; --changed also wants each named
      slot to differ from OLD's.
  checks.py records-whole NOW OLD NEW
      Each slot record of NOW is OLD's or NEW's, whole.
  checks.py database NOW OLD [--add LINE]...
      The weapons database NOW is OLD with the lines added, in the order
      of their codes, each ended by CR LF.
  checks.py crash-folders WORK GAME...
      Each game folder a killed save left, against the old and new files
      kept in WORK (kor.old and kor.orig, weap.old and weap.new); prints a
      line for each (see crash_folders).
  checks.py zero-slots FROM TO...
      FROM with its forty records zeroed, written to each TO.
  checks.py noise TAG SIZE FILE
      SIZE bytes that look random, the same for a TAG on every run.
  checks.py cells
      tmux's capture-pane -e on standard input as cells: each change of
      look written as {FOREGROUND BACKGROUND FLAGS} before its text.

A check that fails says why on standard error and exits with status 1.
"""
import argparse
import hashlib
import os
import re
import sys

from kor_image import (SLOTS, changed_outside_records, outside_records, read_slot, record,
                       with_records_zeroed)

FIELDS = ('code', 'rounds', 'shots')


class CheckFailed(Exception):
    pass


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def expected_record(expectation, old):
    """(slot, (code, rounds, shots)) for one SLOT argument of slots."""
    whole = re.fullmatch(r'(\d+)=(-?\d+),(-?\d+),(\d+)', expectation)
    if whole:
        return int(whole[1]), tuple(int(whole[k]) for k in (2, 3, 4))
    some = re.fullmatch(r'(\d+):(.+)', expectation)
    if not some:
        raise SystemExit('checks.py: a slot is N=CODE,ROUNDS,SHOTS or N:FIELD=VALUE,...: ' + expectation)
    slot = int(some[1])
    fields = dict(zip(FIELDS, read_slot(old, slot)))
    for setting in some[2].split(','):
        field = re.fullmatch(r'(code|rounds|shots)(\+?)=(-?\d+)', setting)
        if not field:
            raise SystemExit('checks.py: not a field of a slot: ' + setting)
        fields[field[1]] = int(field[3]) + (fields[field[1]] if field[2] else 0)
    return slot, tuple(fields[f] for f in FIELDS)


def check_slots(new, old, expectations, size=None, changed=False):
    problems = []
    if len(new) != len(old):
        raise CheckFailed('%d bytes, not the %d of the old file' % (len(new), len(old)))
    if size is not None and len(old) != size:
        raise CheckFailed('%d bytes, not %d' % (len(old), size))
    expected = {i: read_slot(old, i) for i in SLOTS}
    for expectation in expectations:
        slot, values = expected_record(expectation, old)
        if changed and values == expected[slot]:
            problems.append('slot %d was %s already' % (slot, values))
        expected[slot] = values
    for i in SLOTS:
        if read_slot(new, i) != expected[i]:
            problems.append('slot %d is %s, not %s' % (i, read_slot(new, i), expected[i]))
    outside = changed_outside_records(new, old)
    if outside:
        problems.append('bytes changed outside the slot records, at %s' % outside[:10])
    if problems:
        raise CheckFailed('; '.join(problems))


def check_records_whole(now, old, new):
    torn = [i for i in SLOTS if record(now, i) not in (record(old, i), record(new, i))]
    if torn:
        raise CheckFailed('torn records: %s' % torn)


def database_with(old, lines):
    entries = old.split(b'\r\n')[:-1]
    entries += [line.encode('latin-1') for line in lines]
    entries.sort(key=lambda e: int(e.split(b',')[0]))
    return b''.join(e + b'\r\n' for e in entries)


def check_database(now, expected):
    if now == expected:
        return
    have, want = now.split(b'\r\n'), expected.split(b'\r\n')
    lines = ['line %d is %r, not %r' % (n + 1, h, w)
             for n, (h, w) in enumerate(zip(have, want)) if h != w][:5]
    if len(have) != len(want):
        lines.append('%d lines, not %d' % (len(have) - 1, len(want) - 1))
    raise CheckFailed('WEAP.DB differs: ' + '; '.join(lines or ['in its line ends']))


def crash_folder(game, old, new, old_db, new_db):
    """'old', 'new' or 'partial' for how far a killed save wrote kor.exe,
    or what is wrong with the folder."""
    image, db = read(game + '/kor.exe'), read(game + '/WEAP.DB')
    problems = []
    if db not in (old_db, new_db):
        problems.append('WEAP.DB is neither the old nor the new file')
    if len(image) != len(old) or outside_records(image) != outside_records(old):
        problems.append('kor.exe changed outside its slot records')
    # Slots that are empty in both files tell nothing; the others show how
    # far the writing got.
    states = []
    for i in SLOTS:
        r, o, n = record(image, i), record(old, i), record(new, i)
        if o != n:
            states.append('old' if r == o else 'new' if r == n else 'torn')
        elif r != o:
            states.append('torn')
    if 'torn' in states:
        problems.append('a slot record is neither old nor new')
    written = states.count('new')
    if states[:written] != ['new'] * written:
        problems.append('slot records not written in order: %s' % states)
    if db == new_db and written != len(states):
        problems.append('WEAP.DB replaced before all of kor.exe was written')
    # The backup, once in place, is the whole original, and no record goes
    # out before it; a kill may leave a temporary file of the backup or of
    # WEAP.DB.
    backup = os.path.exists(game + '/kor.exe.orig')
    if backup and read(game + '/kor.exe.orig') != old:
        problems.append('kor.exe.orig is not the original')
    if written > 0 and not backup:
        problems.append('slot records written before the backup was made')
    # So is WEAP.DB's, before WEAP.DB is replaced.
    database_backup = os.path.exists(game + '/WEAP.DB.orig')
    if database_backup and read(game + '/WEAP.DB.orig') != old_db:
        problems.append('WEAP.DB.orig is not the original')
    if db == new_db and not database_backup:
        problems.append('WEAP.DB replaced before its backup was made')
    for name in os.listdir(game):
        if name not in ('kor.exe', 'kor.exe.orig', 'WEAP.DB', 'WEAP.DB.orig', 'README.DOC') and \
                not re.fullmatch(r'\.koredit-tmp-[A-Za-z0-9]{6}', name):
            problems.append('unexpected file ' + name)
    if problems:
        return '; '.join(problems)
    return 'old' if written == 0 else 'new' if written == len(states) else 'partial'


def noise(tag, size):
    out = bytearray()
    i = 0
    while len(out) < size:
        out += hashlib.sha256(b'%s %d' % (tag, i)).digest()
        i += 1
    return bytes(out[:size])


FLAG_ON = {1: 'bold', 2: 'dim', 3: 'italic', 4: 'underline', 5: 'blink', 7: 'reverse', 8: 'hidden', 9: 'strike'}
FLAG_OFF = {22: {'bold', 'dim'}, 23: {'italic'}, 24: {'underline'}, 25: {'blink'}, 27: {'reverse'},
            28: {'hidden'}, 29: {'strike'}}


def cells(text):
    """The rows of a capture with its SGR sequences, as cell lines."""
    state = {'fg': '-', 'bg': '-', 'flags': frozenset()}

    def apply(params):
        codes = [int(p) if p else 0 for p in params.split(';')]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                state.update(fg='-', bg='-', flags=frozenset())
            elif c in FLAG_ON:
                state['flags'] = state['flags'] | {FLAG_ON[c]}
            elif c in FLAG_OFF:
                state['flags'] = state['flags'] - FLAG_OFF[c]
            elif 30 <= c <= 37 or 90 <= c <= 97:
                state['fg'] = str(c)
            elif 40 <= c <= 47 or 100 <= c <= 107:
                state['bg'] = str(c)
            elif c in (38, 48):
                n = 3 if codes[i + 1] == 5 else 5
                state['fg' if c == 38 else 'bg'] = ':'.join(map(str, codes[i:i + n]))
                i += n - 1
            elif c == 39:
                state['fg'] = '-'
            elif c == 49:
                state['bg'] = '-'
            i += 1

    rows = []
    for line in text.split('\n'):
        row = []
        for part in re.split(r'(\x1b\[[0-9;]*m)', line):
            if part.startswith('\x1b['):
                apply(part[2:-1])
                continue
            for ch in part:
                fg = '-' if ch == ' ' and 'reverse' not in state['flags'] else state['fg']
                row.append((ch, (fg, state['bg'], ','.join(sorted(state['flags'])))))
        while row and row[-1] == (' ', ('-', '-', '')):
            row.pop()
        out, look = '', None
        for ch, cell_look in row:
            if cell_look != look:
                out += '{%s %s %s}' % cell_look
                look = cell_look
            out += ch
        rows.append(out)
    return rows


def main(argv):
    parser = argparse.ArgumentParser(prog='checks.py')
    verbs = parser.add_subparsers(dest='verb', required=True)
    p = verbs.add_parser('slots')
    p.add_argument('new')
    p.add_argument('old')
    p.add_argument('--size', type=int)
    p.add_argument('--changed', action='store_true')
    p.add_argument('slot', nargs='*')
    p = verbs.add_parser('records-whole')
    p.add_argument('now')
    p.add_argument('old')
    p.add_argument('new')
    p = verbs.add_parser('database')
    p.add_argument('now')
    p.add_argument('old')
    p.add_argument('--add', action='append', default=[])
    p = verbs.add_parser('crash-folders')
    p.add_argument('work')
    p.add_argument('game', nargs='+')
    p = verbs.add_parser('zero-slots')
    p.add_argument('source')
    p.add_argument('target', nargs='+')
    p = verbs.add_parser('noise')
    p.add_argument('tag')
    p.add_argument('size', type=int)
    p.add_argument('file')
    verbs.add_parser('cells')
    args = parser.parse_args(argv)

    try:
        if args.verb == 'slots':
            check_slots(read(args.new), read(args.old), args.slot, args.size, args.changed)
        elif args.verb == 'records-whole':
            check_records_whole(read(args.now), read(args.old), read(args.new))
        elif args.verb == 'database':
            check_database(read(args.now), database_with(read(args.old), args.add))
        elif args.verb == 'crash-folders':
            kept = [read(os.path.join(args.work, name)) for name in ('kor.old', 'kor.orig', 'weap.old', 'weap.new')]
            for game in args.game:
                print(crash_folder(game, *kept))
        elif args.verb == 'zero-slots':
            zeroed = with_records_zeroed(read(args.source))
            for target in args.target:
                write(target, zeroed)
        elif args.verb == 'noise':
            write(args.file, noise(args.tag.encode(), args.size))
        elif args.verb == 'cells':
            for row in cells(sys.stdin.read()):
                print(row)
    except CheckFailed as failure:
        print(failure, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
