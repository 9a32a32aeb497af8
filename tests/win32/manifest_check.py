#!/usr/bin/env python3
"""Reads the application manifest back out of Windows programs and checks it.

The manifest is the resource of type RT_MANIFEST (24), name 1, that the
loader reads at process start. Each program must carry one that is
well-formed XML and declares per-monitor (v2) DPI awareness
(<dpiAwareness> holding PerMonitorV2) with the older <dpiAware> fallback
(true or true/pm), so that Windows does not stretch its window on a scaled
display.

usage: manifest_check.py PROGRAM.exe...
Prints one line per program; exit code 0 when every one holds, 1 when one
does not, 2 when a file cannot be read as a Windows program.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
SMI_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SMI_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


class NotAProgram(Exception):
    pass


def read_manifest(data):
    """The bytes of resource 24/1 (any language), or None when there is none."""
    if data[:2] != b"MZ" or len(data) < 0x40:
        raise NotAProgram("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise NotAProgram("no PE header")
    sections, optional_size = struct.unpack_from("<2xH12xH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if rsrc_rva == 0 or rsrc_size == 0:
        return None
    # The section holding the resource directory: file offset of an RVA.
    table = optional + optional_size
    base = None
    for i in range(sections):
        va_size, va, raw_size, raw = struct.unpack_from("<8xIIII", data, table + 40 * i)
        if va <= rsrc_rva < va + max(va_size, raw_size):
            base = (va, raw)
    if base is None:
        raise NotAProgram("resource directory outside every section")

    def offset(rva):
        return rva - base[0] + base[1]

    root = offset(rsrc_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", data, root + directory)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, root + directory + 16 + 8 * i)
            yield name, target

    def find(directory, wanted):
        for name, target in entries(directory):
            if not name & 0x80000000 and (wanted is None or name == wanted):
                return target
        return None

    # Type, then name, then language (any); the last leads to the data.
    level = 0
    for wanted in (RT_MANIFEST, 1, None):
        target = find(level, wanted)
        if target is None:
            return None
        if not target & 0x80000000:
            break
        level = target & 0x7FFFFFFF
    else:
        return None
    rva, size = struct.unpack_from("<II", data, root + target)
    return data[offset(rva):offset(rva) + size]


def check(path):
    """A list of what is wrong with the program's manifest (empty: it holds)."""
    with open(path, "rb") as f:
        data = f.read()
    manifest = read_manifest(data)
    if manifest is None:
        return ["no application manifest among its resources"]
    try:
        assembly = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as e:
        return [f"the manifest is not well-formed XML: {e}"]
    problems = []
    aware = [e.text.strip() for e in assembly.iter(SMI_2005 + "dpiAware") if e.text]
    awareness = [e.text for e in assembly.iter(SMI_2016 + "dpiAwareness") if e.text]
    if not awareness or "PerMonitorV2" not in [v.strip() for v in awareness[0].split(",")]:
        problems.append(f"no per-monitor v2 DPI awareness (dpiAwareness: {awareness})")
    if not aware or aware[0].lower() not in ("true", "true/pm", "per monitor"):
        problems.append(f"no dpiAware fallback for older Windows (dpiAware: {aware})")
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    failed = False
    for path in argv[1:]:
        try:
            problems = check(path)
        except (OSError, NotAProgram, struct.error) as e:
            print(f"manifest_check: cannot read {path} as a Windows program: {e}", file=sys.stderr)
            return 2
        if problems:
            failed = True
            print(f"FAIL  {path}: " + "; ".join(problems))
        else:
            print(f"ok    {path}: per-monitor v2 DPI awareness, dpiAware fallback")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
