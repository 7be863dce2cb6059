"""XML property lists written the same way every run (no dates, stable key order)."""
import plistlib


def dumps(root, sort_keys=False):
    return plistlib.dumps(root, fmt=plistlib.FMT_XML, sort_keys=sort_keys)


def write(path, root, sort_keys=False):
    from . import out
    out.write_bytes(path, dumps(root, sort_keys))
