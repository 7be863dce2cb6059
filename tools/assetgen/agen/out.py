"""Where generated files go, and the one place that writes them."""
import io
import os

ROOT = "assets"
written = []


def set_root(path):
    global ROOT
    ROOT = path


def full(rel):
    return os.path.join(ROOT, rel)


def write_bytes(rel, data):
    path = full(rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    written.append(rel)


def write_text(rel, text):
    write_bytes(rel, text.encode("utf-8"))


def png_bytes(img):
    # PIL writes no time chunk unless asked, so equal pixels give equal files.
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=True)
    return buf.getvalue()


def write_png(rel, img):
    write_bytes(rel, png_bytes(img))
