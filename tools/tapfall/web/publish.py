#!/usr/bin/env python3
"""Makes the browser page that is served, from what the compiler wrote.

    publish.py page RAW OUT --icon SVG [--note TEXT]
        RAW holds tapfall.js, tapfall.wasm and tapfall.data as the compiler wrote them; OUT
        receives index.html, the service worker, the app manifest, the icons, and those
        three files under names that carry a hash of their bytes, each beside a gzip and a
        brotli copy for servers that send them as they are. Files of earlier builds are
        removed from OUT. --note marks each of the three files with a text (a comment in the
        script, a custom section in the program, bytes after the data package's end, none of
        which changes what they do), so every hash changes: for a test that needs a second
        deployment of the same build.
    publish.py jpeg PNG JPG QUALITY [--width W]
        One opaque picture as a JPEG file, made W pixels wide if it is wider (the height
        follows): the page ships full-screen backgrounds so.
    publish.py palette PNG OUT
        One picture as a PNG file with a palette of at most 256 colours (transparency kept),
        dithered: the page ships its other pictures so. A picture the palette would not make
        smaller is copied as it is.

Every name that changes with the content is one the server may let browsers keep for a
year; index.html, the service worker and the manifest keep their names and are always
checked again, so a new build is found at the next visit.
"""

import argparse
import functools
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_SIZES = (192, 512)
# The maskable icon: a launcher may cut it to any shape within the middle 80 %, so the
# picture sits in that circle on a square of its own sky colour.
MASKABLE_SIZE = 512
MASKABLE_SHARE = 0.76
MASKABLE_BACKGROUND = "#3C3A6E"
# What the compiler writes, by role in the loader.
PROGRAM_FILES = {"js": "tapfall.js", "wasm": "tapfall.wasm", "data": "tapfall.data"}
# Kept beside a compressed copy only when that saves at least this share.
MIN_SAVING = 0.05


def fail(message):
    print(f"publish.py: {message}", file=sys.stderr)
    sys.exit(1)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        fail(f"cannot read {path}: {e.strerror}")


def leb128(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def marked(role, body, note):
    if role == "js":
        return b"// " + note + b"\n" + body
    if role == "wasm":
        name = b"note"
        content = leb128(len(name)) + name + note
        return body + b"\x00" + leb128(len(content)) + content
    # The data package's files are read at their offsets; what follows the last is not read.
    return body + note


def hashed_name(name, body):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{hashlib.sha256(body).hexdigest()[:12]}{ext}"


def rasterise(svg, size):
    try:
        return subprocess.run(["rsvg-convert", "--format=png", f"--width={size}", f"--height={size}", svg],
                              check=True, capture_output=True).stdout
    except FileNotFoundError:
        fail("rsvg-convert is missing: install the Debian package librsvg2-bin")
    except subprocess.CalledProcessError as e:
        fail(f"rsvg-convert could not draw {svg}: {e.stderr.decode(errors='replace').strip()}")


def maskable(svg, size):
    inner = round(size * MASKABLE_SHARE)
    margin = (size - inner) // 2
    try:
        return subprocess.run(["rsvg-convert", "--format=png", f"--width={inner}", f"--height={inner}",
                               f"--page-width={size}", f"--page-height={size}", f"--left={margin}",
                               f"--top={margin}", f"--background-color={MASKABLE_BACKGROUND}", svg],
                              check=True, capture_output=True).stdout
    except FileNotFoundError:
        fail("rsvg-convert is missing: install the Debian package librsvg2-bin")
    except subprocess.CalledProcessError as e:
        fail(f"rsvg-convert could not draw {svg}: {e.stderr.decode(errors='replace').strip()}")


@functools.lru_cache(maxsize=None)
def brotli(body):
    try:
        return subprocess.run(["brotli", "--quality=11", "--stdout", "-"], input=body, check=True,
                              capture_output=True).stdout
    except FileNotFoundError:
        fail("brotli is missing: install the Debian package brotli")


def template(name, values):
    text = read(os.path.join(HERE, name)).decode("utf-8")
    for key, value in values.items():
        marker = f"/*@{key}@*/"
        if marker not in text:
            fail(f"{name} has no {marker} to fill in")
        text = text.replace(marker, value)
    return text.encode("utf-8")


def page(args):
    files = {}  # served name -> bytes
    program = {}
    for role, name in PROGRAM_FILES.items():
        body = read(os.path.join(args.raw, name))
        if args.note:
            body = marked(role, body, args.note.encode("utf-8"))
        served = hashed_name(name, body)
        files[served] = body
        # "sent": what a server that sends the brotli copy sends, for the loading bar.
        program[role] = {"url": served, "bytes": len(body), "sent": len(brotli(body))}

    icons = []
    for size in ICON_SIZES:
        body = rasterise(args.icon, size)
        served = hashed_name(f"icon-{size}.png", body)
        files[served] = body
        icons.append({"src": served, "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"})
    body = maskable(args.icon, MASKABLE_SIZE)
    served = hashed_name(f"icon-maskable-{MASKABLE_SIZE}.png", body)
    files[served] = body
    icons.append({"src": served, "sizes": f"{MASKABLE_SIZE}x{MASKABLE_SIZE}", "type": "image/png",
                  "purpose": "maskable"})

    manifest = {
        "name": "Tapfall",
        "short_name": "Tapfall",
        "description": "A one-touch timing puzzle: tap once, at the right moment.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "portrait",
        "background_color": "#1c1f2e",
        "theme_color": "#1c1f2e",
        "icons": icons,
    }
    files["manifest.webmanifest"] = (json.dumps(manifest, indent=2) + "\n").encode("utf-8")

    version = hashlib.sha256(b"".join(hashlib.sha256(files[n]).digest() for n in sorted(files))).hexdigest()[:12]
    program["version"] = version
    program["icon"] = icons[0]["src"]
    files["index.html"] = template("index.html", {"PROGRAM": json.dumps(program)})
    # Everything the page needs offline, each with the hash of its bytes, which the worker
    # checks before it keeps a copy; "./" is how the page itself is asked for.
    digest = lambda name: hashlib.sha256(files[name]).hexdigest()
    cached = [{"url": "./", "sha256": digest("index.html")},
              {"url": "manifest.webmanifest", "sha256": digest("manifest.webmanifest")}]
    cached += [{"url": n, "sha256": digest(n)} for n in sorted(files) if n not in ("index.html", "manifest.webmanifest")]
    files["sw.js"] = template("sw.js", {"VERSION": json.dumps(version), "FILES": json.dumps(cached, indent=0)})

    # A fresh folder, swapped in whole, so a server never sees half a build.
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".publish-", dir=os.path.dirname(os.path.abspath(args.out)))
    os.chmod(staging, 0o755)
    for name, body in files.items():
        with open(os.path.join(staging, name), "wb") as f:
            f.write(body)
        if name.endswith(".png"):
            continue
        for ext, squeeze in ((".gz", lambda b: gzip.compress(b, 9, mtime=0)), (".br", brotli)):
            small = squeeze(body)
            if len(small) <= len(body) * (1 - MIN_SAVING):
                with open(os.path.join(staging, name + ext), "wb") as f:
                    f.write(small)
    old = args.out + ".old"
    shutil.rmtree(old, ignore_errors=True)
    if os.path.isdir(args.out):
        os.rename(args.out, old)
    os.rename(staging, args.out)
    shutil.rmtree(old, ignore_errors=True)


def imaging():
    try:
        from PIL import Image
    except ImportError:
        fail("Python's imaging library is missing: install the Debian package python3-pil")
    return Image


def open_picture(Image, path):
    try:
        return Image.open(path)
    except OSError as e:
        fail(f"cannot read the picture {path}: {e}")


def save_atomically(path, save):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temp = path + ".tmp"
    save(temp)
    os.replace(temp, path)


def jpeg(args):
    Image = imaging()
    with open_picture(Image, args.png) as picture:
        if picture.mode in ("RGBA", "LA") and picture.getchannel("A").getextrema()[0] < 255:
            fail(f"{args.png} has transparent pixels, which a JPEG file cannot keep")
        rgb = picture.convert("RGB")
    if args.width and rgb.width > args.width:
        rgb = rgb.resize((args.width, round(rgb.height * args.width / rgb.width)), Image.LANCZOS)
    save_atomically(args.jpg, lambda temp: rgb.save(temp, "JPEG", quality=args.quality, optimize=True,
                                                   progressive=False, subsampling="4:2:0"))


def palette(args):
    Image = imaging()
    with open_picture(Image, args.png) as picture:
        rgba = picture.convert("RGBA")
    try:
        reduced = rgba.quantize(256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.FLOYDSTEINBERG)
    except (ValueError, OSError) as e:
        fail(f"cannot reduce {args.png} to a palette ({e}); the imaging library needs libimagequant, "
             "which Debian's python3-pil has")
    def save(temp):
        reduced.save(temp, "PNG", optimize=True)
        if os.path.getsize(temp) >= os.path.getsize(args.png):
            shutil.copyfile(args.png, temp)
    save_atomically(args.out, save)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("page")
    p.add_argument("raw")
    p.add_argument("out")
    p.add_argument("--icon", required=True)
    p.add_argument("--note", default="")
    p.set_defaults(run=page)
    j = sub.add_parser("jpeg")
    j.add_argument("png")
    j.add_argument("jpg")
    j.add_argument("quality", type=int)
    j.add_argument("--width", type=int, default=0)
    j.set_defaults(run=jpeg)
    q = sub.add_parser("palette")
    q.add_argument("png")
    q.add_argument("out")
    q.set_defaults(run=palette)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
