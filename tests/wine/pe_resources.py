#!/usr/bin/env python3
"""Reads koredit.exe's resources back from the program file itself and checks
them: the version information (the numbers and the texts, the version the
project's, the copyright that of docs/copyright), the application manifest
(Windows 10 and 11, long paths, UTF-8 as the ANSI code page, run as the
user) and the icon (each image its group names, at 16, 32 and 48 pixels).
Says what is wrong, one line each, and fails; prints the version texts when
all is well.

Usage: pe_resources.py PROGRAM.exe VERSION COPYRIGHT_FILE
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_10_AND_11 = '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'
SETTINGS_2016 = 'http://schemas.microsoft.com/SMI/2016/WindowsSettings'
SETTINGS_2019 = 'http://schemas.microsoft.com/SMI/2019/WindowsSettings'
SECURITY = 'urn:schemas-microsoft-com:asm.v3'


def resources(image):
    """{type: {id: bytes}} of the program's resource tree, the first
    language of each; empty for a program without one."""
    pe = struct.unpack_from('<I', image, 0x3C)[0]
    if image[pe:pe + 4] != b'PE\0\0':
        raise ValueError('not a PE program')
    sections, optional_size = struct.unpack_from('<H12xH', image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from('<H', image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from('<II', image, directories + 2 * 8)
    if rsrc_size == 0:
        return {}
    table = [struct.unpack_from('<8xIIII', image, optional + optional_size + 40 * i) for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw in table:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError('address %#x in no section' % rva)

    base = offset(rsrc_rva)

    def entries(at):
        named, numbered = struct.unpack_from('<12xHH', image, base + at)
        for i in range(named + numbered):
            name, target = struct.unpack_from('<II', image, base + at + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, kind_dir in entries(0):
        for name, name_dir in entries(kind_dir & 0x7FFFFFFF):
            _, leaf = next(entries(name_dir & 0x7FFFFFFF))
            rva, size = struct.unpack_from('<II', image, base + leaf)
            found.setdefault(kind, {})[name] = image[offset(rva):offset(rva) + size]
    return found


def align(at):
    return (at + 3) & ~3


def version_blocks(data, start, end):
    """The (key, value, children start, end) of each block of a version
    resource between start and end."""
    while start + 6 <= end:
        length, value_length, text = struct.unpack_from('<HHH', data, start)
        if length == 0:
            return
        key_end = start + 6
        while data[key_end:key_end + 2] != b'\0\0':
            key_end += 2
        key = data[start + 6:key_end].decode('utf-16-le')
        value_at = align(key_end + 2)
        value = data[value_at:value_at + (2 * value_length if text else value_length)]
        yield key, value, align(value_at + len(value)), start + length
        start = align(start + length)


def check_version(data, version, copyright_holders, problems):
    key, fixed, children, end = next(version_blocks(data, 0, len(data)))
    if key != 'VS_VERSION_INFO':
        problems.append('the version resource starts with %r' % key)
        return {}
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from('<6I', fixed)
    major, minor, patch = (int(n) for n in version.split('.'))
    wanted = (major << 16 | minor, patch << 16)
    if signature != 0xFEEF04BD:
        problems.append('the fixed version information has no signature')
    if (file_ms, file_ls) != wanted or (product_ms, product_ls) != wanted:
        problems.append('the version numbers are %#x.%#x and %#x.%#x, not %s.0' %
                        (file_ms, file_ls, product_ms, product_ls, version))
    texts = {}
    for key, _, children_at, block_end in version_blocks(data, children, end):
        if key != 'StringFileInfo':
            continue
        for _, _, strings_at, strings_end in version_blocks(data, children_at, block_end):
            for name, value, _, _ in version_blocks(data, strings_at, strings_end):
                texts[name] = value.decode('utf-16-le').rstrip('\0')
    expected = {
        'FileVersion': version,
        'ProductVersion': version,
        'ProductName': 'koredit',
        'OriginalFilename': 'koredit.exe',
        'LegalCopyright': 'Copyright ' + copyright_holders,
    }
    for name, value in expected.items():
        if texts.get(name) != value:
            problems.append('%s is %r, not %r' % (name, texts.get(name), value))
    if 'koredit' not in texts.get('FileDescription', ''):
        problems.append('FileDescription is %r' % texts.get('FileDescription'))
    return texts


def check_manifest(data, problems):
    root = ET.fromstring(data)
    elements = list(root.iter())

    def having(tag, test):
        return any(e.tag == tag and test(e) for e in elements)

    checks = [
        ('{urn:schemas-microsoft-com:compatibility.v1}supportedOS', lambda e: e.get('Id') == WINDOWS_10_AND_11,
         'no supportedOS of Windows 10 and 11'),
        ('{%s}longPathAware' % SETTINGS_2016, lambda e: (e.text or '').strip() == 'true', 'no longPathAware of true'),
        ('{%s}activeCodePage' % SETTINGS_2019, lambda e: (e.text or '').strip() == 'UTF-8',
         'no activeCodePage of UTF-8'),
        ('{%s}requestedExecutionLevel' % SECURITY, lambda e: e.get('level') == 'asInvoker',
         'no requestedExecutionLevel of asInvoker'),
    ]
    for tag, test, problem in checks:
        if not having(tag, test):
            problems.append('the manifest has ' + problem)


def check_icon(found, problems):
    groups = found.get(RT_GROUP_ICON, {})
    if not groups:
        problems.append('no icon')
        return
    group = next(iter(groups.values()))
    _, kind, count = struct.unpack_from('<HHH', group)
    sizes = []
    for i in range(count):
        width, _, _, _, _, bits, length, image_id = struct.unpack_from('<BBBBHHIH', group, 6 + 14 * i)
        image = found.get(RT_ICON, {}).get(image_id)
        if image is None or len(image) != length:
            problems.append('icon image %d is missing or of another size' % image_id)
            continue
        header_width = struct.unpack_from('<i', image, 4)[0]
        if header_width != width or bits != 32:
            problems.append('icon image %d is %d wide, %d bits, its group says %d' % (image_id, header_width, bits, width))
        sizes.append(width)
    if kind != 1 or sorted(sizes) != [16, 32, 48]:
        problems.append('the icon has the images %s' % sorted(sizes))


def main():
    program, version, copyright_file = sys.argv[1:4]
    holders = next(line[len('Copyright: '):].strip() for line in open(copyright_file, encoding='utf-8')
                   if line.startswith('Copyright: '))
    problems = []
    found = resources(open(program, 'rb').read())
    texts = {}
    if 1 in found.get(RT_VERSION, {}):
        texts = check_version(found[RT_VERSION][1], version, holders, problems)
    else:
        problems.append('no version resource')
    if 1 in found.get(RT_MANIFEST, {}):
        check_manifest(found[RT_MANIFEST][1], problems)
    else:
        problems.append('no manifest (resource 1 of type 24)')
    check_icon(found, problems)
    for problem in problems:
        print('%s: %s' % (program, problem))
    if problems:
        sys.exit(1)
    for name in sorted(texts):
        print('%s: %s' % (name, texts[name]))


if __name__ == '__main__':
    main()
