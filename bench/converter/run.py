#!/usr/bin/env python3
"""Benchmark of vexa-converter against the usual tools, side by side, in one run.

    bench/converter/run.py [--converter PATH] [--corpus DIR] [--cores 2,4] [--first-core N] [--skip-libreoffice]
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
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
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


def compression_cases(args):
    """(file, the file whose words count) of the corpus, and a damaged copy of the JPEG 2000 photo."""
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
            print(f"{pdf.name[:40]:40} {original:10} | refused or failed: "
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
        print(f"{pdf.name[:40]:40} {original:10} | {lb:10} {q_bytes:10} {lb / q_bytes:6.3f} {ls:5.2f} "
              f"{(q_seconds or 0):6.2f} | {bb:10} {g_bytes:10} {bb / g_bytes:6.3f} {bs:5.2f} {(g_seconds or 0):6.2f} "
              f"{kept:6.3f} {g_kept:6.3f}{wine}")
    print(f"totals: lossless {sums[0]} vs qpdf {sums[1]} → {sums[0] / sums[1]:.3f}× (largest single ratio {worst:.3f}); "
          f"time {sums[2]:.1f} s vs {sums[3]:.1f} s")
    print(f"        balanced {sums[4]} vs gs /ebook {sums[5]} → {sums[4] / sums[5]:.3f}×; time {sums[6]:.1f} s vs "
          f"{sums[7]:.1f} s → {sums[7] / sums[6]:.1f}× faster")
    if wine_sums[1]:
        print(f"        Windows build under Wine: {wine_sums[0]:.1f} s for both methods vs ours {wine_sums[1]:.1f} s → "
              f"{wine_sums[0] / wine_sums[1]:.2f}× ours' time")


def bench_word(args, cores):
    print(f"\n## Word, {cores} cores (seconds; in-order word recall against pdftotext, any-order recall, and "
          "in-order recall against its -layout reading where that is the page's reading order)")
    print(f"{'file':34} {'ours s':>7} {'recall':>7} {'any':>7} {'reading':>7} | {'LibreOffice s':>13} {'recall':>7} "
          f"{'any':>7} {'reading':>7} {'×':>7}" + (f" | {'wine s':>7} {'×':>5}" if args.windows_converter else ""))
    for name in WORD_SET:
        pdf = str(Path(args.corpus) / name)
        out = Path(args.scratch) / (Path(name).stem + ".docx")
        request = {"id": "b", "kind": "word", "output": str(out), "path": pdf, "password": "",
                   "word_stage_id": STAGE}
        seconds, final = best(args.repeat, lambda: converter(args, request, cores))
        reading = ("-layout",) if name in READ_ACROSS else ()

        def recalls(docx):
            in_order, any_order, _ = word_recall.recalls(pdf, docx)
            return in_order, any_order, word_recall.recalls(pdf, docx, reading)[0]

        ours = recalls(str(out)) if final.get("type") == "done" else (float("nan"),) * 3
        lo_text = "skipped"
        if not args.skip_libreoffice:
            lo_dir = Path(args.scratch) / "lo"
            lo_dir.mkdir(exist_ok=True)
            lo_seconds, _ = timed([["soffice", f"-env:UserInstallation=file://{args.scratch}/lo-profile", "--headless",
                                    "--infilter=writer_pdf_import", "--convert-to", "docx:MS Word 2007 XML",
                                    "--outdir", str(lo_dir), pdf]], cores, timeout=args.libreoffice_timeout)
            lo_out = lo_dir / (Path(name).stem + ".docx")
            if lo_seconds is None:
                lo_text = (f"{'>' + str(args.libreoffice_timeout):>13} {'-':>7} {'-':>7} {'-':>7} "
                           f"{'>' + format(args.libreoffice_timeout / seconds, '.0f'):>7}")
            elif lo_out.exists():
                lo = recalls(str(lo_out))
                lo_text = f"{lo_seconds:13.2f} {lo[0]:7.4f} {lo[1]:7.4f} {lo[2]:7.4f} {lo_seconds / seconds:7.0f}"
            else:
                lo_text = f"{lo_seconds:13.2f} {'failed':>7}"
        wine = ""
        if args.windows_converter:
            w_seconds, _ = best(args.repeat, lambda: converter(args, request, cores, windows=True))
            wine = f" | {w_seconds:7.2f} {w_seconds / seconds:5.2f}"
        print(f"{name[:34]:34} {seconds:7.2f} {ours[0]:7.4f} {ours[1]:7.4f} {ours[2]:7.4f} | {lo_text}{wine}")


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
    parser.add_argument("--only", choices=["images", "compress", "word"])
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
