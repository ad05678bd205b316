#!/usr/bin/env python3
"""Runs the same jobs through two builds of vexa-converter (the Linux one and
the Windows one under Wine) and checks that they agree: the same image files
with the same pixel sizes, the same words in the Word documents, compressed
sizes within 1 %. Prints one line per case and "compare: N passed, M failed".

    converter/tests/compare_builds.py --linux PATH --windows PATH [--wine wine64] [--corpus DIR]
"""
import argparse
import json
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

STAGE = "0123456789abcdef0123456789abcdef"
# (file, format, dpi, pages): text, CJK, figures, a JBIG2 scan.
IMAGE_CASES = [
    ("latin-paper-tracemonkey.pdf", "png", 150, "1-14"),
    ("large-cjk-ja-pldoc-270p.pdf", "jpg", 150, "1-12"),
    ("dup-images-beamer-guide.pdf", "jpg", 300, "1-9"),
    ("scanned-jbig2-ocr-8p.pdf", "png", 150, "1-8"),
]
WORD_CASES = ["latin-paper-bitcoin.pdf", "tables-fpdf-01.pdf", "cjk-zh-refcard-tables.pdf", "latin-paper-tracemonkey.pdf"]
COMPRESS_CASES = [
    ("latin-paper-bitcoin.pdf", "lossless"),
    ("latin-paper-bitcoin.pdf", "balanced"),
    ("dup-images-beamer-guide.pdf", "lossless"),
    ("dup-images-beamer-guide.pdf", "balanced"),
    ("jpx-photo-01.pdf", "balanced"),
    ("scanned-jbig2-ocr-8p.pdf", "balanced"),
]


def run(command, request):
    p = subprocess.run(command, input=json.dumps(request) + "\n", capture_output=True, text=True, timeout=1200)
    records = [json.loads(line) for line in p.stdout.splitlines() if line.strip()]
    return records[-1] if records else {"type": "none", "exit": p.returncode}


def image_size(path):
    data = path.read_bytes()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", data[16:24])
    at = 2
    while at < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


def images(folder):
    return {str(p.relative_to(folder)): image_size(p) for p in sorted(Path(folder).rglob("*")) if p.is_file()}


def docx_words(path):
    with zipfile.ZipFile(path) as docx:
        xml = docx.read("word/document.xml").decode("utf-8")
    text = " ".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", xml))
    return text.split()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--wine", default="wine64")
    parser.add_argument("--corpus", default=str(Path(__file__).resolve().parents[3] / "shared" / "corpus"))
    args = parser.parse_args()
    builds = {"linux": [args.linux], "windows": [args.wine, args.windows]}
    passed = failed = 0

    def verdict(ok, what):
        nonlocal passed, failed
        passed, failed = passed + ok, failed + (not ok)
        print(f"{'ok  ' if ok else 'FAIL'} {what}", flush=True)

    with tempfile.TemporaryDirectory(prefix="vexa-compare-") as scratch:
        for name, fmt, dpi, pages in IMAGE_CASES:
            found = {}
            for build, command in builds.items():
                out = Path(scratch) / f"images-{build}"
                out.mkdir()
                final = run(command, {"id": "c", "kind": "images", "output": str(out), "format": fmt, "dpi": dpi,
                                      "pages": pages, "password": "", "path": str(Path(args.corpus) / name)})
                found[build] = (final.get("type"), images(out))
                subprocess.run(["rm", "-rf", str(out)], check=True)
            same = found["linux"] == found["windows"] and found["linux"][0] == "done" and found["linux"][1]
            verdict(bool(same), f"images {name} {fmt} {dpi} dpi: {len(found['linux'][1])} files, "
                                f"{len(found['windows'][1])} from Windows, sizes {'equal' if same else 'differ'}")
        for name in WORD_CASES:
            words = {}
            for build, command in builds.items():
                out = Path(scratch) / f"{build}.docx"
                final = run(command, {"id": "c", "kind": "word", "output": str(out), "path": str(Path(args.corpus) / name),
                                      "password": "", "word_stage_id": STAGE})
                words[build] = docx_words(out) if final.get("type") == "done" else None
                out.unlink(missing_ok=True)
            same = words["linux"] is not None and words["linux"] == words["windows"]
            verdict(same, f"word {name}: {len(words['linux'] or [])} words, "
                          f"{len(words['windows'] or [])} from Windows, {'the same' if same else 'different'}")
        for name, method in COMPRESS_CASES:
            sizes = {}
            for build, command in builds.items():
                out = Path(scratch) / f"{build}.pdf"
                final = run(command, {"id": "c", "kind": "compress", "output": str(out), "compression": method,
                                      "path": str(Path(args.corpus) / name), "password": "", "stage_id": STAGE})
                sizes[build] = final.get("outputBytes") if final.get("type") == "done" else None
                out.unlink(missing_ok=True)
            a, b = sizes["linux"], sizes["windows"]
            ok = bool(a and b and abs(a - b) <= 0.01 * a)
            verdict(ok, f"compress {name} {method}: {a} bytes, {b} from Windows")
    print(f"compare: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
