# gdb: symbols for the code of bundles (modules), which the program loads
# from a copy in memory that names no file gdb could read them from. Each
# time a bundle's code is loaded (tv_bundle_code_loaded) the copies mapped
# from memory are looked at: the build id in their notes names the debug
# file under the debug-file-directory (.build-id/NN/REST.debug, where the
# build keeps the bundles' debug information), which is added at the copy's
# place. Sourced by the build's debug/gdbinit:
#   gdb -ix build/debug/gdbinit --args build/bin/tvmodulehost ...
import os
import struct

import gdb

PT_NOTE = 4
NT_GNU_BUILD_ID = 3


def _build_id(inferior, base):
    """The GNU build id of the ELF image mapped at `base`, or None."""
    header = bytes(inferior.read_memory(base, 64))
    if header[:4] != b"\x7fELF" or header[4] != 2:  # 64-bit only
        return None
    (phoff,) = struct.unpack_from("<Q", header, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", header, 0x36)
    for i in range(phnum):
        ph = bytes(inferior.read_memory(base + phoff + i * phentsize, 56))
        (ptype,) = struct.unpack_from("<I", ph, 0)
        if ptype != PT_NOTE:
            continue
        (vaddr,) = struct.unpack_from("<Q", ph, 0x10)
        (memsz,) = struct.unpack_from("<Q", ph, 0x28)
        notes = bytes(inferior.read_memory(base + vaddr, memsz))
        at = 0
        while at + 12 <= len(notes):
            namesz, descsz, ntype = struct.unpack_from("<III", notes, at)
            name = notes[at + 12:at + 12 + namesz].rstrip(b"\0")
            desc = at + 12 + ((namesz + 3) & ~3)
            if ntype == NT_GNU_BUILD_ID and name == b"GNU":
                return notes[desc:desc + descsz].hex()
            at = desc + ((descsz + 3) & ~3)
    return None


def _debug_file(build_id):
    for folder in gdb.parameter("debug-file-directory").split(":"):
        path = os.path.join(folder, ".build-id", build_id[:2], build_id[2:] + ".debug")
        if os.path.isfile(path):
            return path
    return None


def _copies(pid):
    """(base, name) of each image mapped whole from a copy in memory or an unlinked file."""
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            fields = line.split(None, 5)
            if len(fields) < 6 or int(fields[2], 16) != 0:
                continue
            name = fields[5].strip()
            if name.startswith("/memfd:") or name.endswith("(deleted)"):
                yield int(fields[0].split("-")[0], 16), name


class _BundleSymbols:
    def __init__(self):
        self.added = {}  # (pid, base) -> debug file

    def add(self):
        inferior = gdb.selected_inferior()
        if not inferior or not inferior.pid:
            return
        for base, name in _copies(inferior.pid):
            key = (inferior.pid, base)
            if key in self.added:
                continue
            try:
                build_id = _build_id(inferior, base)
            except gdb.MemoryError:
                continue
            debug = _debug_file(build_id) if build_id else None
            self.added[key] = debug
            if debug:
                gdb.execute("with confirm off -- add-symbol-file %s -o %#x" % (debug, base), to_string=True)
                gdb.write("Symbols of %s from %s\n" % (name, debug))


_symbols = _BundleSymbols()


class _CodeLoaded(gdb.Breakpoint):
    def __init__(self):
        super().__init__("tv_bundle_code_loaded", internal=True)
        self.silent = True

    def stop(self):
        _symbols.add()
        return False


class TvBundles(gdb.Command):
    """Adds the symbols of the bundles' code loaded so far (done at each load)."""

    def __init__(self):
        super().__init__("tv-bundles", gdb.COMMAND_FILES)

    def invoke(self, argument, from_tty):
        _symbols.add()


gdb.execute("set breakpoint pending on", to_string=True)
_CodeLoaded()
TvBundles()
