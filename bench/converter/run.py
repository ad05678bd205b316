#!/usr/bin/env python3
"""Benchmark of vexa-converter against the usual tools, side by side, in one run.

    bench/converter/run.py [--converter PATH] [--corpus DIR] [--cores 2,4] [--first-core N] [--skip-libreoffice]
                           [--only images|compress|word] [--set corpus|wider]
                           [--windows-converter PATH.exe [--wine wine64]]

Every measurement runs under `taskset` on the same cores for all tools. The
single-threaded peers (pdftoppm, mutool draw) are given the same number of
processes over equal page ranges, so "equal cores" means equal hardware for
everyone. Times are wall-clock seconds of whole processes, best of --repeat.
On a shared machine, --first-core moves the measured cores past the ones
others use: 2 cores from --first-core 11 are 11-12. With --windows-converter,
the Windows build runs the same jobs under Wine on the same cores, and its
times are printed beside ours (the Linux build's), as "wine ×" = its time
over ours.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wider_set  # noqa: E402
import word_recall  # noqa: E402

HERE = Path(__file__).resolve().parent
STAGE = "0123456789abcdef0123456789abcdef"

# (file, pages) of the image benchmark: text, CJK, figures and scans.
IMAGE_SET = [
    ("latin-paper-tracemonkey.pdf", 14),
    ("large-cjk-ja-pldoc-270p.pdf", 48),
    ("dup-images-beamer-guide.pdf", 9),
    ("scanned-jbig2-ocr-8p.pdf", 8),
]
# Text documents for the Word comparison; LibreOffice is slow, so the set
# stays small and each of its runs has a time limit.
WORD_SET = [
    "latin-paper-bitcoin.pdf",
    "tables-fpdf-01.pdf",
    "cjk-zh-refcard-tables.pdf",
    "tables-booktabs-doc.pdf",
    "cjk-ja-vertical-ptex-manual.pdf",
    "latin-paper-tracemonkey.pdf",
]
# pdftotext reads the tables of these files column by column; their reading
# order, row by row, is what its -layout mode gives.
READ_ACROSS = {"tables-fpdf-01.pdf"}
REFUSED = ("encrypted-", "signed-", "forms-signed", "forms-xfa-signed")
# Compressed once more as a copy cut before its trailer, which qpdf cannot read.
DAMAGED_CASE = "jpx-photo-01.pdf"
# The first of the measured cores; main() sets it from --first-core.
first_core = 0


def cpu_list(cores):
    return f"{first_core}-{first_core + cores - 1}"


def timed(commands, cores, cwd=None, timeout=None):
    """Runs the commands at the same time on `cores` cores; returns seconds."""
    start = time.perf_counter()
    # Each command gets a session of its own, so that a timed-out peer is
    # ended with every process it started (soffice runs a child that would
    # keep the pipes open).
    procs = [
        subprocess.Popen(["taskset", "-c", cpu_list(cores)] + c, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        for c in commands
    ]
    outputs = []
    for p in procs:
        try:
            out, _ = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            for q in procs:
                try:
                    os.killpg(q.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                q.communicate()
            return None, []
        outputs.append(out)
    return time.perf_counter() - start, outputs


def converter(args, request, cores, timeout=None, windows=False):
    program = [args.wine, args.windows_converter] if windows else [args.converter]
    start = time.perf_counter()
    p = subprocess.run(["taskset", "-c", cpu_list(cores)] + program, input=json.dumps(request) + "\n",
                       capture_output=True, text=True, timeout=timeout)
    seconds = time.perf_counter() - start
    records = [json.loads(line) for line in p.stdout.splitlines() if line.strip()]
    return seconds, records[-1] if records else {}


def folder_bytes(path):
    return sum(f.stat().st_size for f in Path(path).rglob("*") if f.is_file())


def chunks(pages, n):
    size = (pages + n - 1) // n
    return [(a, min(pages, a + size - 1)) for a in range(1, pages + 1, size)]


def best(repeat, run):
    results = [run() for _ in range(repeat)]
    return min(results, key=lambda r: r[0] if r[0] is not None else float("inf"))


def ink_errors(args, png_folder, jpg_folder):
    """Each page's JPG against its PNG (vexa-ink-error beside the converter): the mean error of the grey levels
    in the 8 × 8 blocks that hold ink."""
    tool = Path(args.converter).parent / "vexa-ink-error"
    errors = []
    for png in sorted(Path(png_folder).rglob("*.png")):
        jpg = Path(jpg_folder) / png.parent.name / (png.stem + ".jpg")
        out = subprocess.run([str(tool), str(png), str(jpg)], capture_output=True, text=True, check=True).stdout
        errors.append(float(out))
    return errors


def bench_images(args, cores):
    print(f"\n## Images, {cores} cores (pages/s; output MB; ratio = ours / peer)")
    print(f"{'file':32} {'fmt':4} {'dpi':>4} {'ours p/s':>9} {'MB':>6} | {'pdftoppm':>9} {'MB':>6} {'×':>6} | "
          f"{'mutool':>9} {'MB':>6} {'×':>6}" + (f" | {'wine p/s':>9} {'×':>6}" if args.windows_converter else ""))
    totals = {}
    jpg_against_png = []
    for name, pages in IMAGE_SET:
        pdf = str(Path(args.corpus) / name)
        kept = {}
        for fmt in ("png", "jpg"):
            for dpi in (150, 300):
                def ours(windows=False):
                    out = tempfile.mkdtemp(dir=args.scratch)
                    request = {"id": "b", "kind": "images", "output": out, "format": fmt, "dpi": dpi,
                               "pages": f"1-{pages}", "password": "", "path": pdf}
                    seconds, final = converter(args, request, cores, windows=windows)
                    assert final.get("type") == "done", final
                    return seconds, folder_bytes(out), out

                def poppler():
                    out = tempfile.mkdtemp(dir=args.scratch)
                    flag = "-png" if fmt == "png" else "-jpeg"
                    commands = [["pdftoppm", flag, "-r", str(dpi), "-f", str(a), "-l", str(b), pdf, f"{out}/p"]
                                for a, b in chunks(pages, cores)]
                    seconds, _ = timed(commands, cores)
                    size = folder_bytes(out)
                    shutil.rmtree(out)
                    return seconds, size

                def mupdf():
                    out = tempfile.mkdtemp(dir=args.scratch)
                    commands = [["mutool", "draw", "-q", "-r", str(dpi), "-o", f"{out}/p{a}-%d.png", pdf, f"{a}-{b}"]
                                for a, b in chunks(pages, cores)]
                    seconds, _ = timed(commands, cores)
                    size = folder_bytes(out)
                    shutil.rmtree(out)
                    return seconds, size

                runs = [ours() for _ in range(args.repeat)]
                o = min(runs, key=lambda r: r[0])
                for run in runs:
                    if run is not o:
                        shutil.rmtree(run[2])
                kept[(fmt, dpi)] = o
                p = best(args.repeat, poppler)
                # mutool 1.21 has no JPEG writer.
                m = best(args.repeat, mupdf) if fmt == "png" else (None, 0)
                rate = lambda s: pages / s if s else float("nan")  # noqa: E731
                key = (fmt, dpi)
                t = totals.setdefault(key, [0, 0, 0, 0, 0, 0, 0, 0])
                t[0] += pages
                t[1] += o[0]
                t[2] += o[1]
                t[3] += p[0]
                t[4] += p[1]
                if m[0]:
                    t[5] += m[0]
                    t[6] += m[1]
                mutool = (f"{rate(m[0]):9.1f} {m[1] / 1e6:6.2f} {m[0] / o[0]:6.2f}" if m[0] else f"{'-':>9} {'-':>6} {'-':>6}")
                wine = ""
                if args.windows_converter:
                    w_seconds = min(run_windows_images(ours) for _ in range(args.repeat))
                    t[7] += w_seconds
                    wine = f" | {rate(w_seconds):9.1f} {w_seconds / o[0]:6.2f}"
                print(f"{name[:32]:32} {fmt:4} {dpi:4} {rate(o[0]):9.1f} {o[1] / 1e6:6.2f} | {rate(p[0]):9.1f} "
                      f"{p[1] / 1e6:6.2f} {p[0] / o[0]:6.2f} | {mutool}{wine}")
        for dpi in (150, 300):
            png, jpg = kept[("png", dpi)], kept[("jpg", dpi)]
            jpg_against_png.append((name, dpi, png[1], jpg[1], ink_errors(args, png[2], jpg[2])))
            shutil.rmtree(png[2])
            shutil.rmtree(jpg[2])
    print("totals:")
    for (fmt, dpi), t in sorted(totals.items()):
        line = (f"  {fmt} {dpi} dpi: ours {t[0] / t[1]:.1f} p/s, pdftoppm {t[0] / t[3]:.1f} p/s → {t[3] / t[1]:.2f}× faster, "
                f"bytes {t[2] / t[4]:.2f}× pdftoppm's")
        if t[5]:
            line += f"; mutool draw {t[0] / t[5]:.1f} p/s → {t[5] / t[1]:.2f}× faster, bytes {t[2] / t[6]:.2f}× mutool's"
        if t[7]:
            line += f"; Windows build under Wine {t[0] / t[7]:.1f} p/s → {t[7] / t[1]:.2f}× ours' time"
        print(line)
    print("\nOur JPG against our PNG (ink error: mean absolute error of the grey levels in the 8 × 8 blocks that hold "
          "ink, per page; the tests hold every page they check below 10)")
    print(f"{'file':32} {'dpi':>4} {'PNG MB':>7} {'JPG MB':>7} {'JPG/PNG':>7} {'error mean':>10} {'max':>6}")
    for name, dpi, png_bytes, jpg_bytes, errors in jpg_against_png:
        print(f"{name[:32]:32} {dpi:4} {png_bytes / 1e6:7.2f} {jpg_bytes / 1e6:7.2f} {jpg_bytes / png_bytes:7.2f} "
              f"{sum(errors) / len(errors):10.2f} {max(errors):6.2f}")


def run_windows_images(ours):
    """Seconds of the Windows build's run of the same export; its images are removed."""
    seconds, _, out = ours(windows=True)
    shutil.rmtree(out)
    return seconds


def corpus_files(args):
    return sorted(p for p in Path(args.corpus).glob("*.pdf"))


def cut_before_trailer(pdf, folder):
    """A copy of `pdf` cut before its cross-reference table and trailer: qpdf cannot read it, MuPDF repairs it."""
    data = pdf.read_bytes()
    cut = min(at for at in (data.rfind(b"\nxref"), data.rfind(b"\ntrailer"), data.rfind(b"startxref")) if at >= 0)
    damaged = Path(folder) / f"cut-{pdf.name}"
    damaged.write_bytes(data[:cut])
    return damaged


def words_kept(reference, produced):
    """The share of the reference's words (pdftotext) that the copy still holds as often, in any order."""
    words = word_recall.words(word_recall.pdf_text(str(reference)))
    if not words:
        return float("nan")
    return word_recall.bag_overlap(words, word_recall.words(word_recall.pdf_text(str(produced)))) / len(words)


def label(pdf):
    """A file's name in the tables: the wider set's files have the same names in different packages."""
    for kind, _, path in wider_set.FILES:
        if str(pdf).endswith(path):
            return wider_set.name_of(kind, path)
    return pdf.name


def compression_cases(args):
    """(file, the file whose words count) of the corpus, and a damaged copy of the JPEG 2000 photo; or the files of
    the wider set."""
    if args.set == "wider":
        return [(pdf, pdf) for _, _, pdf in wider_set.documents()]
    cases = [(pdf, pdf) for pdf in corpus_files(args) if not pdf.name.startswith(REFUSED)]
    photo = Path(args.corpus) / DAMAGED_CASE
    return cases + [(cut_before_trailer(photo, args.scratch), photo)]


def bench_compress(args, cores):
    print(f"\n## Compression, {cores} cores (bytes; seconds; words: share of pdftotext's words the balanced copy keeps)")
    print(f"{'file':40} {'original':>10} | {'lossless':>10} {'qpdf -9':>10} {'ratio':>6} {'s':>5} {'qpdf s':>6} | "
          f"{'balanced':>10} {'gs ebook':>10} {'ratio':>6} {'s':>5} {'gs s':>6} {'words':>6} {'gs':>6}"
          + (f" | {'wine s':>6} {'×':>5} {'bytes':>6}" if args.windows_converter else ""))
    sums = [0, 0, 0, 0, 0, 0, 0, 0]
    wine_sums = [0.0, 0.0]
    worst = 0.0
    for pdf, reference in compression_cases(args):
        original = pdf.stat().st_size
        row = {}
        kept = float("nan")
        for method in ("lossless", "balanced"):
            out = Path(args.scratch) / f"ours-{method}.pdf"
            request = {"id": "b", "kind": "compress", "output": str(out), "compression": method, "path": str(pdf),
                       "password": "", "stage_id": STAGE}
            seconds, final = converter(args, request, cores)
            if final.get("type") != "done":
                row[method] = None
                continue
            row[method] = (seconds, final["outputBytes"])
            if method == "balanced":
                kept = words_kept(reference, out if out.exists() else pdf)
            out.unlink(missing_ok=True)
        q_out = Path(args.scratch) / "qpdf.pdf"
        q_seconds, _ = timed([["qpdf", "--object-streams=generate", "--recompress-flate", "--compression-level=9",
                               str(pdf), str(q_out)]], cores)
        q_bytes = q_out.stat().st_size if q_out.exists() else 0
        q_out.unlink(missing_ok=True)
        g_out = Path(args.scratch) / "gs.pdf"
        g_seconds, _ = timed([["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                               "-dPDFSETTINGS=/ebook", f"-sOutputFile={g_out}", str(pdf)]], cores, timeout=600)
        g_bytes = g_out.stat().st_size if g_out.exists() else 0
        g_kept = words_kept(reference, g_out) if g_bytes else float("nan")
        g_out.unlink(missing_ok=True)
        if not row.get("lossless") or not row.get("balanced"):
            print(f"{label(pdf)[:40]:40} {original:10} | refused or failed: "
                  f"{row}")
            continue
        (ls, lb), (bs, bb) = row["lossless"], row["balanced"]
        wine = ""
        if args.windows_converter:
            # Both methods, as ours: the time of the two, and the balanced copy's size against ours.
            w_seconds, w_bytes = 0.0, None
            for method in ("lossless", "balanced"):
                out = Path(args.scratch) / f"wine-{method}.pdf"
                request = {"id": "b", "kind": "compress", "output": str(out), "compression": method,
                           "path": str(pdf), "password": "", "stage_id": STAGE}
                seconds, final = converter(args, request, cores, windows=True)
                w_seconds += seconds
                w_bytes = final.get("outputBytes")
                out.unlink(missing_ok=True)
            wine_sums = [wine_sums[0] + w_seconds, wine_sums[1] + ls + bs]
            wine = f" | {w_seconds:6.2f} {w_seconds / (ls + bs):5.2f} {(w_bytes or 0) / bb:6.3f}"
        # Ours never writes a copy larger than the original; peers' outputs are
        # compared as written, and a peer that fails counts as the original.
        q_bytes = q_bytes or original
        g_bytes = g_bytes or original
        worst = max(worst, lb / q_bytes)
        sums = [a + b for a, b in zip(sums, [lb, q_bytes, ls, q_seconds or 0, bb, g_bytes, bs, g_seconds or 0])]
        print(f"{label(pdf)[:40]:40} {original:10} | {lb:10} {q_bytes:10} {lb / q_bytes:6.3f} {ls:5.2f} "
              f"{(q_seconds or 0):6.2f} | {bb:10} {g_bytes:10} {bb / g_bytes:6.3f} {bs:5.2f} {(g_seconds or 0):6.2f} "
              f"{kept:6.3f} {g_kept:6.3f}{wine}")
    print(f"totals: lossless {sums[0]} vs qpdf {sums[1]} → {sums[0] / sums[1]:.3f}× (largest single ratio {worst:.3f}); "
          f"time {sums[2]:.1f} s vs {sums[3]:.1f} s")
    print(f"        balanced {sums[4]} vs gs /ebook {sums[5]} → {sums[4] / sums[5]:.3f}×; time {sums[6]:.1f} s vs "
          f"{sums[7]:.1f} s → {sums[7] / sums[6]:.1f}× faster")
    if wine_sums[1]:
        print(f"        Windows build under Wine: {wine_sums[0]:.1f} s for both methods vs ours {wine_sums[1]:.1f} s → "
              f"{wine_sums[0] / wine_sums[1]:.2f}× ours' time")


def kept_as_pictures(docx):
    """The numbers of the pages with text the document keeps as pictures: the appendix gives each of them a heading
    of its own."""
    with zipfile.ZipFile(docx) as archive:
        xml = archive.read("word/document.xml").decode("utf-8")
    return [int(n) for n in re.findall(r'<w:pStyle w:val="Heading2"/></w:pPr><w:r>.*?<w:t xml:space="preserve">'
                                       r'第 (\d+) 页</w:t>', xml)]


def may_stay_picture(pdf, page):
    """Whether the page is of a kind kept as a picture by design: vertical writing (three tenths of its glyphs or
    more set in vertical mode), or text over full-page artwork (one picture covering nine tenths of the page, as a
    scan or a form's scanned paper), by what mutool's trace device sees drawn."""
    trace = subprocess.run(["mutool", "draw", "-F", "trace", "-o", "-", pdf, str(page)], capture_output=True,
                           text=True).stdout
    glyphs = {"0": 0, "1": 0}
    for span in re.finditer(r'<span [^>]*wmode="([01])"[^>]*>(.*?)</span>', trace, re.DOTALL):
        glyphs[span.group(1)] += span.group(2).count("<g ")
    if glyphs["1"] and glyphs["1"] * 10 >= (glyphs["0"] + glyphs["1"]) * 3:
        return True
    box = re.search(r'<page mediabox="([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)"', trace)
    if not box:
        return False
    x0, y0, x1, y1 = map(float, box.groups())
    for m in re.finditer(r'<fill_image [^>]*transform="([^"]+)"', trace):
        a, b, c, d, e, f = map(float, m.group(1).split())
        xs, ys = [e, a + e, c + e, a + c + e], [f, b + f, d + f, b + d + f]
        w = min(max(xs), x1) - max(min(xs), x0)
        h = min(max(ys), y1) - max(min(ys), y0)
        if w > 0 and h > 0 and w * h >= 0.9 * (x1 - x0) * (y1 - y0):
            return True
    return False


def docx_faults(args, docx):
    """What vexa-docx-check (beside the converter) finds wrong with the file, "" when nothing."""
    tool = Path(args.converter).parent / "vexa-docx-check"
    p = subprocess.run([str(tool), str(docx)], capture_output=True, text=True)
    return p.stdout.strip().replace(str(docx) + ": ", "")


def word_documents(args):
    """[(name, kind, pdf, pdftotext options of its reading order)] of the chosen set."""
    if args.set == "wider":
        shard, shards = (int(n) for n in args.shard.split("/"))
        return [(name, kind, str(pdf), ()) for i, (name, kind, pdf) in enumerate(wider_set.documents())
                if i % shards == shard]
    return [(Path(n).stem, "corpus", str(Path(args.corpus) / n), ("-layout",) if n in READ_ACROSS else ())
            for n in WORD_SET]


def libreoffice_version():
    return subprocess.run(["soffice", "--version"], capture_output=True, text=True).stdout.strip()


def libreoffice_word(args, name, pdf, cores):
    """(seconds, or None when it ran out of time; its .docx, or None). LibreOffice's results do not change with
    ours: on the wider set they are kept in the cache folder, per file and LibreOffice version, and a later run reads
    them (and their time) from there."""
    cache = wider_set.cache_folder() / "libreoffice" if args.set == "wider" else None
    if cache:
        cache.mkdir(parents=True, exist_ok=True)
        record, kept = cache / (name + ".json"), cache / (name + ".docx")
        if record.exists():
            known = json.loads(record.read_text())
            if known.get("version") == libreoffice_version() and known.get("timeout") == args.libreoffice_timeout:
                # A run out of time has no file, whatever an earlier run left.
                seconds = known["seconds"]
                return seconds, (kept if seconds is not None and kept.exists() else None)
    lo_dir = Path(args.scratch) / "lo"
    lo_dir.mkdir(exist_ok=True)
    seconds, _ = timed([["soffice", f"-env:UserInstallation=file://{args.scratch}/lo-profile", "--headless",
                         "--infilter=writer_pdf_import", "--convert-to", "docx:MS Word 2007 XML",
                         "--outdir", str(lo_dir), pdf]], cores, timeout=args.libreoffice_timeout)
    out = lo_dir / (Path(pdf).stem + ".docx")
    out = out if seconds is not None and out.exists() else None
    if cache:
        if out:
            shutil.move(str(out), kept)
            out = kept
        else:
            kept.unlink(missing_ok=True)
        record.write_text(json.dumps({"version": libreoffice_version(), "timeout": args.libreoffice_timeout,
                                      "seconds": seconds}))
    return seconds, out


def bench_word(args, cores):
    print(f"\n## Word, {cores} cores (seconds; word recall against pdftotext in its reading order and in any order, "
          "raw and normalised in every text alike (letter-spaced runs of lower-case letters joined: word_recall.py); "
          "the goals are judged on the normalised figures; pictures: pages with text kept as pictures; valid: what "
          "vexa-docx-check finds)")
    print(f"{'':58} | {'ours raw':^13} {'ours normal.':^13} {'':10} | {'':7} {'LO raw':^13} {'LO normal.':^13} |")
    print(f"{'file':44} {'pages':>5} {'words':>6} | {'ours s':>7} {'order':>6} {'any':>6} {'order':>6} {'any':>6} "
          f"{'pict':>4} {'valid':>5} | {'LO s':>7} {'order':>6} {'any':>6} {'order':>6} {'any':>6} | goals"
          + (f" | {'wine s':>7} {'×':>5}" if args.windows_converter else ""))

    def recall_sums(with_lo):
        return {"words": 0, "ours_order": 0.0, "ours_any": 0.0, **({"lo_order": 0.0, "lo_any": 0.0} if with_lo else {})}

    totals = {"raw": recall_sums(False), "normalised": recall_sums(False), "ours_s": 0.0, "pictures": 0, "invalid": 0,
              "files": 0, "met": 0}
    # Over the files LibreOffice converted in time, both tools side by side.
    shared = {"raw": recall_sums(True), "normalised": recall_sums(True), "files": 0, "ours_s": 0.0, "lo_s": 0.0}
    misses = []
    for name, kind, pdf, reading in word_documents(args):
        out = Path(args.scratch) / (name + ".docx")
        request = {"id": "b", "kind": "word", "output": str(out), "path": pdf, "password": "",
                   "word_stage_id": STAGE}
        seconds, final = best(args.repeat, lambda: converter(args, request, cores))
        pages = int(re.search(r"Pages:\s+(\d+)", subprocess.run(["pdfinfo", pdf], capture_output=True,
                                                                  text=True).stdout).group(1))
        done = final.get("type") == "done"
        nothing = (float("nan"), float("nan"), 0)
        ours_raw = word_recall.recalls(pdf, str(out), reading) if done else nothing
        ours = word_recall.recalls(pdf, str(out), reading, normalise=True) if done else nothing
        words = ours[2] or len(word_recall.words(word_recall.pdf_text(pdf, reading), normalise=True))
        kept = kept_as_pictures(out) if done else []
        pictures = len(kept)
        faults = docx_faults(args, out) if done else "no file: " + str(final.get("message"))
        lo = lo_raw = (float("nan"), float("nan"))
        lo_seconds = None
        if not args.skip_libreoffice:
            lo_seconds, lo_out = libreoffice_word(args, name, pdf, cores)
            if lo_out:
                lo_raw = word_recall.recalls(pdf, str(lo_out), reading)[:2]
                lo = word_recall.recalls(pdf, str(lo_out), reading, normalise=True)[:2]
                if args.set != "wider":
                    lo_out.unlink()
        wine = ""
        if args.windows_converter:
            w_seconds, _ = best(args.repeat, lambda: converter(args, request, cores, windows=True))
            wine = f" | {w_seconds:7.2f} {w_seconds / seconds:5.2f}"
        goals = []
        if not done or faults:
            goals.append("INVALID")
        if words and not ours[1] >= 0.98:
            goals.append("any<0.98")
        if words and lo[1] == lo[1] and not ours[1] >= lo[1] - 0.01:
            goals.append("any<LO-0.01")
        if words and lo[0] == lo[0] and not ours[0] >= lo[0]:
            goals.append("order<LO")
        if kind not in wider_set.PICTURE_KINDS and not all(may_stay_picture(pdf, p) for p in kept):
            goals.append("pictures")
        totals["files"] += 1
        totals["met"] += not goals
        if goals:
            misses.append(name)
        totals["ours_s"] += seconds
        for reading_kind, o, l in (("raw", ours_raw, lo_raw), ("normalised", ours, lo)):
            n = o[2] or len(word_recall.words(word_recall.pdf_text(pdf, reading), reading_kind == "normalised"))
            t = totals[reading_kind]
            t["words"] += n
            if done:
                t["ours_order"] += o[0] * n
                t["ours_any"] += o[1] * n
            if l[0] == l[0] and done:
                t = shared[reading_kind]
                t["words"] += n
                t["ours_order"] += o[0] * n
                t["ours_any"] += o[1] * n
                t["lo_order"] += l[0] * n
                t["lo_any"] += l[1] * n
        if lo[0] == lo[0] and done:
            shared["files"] += 1
            shared["ours_s"] += seconds
            shared["lo_s"] += lo_seconds
        totals["pictures"] += pictures
        totals["invalid"] += bool(faults)
        lo_time = (f"{'-':>7}" if args.skip_libreoffice else f"{lo_seconds:7.2f}" if lo_seconds is not None
                   else f"{'>' + str(args.libreoffice_timeout):>7}")
        print(f"{name[:44]:44} {pages:5} {words:6} | {seconds:7.2f} {ours_raw[0]:6.3f} {ours_raw[1]:6.3f} "
              f"{ours[0]:6.3f} {ours[1]:6.3f} {pictures:4} {'yes' if not faults else 'NO':>5} | {lo_time} "
              f"{lo_raw[0]:6.3f} {lo_raw[1]:6.3f} {lo[0]:6.3f} {lo[1]:6.3f} | {' '.join(goals) or 'met'}{wine}",
              flush=True)
        if faults:
            print(f"    faults: {faults[:300]}")
        out.unlink(missing_ok=True)
    for reading_kind in ("raw", "normalised"):
        t, u = totals[reading_kind], shared[reading_kind]
        n, m = max(1, t["words"]), max(1, u["words"])
        print(f"total, {reading_kind} ({totals['files']} files, {t['words']} words, recall weighted by words): in order "
              f"{t['ours_order'] / n:.4f}, any order {t['ours_any'] / n:.4f}, {totals['ours_s']:.1f} s")
        if shared["files"]:
            print(f"  the {shared['files']} files LibreOffice converted ({u['words']} words): ours in order "
                  f"{u['ours_order'] / m:.4f}, any order {u['ours_any'] / m:.4f}, {shared['ours_s']:.1f} s; "
                  f"LibreOffice in order {u['lo_order'] / m:.4f}, any order {u['lo_any'] / m:.4f}, "
                  f"{shared['lo_s']:.1f} s ({shared['lo_s'] / max(shared['ours_s'], 1e-9):.0f}× ours)")
    print(f"pages kept as pictures: {totals['pictures']}; invalid files: {totals['invalid']}; "
          f"files meeting every goal: {totals['met']} of {totals['files']}")
    if misses:
        print("below a goal: " + ", ".join(misses))


def windows_start(args):
    """Keeps one Wine server for every run, as a Windows session has its services running, and prints what
    starting a process under Wine costs: a run given no request, which every time below includes."""
    subprocess.run([args.wineserver, "-p"], check=False)  # one already running says so and is used
    # The first program of a Wine session starts its services, which would hold on to that program's pipes.
    subprocess.run([args.wine, "cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    cores = int(args.cores.split(",")[0])
    starts = []
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", cpu_list(cores), args.wine, args.windows_converter], input="",
                       capture_output=True, text=True)
        starts.append(time.perf_counter() - start)
    print(f"Windows build under Wine: starting it and ending on an empty request takes {min(starts):.2f} s "
          "(best of 3); each of its times below includes that once.")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--converter", default=os.environ.get("VEXA_CONVERTER", str(HERE.parents[1] / "build-test" / "converter" / "vexa-converter")))
    parser.add_argument("--corpus", default=str(HERE.parents[2] / "shared" / "corpus"))
    parser.add_argument("--cores", default="2,4")
    parser.add_argument("--first-core", type=int, default=0)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--skip-libreoffice", action="store_true")
    parser.add_argument("--libreoffice-timeout", type=int, default=180)
    parser.add_argument("--shard", default="0/1", help="I/N: only every Nth file of the wider set from the Ith, so "
                        "that runs on other cores fill LibreOffice's cache side by side")
    parser.add_argument("--only", choices=["images", "compress", "word"])
    parser.add_argument("--set", choices=["corpus", "wider"], default="corpus",
                        help="the files of the Word and compression runs: the corpus, or the Debian documentation "
                             "of wider_set.py (fetched into ~/.cache/vexa-bench)")
    parser.add_argument("--windows-converter", help="vexa-converter.exe, run under Wine beside ours")
    parser.add_argument("--wine", default=shutil.which("wine64") or "/usr/lib/wine/wine64")
    parser.add_argument("--wineserver", default=shutil.which("wineserver") or "/usr/lib/wine/wineserver")
    args = parser.parse_args()
    global first_core
    first_core = args.first_core
    if args.windows_converter:
        windows_start(args)
    with tempfile.TemporaryDirectory(prefix="vexa-bench-") as scratch:
        args.scratch = scratch
        for cores in (int(c) for c in args.cores.split(",")):
            if args.only in (None, "images"):
                bench_images(args, cores)
            if args.only in (None, "compress"):
                bench_compress(args, cores)
        # Word conversion is single-threaded; it runs once, on the first core count.
        if args.only in (None, "word"):
            bench_word(args, int(args.cores.split(",")[0]))
    if args.windows_converter:
        subprocess.run([args.wineserver, "-k"], check=False)


if __name__ == "__main__":
    main()
