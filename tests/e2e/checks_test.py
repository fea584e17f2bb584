"""The shared end-to-end checks fail on the faults they are there to find."""
import os
import tempfile
import unittest

import checks
from kor_image import SLOTS, read_slot, record, slot_position, with_records_zeroed

IMAGE_SIZE = 237813


def image_with(base, **records):
    """base with the records given as slot_N=(code, rounds, shots)."""
    out = bytearray(base)
    for name, (code, rounds, shots) in records.items():
        p = slot_position(int(name.split('_')[1]))
        out[p:p + 5] = code.to_bytes(2, 'little', signed=True) + rounds.to_bytes(2, 'little', signed=True) + bytes([shots])
    return bytes(out)


OLD = image_with(bytes((i * 7 + 3) % 251 for i in range(IMAGE_SIZE)),
                 slot_1=(4972, 1200, 10), slot_3=(5192, 8, 1), slot_12=(4620, 2400, 10), slot_13=(5148, 8, 1))


class Slots(unittest.TestCase):
    def passes(self, new, *expectations, **options):
        checks.check_slots(new, OLD, list(expectations), **options)

    def fails(self, new, *expectations, **options):
        with self.assertRaises(checks.CheckFailed):
            checks.check_slots(new, OLD, list(expectations), **options)

    def test_the_named_slots_as_given_and_nothing_else(self):
        new = image_with(OLD, slot_1=(5016, 1200, 10), slot_13=(5236, 16, 1))
        self.passes(new, '1=5016,1200,10', '13=5236,16,1')
        self.passes(new, '1:code=5016', '13:code=5236,rounds=16')
        self.passes(new, '1:code+=44', '13:code+=88,rounds+=8,shots+=0')
        self.passes(OLD)

    def test_a_named_slot_that_differs_fails(self):
        new = image_with(OLD, slot_1=(5016, 1200, 10))
        self.fails(new, '1=5016,1200,9')
        self.fails(new, '1:code=5060')
        self.fails(new, '1:code+=45')

    def test_a_slot_changed_that_was_not_named_fails(self):
        new = image_with(OLD, slot_1=(5016, 1200, 10), slot_40=(4576, 1, 1))
        self.fails(new, '1=5016,1200,10')

    def test_a_byte_changed_outside_the_records_fails(self):
        for offset in (0, slot_position(1) - 1, slot_position(9) + 5, IMAGE_SIZE - 1):
            new = bytearray(OLD)
            new[offset] ^= 1
            self.fails(bytes(new))

    def test_a_file_of_another_length_fails(self):
        self.fails(OLD + b'\0')
        self.fails(OLD[:-1])
        self.fails(OLD, size=IMAGE_SIZE + 1)
        self.passes(OLD, size=IMAGE_SIZE)

    def test_changed_wants_each_named_slot_to_differ_from_the_old_file(self):
        emptied = image_with(OLD, slot_12=(0, 0, 0))
        self.passes(emptied, '12=0,0,0', changed=True)
        self.passes(emptied, '12=0,0,0', '13=5148,8,1')
        self.fails(emptied, '12=0,0,0', '13=5148,8,1', changed=True)


class RecordsWhole(unittest.TestCase):
    def test_each_record_old_or_new(self):
        new = image_with(OLD, slot_1=(0, 0, 0), slot_3=(0, 0, 0))
        half = image_with(OLD, slot_1=(0, 0, 0))
        checks.check_records_whole(half, OLD, new)
        torn = bytearray(half)
        torn[slot_position(3)] = 0
        with self.assertRaises(checks.CheckFailed):
            checks.check_records_whole(bytes(torn), OLD, new)


class Database(unittest.TestCase):
    OLD_DB = b'4576,Hydra 70\r\n4752,Stinger\r\n'

    def test_lines_added_in_the_order_of_their_codes(self):
        expected = checks.database_with(self.OLD_DB, ['4800,Last', '4664,Big Gun'])
        self.assertEqual(expected, b'4576,Hydra 70\r\n4664,Big Gun\r\n4752,Stinger\r\n4800,Last\r\n')
        checks.check_database(expected, expected)

    def test_a_line_missing_changed_or_ended_otherwise_fails(self):
        expected = checks.database_with(self.OLD_DB, ['4664,Big Gun'])
        for now in (self.OLD_DB, expected.replace(b'Big Gun', b'Big Gun\0'), expected.replace(b'\r\n', b'\n'),
                    expected + b'\r\n'):
            with self.assertRaises(checks.CheckFailed):
                checks.check_database(now, expected)


class CrashFolder(unittest.TestCase):
    OLD_DB = b'4576,Hydra 70\n'
    NEW_DB = b'4576,Hydra 70\r\n'

    def setUp(self):
        self.new = OLD
        self.old = with_records_zeroed(OLD)
        self.folder = tempfile.TemporaryDirectory()
        self.game = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def leave(self, image, db, backup=None, database_backup=None, others=()):
        for name, data in [('kor.exe', image), ('WEAP.DB', db), ('kor.exe.orig', backup),
                           ('WEAP.DB.orig', database_backup)] + [(n, b'') for n in others]:
            if data is not None:
                checks.write(os.path.join(self.game, name), data)
        return checks.crash_folder(self.game, self.old, self.new, self.OLD_DB, self.NEW_DB)

    def written_to(self, last_slot):
        out = bytearray(self.old)
        for i in SLOTS:
            if i <= last_slot:
                out[slot_position(i):slot_position(i) + 5] = record(self.new, i)
        return bytes(out)

    def test_how_far_the_save_got(self):
        self.assertEqual(self.leave(self.old, self.OLD_DB), 'old')
        self.assertEqual(self.leave(self.written_to(3), self.OLD_DB, backup=self.old, others=['.koredit-tmp-a1B2c3']),
                         'partial')
        self.assertEqual(self.leave(self.new, self.NEW_DB, backup=self.old, database_backup=self.OLD_DB), 'new')

    def test_each_fault_is_named(self):
        torn = bytearray(self.written_to(3))
        torn[slot_position(12) + 1] ^= 1
        out_of_order = bytearray(self.old)
        out_of_order[slot_position(12):slot_position(12) + 5] = record(self.new, 12)
        outside = bytearray(self.written_to(3))
        outside[0] ^= 1
        for image, db, backup, database_backup, others, fault in [
                (bytes(torn), self.OLD_DB, self.old, None, (), 'neither old nor new'),
                (bytes(out_of_order), self.OLD_DB, self.old, None, (), 'not written in order'),
                (bytes(outside), self.OLD_DB, self.old, None, (), 'outside its slot records'),
                (self.written_to(3), self.NEW_DB, self.old, self.OLD_DB, (), 'before all of kor.exe'),
                (self.written_to(3), self.OLD_DB, None, None, (), 'before the backup was made'),
                (self.written_to(3), self.OLD_DB, self.new, None, (), 'kor.exe.orig is not the original'),
                (self.new, self.NEW_DB, self.old, None, (), 'WEAP.DB replaced before its backup'),
                (self.new, self.NEW_DB, self.old, self.NEW_DB, (), 'WEAP.DB.orig is not the original'),
                (self.old, self.OLD_DB + b'x', None, None, (), 'neither the old nor the new file'),
                (self.old, self.OLD_DB, None, None, ('kor.exe.bak',), 'unexpected file kor.exe.bak')]:
            with self.subTest(fault=fault):
                for name in os.listdir(self.game):
                    os.remove(os.path.join(self.game, name))
                self.assertIn(fault, self.leave(image, db, backup, database_backup, others))


class Cells(unittest.TestCase):
    def test_looks_and_their_runs(self):
        capture = '\x1b[1;37;44mA\x1b[22mB \x1b[0m  \n\x1b[7m \x1b[0m x\n'
        self.assertEqual(checks.cells(capture), ['{37 44 bold}A{37 44 }B{- 44 } ', '{- - reverse} {- - } x', ''])
        self.assertEqual(checks.cells('\x1b[38;5;208;48;2;1;2;3mz'), ['{38:5:208 48:2:1:2:3 }z'])


class Fixtures(unittest.TestCase):
    def test_zeroed_records_and_noise(self):
        zeroed = with_records_zeroed(OLD)
        self.assertTrue(all(read_slot(zeroed, i) == (0, 0, 0) for i in SLOTS))
        checks.check_slots(zeroed, OLD, ['%d=0,0,0' % i for i in SLOTS])
        self.assertEqual(checks.noise(b'WEAP.DB', 100), checks.noise(b'WEAP.DB', 100))
        self.assertNotEqual(checks.noise(b'WEAP.DB', 100), checks.noise(b'kor.exe', 100))
        self.assertEqual(len(checks.noise(b'kor.exe', 4194304)), 4194304)


if __name__ == '__main__':
    unittest.main()
