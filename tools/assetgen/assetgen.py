#!/usr/bin/python3
"""Writes every asset of the game into assets/ (see README.md).

    tools/assetgen/assetgen.py [--out assets] [--contact build/contact.png] [--only STAGE ...]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from agen import out  # noqa: E402

STAGES = ["data", "heroes", "themes", "ui", "fonts", "effects", "sounds"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default="assets")
    ap.add_argument("--contact", help="also write a contact sheet of all heroes and themes here")
    ap.add_argument("--only", nargs="*", choices=STAGES, help="run only these stages")
    args = ap.parse_args()
    out.set_root(args.out)
    import importlib
    for stage in args.only or STAGES:
        print("assetgen:", stage, flush=True)
        importlib.import_module("agen." + stage).generate()
    if args.contact:
        from agen import contact
        contact.write(args.contact, args.out)
    print("assetgen: %d files" % len(out.written))


if __name__ == "__main__":
    main()
