"""Where kor.exe keeps the forty slot records, for the end-to-end checks.

Each helicopter's records follow one another from offset 237610; one spare
byte stands between two helicopters. A record is five bytes: the weapon
code and the rounds (little-endian 16-bit, signed) and the shots (a byte).
"""
import struct

SLOTS = range(1, 41)
RECORD_SIZE = 5


def slot_position(i):
    helicopter = 1 if i <= 9 else 2 if i <= 22 else 3 if i <= 31 else 4
    return 237610 + RECORD_SIZE * (i - 1) + (helicopter - 1)


def record(data, i):
    """The five bytes of slot i."""
    p = slot_position(i)
    return bytes(data[p:p + RECORD_SIZE])


def read_slot(data, i):
    """(code, rounds, shots) of slot i."""
    return struct.unpack('<hhB', record(data, i))


def outside_records(data):
    """The file's bytes with the forty records cut out."""
    kept, last = b'', 0
    for i in SLOTS:
        kept += data[last:slot_position(i)]
        last = slot_position(i) + RECORD_SIZE
    return kept + data[last:]


def changed_outside_records(new, old):
    """The offsets outside the records where two files of one length differ."""
    if outside_records(new) == outside_records(old):
        return []
    inside = {slot_position(i) + k for i in SLOTS for k in range(RECORD_SIZE)}
    return [b for b in range(len(old)) if b not in inside and new[b] != old[b]]


def with_records_zeroed(data):
    out = bytearray(data)
    for i in SLOTS:
        out[slot_position(i):slot_position(i) + RECORD_SIZE] = bytes(RECORD_SIZE)
    return bytes(out)
