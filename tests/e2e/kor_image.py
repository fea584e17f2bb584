"""Where kor.exe keeps the forty slot records, for the end-to-end checks.

Each helicopter's records follow one another from offset 237610; one spare
byte stands between two helicopters.
"""
import struct


def slot_position(i):
    helicopter = 1 if i <= 9 else 2 if i <= 22 else 3 if i <= 31 else 4
    return 237610 + 5 * (i - 1) + (helicopter - 1)


def read_slot(data, i):
    """(code, rounds, shots) of slot i."""
    p = slot_position(i)
    return struct.unpack('<hhB', data[p:p + 5])
