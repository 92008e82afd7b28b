#!/usr/bin/env python3
"""Checks that the web-engine module shares the program's process state.

    modulesymbols.py MODULE --archives ARCHIVE... --programs PROGRAM...

The module is loaded into programs that link foundation statically
(ARCHIVE...: the foundation and core archives). Whatever of them the module
defined itself would be a second copy in the running program, with state of
its own that the program never fills (its trusted authorities, its
deployment values). So:

- the module defines no symbol that an archive defines, and
- every such symbol the module refers to is exported by each PROGRAM that
  loads it, or the module could not be loaded there.

Weak functions (inline and template code, such as Qt's containers) are
emitted wherever they are used and hold no state; they are left out, and so
are weak type descriptions (vtables, typeinfo and its names, which a
sanitizer build emits for Qt's classes in both), which are constant. Other
objects are not: a function's static or an inline variable is state.

Prints every fault and exits 1 when there is one, else a summary and 0.
"""

import argparse
import subprocess
import sys


def symbols(path, *options):
    """{name: type letter} of nm's listing of path with options."""
    output = subprocess.run(["nm", "--format=posix", *options, path], check=True, capture_output=True,
                            text=True).stdout
    found = {}
    for line in output.splitlines():
        fields = line.split()
        # "name type [value size]"; archive members start with "file.o[...]:".
        if len(fields) < 2 or fields[0].endswith(":"):
            continue
        found[fields[0]] = fields[1]
    return found


# Vtable, VTT, typeinfo and typeinfo name: constant descriptions of a type.
TYPE_DESCRIPTIONS = ("_ZTV", "_ZTT", "_ZTI", "_ZTS")


def stateless(name, kind):
    """A weak function, or a weak description of a type."""
    return kind == "W" or (kind == "V" and name.startswith(TYPE_DESCRIPTIONS))


def demangled(names):
    if not names:
        return []
    output = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True,
                            text=True).stdout
    return output.splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("module")
    parser.add_argument("--archives", nargs="+", required=True)
    parser.add_argument("--programs", nargs="+", required=True)
    args = parser.parse_args()

    ours = {}
    for archive in args.archives:
        for name, kind in symbols(archive, "--defined-only", "--extern-only").items():
            if not stateless(name, kind):
                ours[name] = archive
    defined = symbols(args.module, "--dynamic", "--defined-only")
    needed = symbols(args.module, "--dynamic", "--undefined-only")
    # Nothing to compare would pass anything.
    if not ours or "korvanWebEngine" not in defined:
        print("modulesymbols: no symbols read (archives empty, or not the module)")
        return 1

    faults = []
    copies = sorted(name for name, kind in defined.items() if name in ours and not stateless(name, kind))
    for name, plain in zip(copies, demangled(copies)):
        faults.append(f"{args.module}: defines {plain}, a copy of {ours[name]}'s")
    reached = sorted(name for name in needed if name in ours)
    for program in args.programs:
        exported = symbols(program, "--dynamic", "--defined-only")
        missing = [name for name in reached if name not in exported]
        for plain in demangled(missing):
            faults.append(f"{program}: does not export {plain}, which the module needs")

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"modulesymbols: the module defines none of {len(ours)} symbols of the archives, "
          f"and needs {len(reached)} of them, exported by {len(args.programs)} programs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
