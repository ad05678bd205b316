#!/usr/bin/env python3
"""In-order word recall of a .docx against the words pdftotext finds.

Words are runs of letters and digits, and every CJK character on its own, so
that line-break hyphens and spacing differences between tools do not count;
ligature characters count as the letters they join.
Recall is the longest common subsequence of the two word lists divided by
the number of pdftotext's words.
"""
import re
import subprocess
import sys
import zipfile

CJK = "\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef"
WORD = re.compile(f"[{CJK}]|[^\\W_{CJK}]+", re.UNICODE)


# Ligature characters are the letters they join: "ﬁle" and "file" are one word.
LIGATURES = str.maketrans({"\ufb00": "ff", "\ufb01": "fi", "\ufb02": "fl", "\ufb03": "ffi", "\ufb04": "ffl",
                           "\ufb05": "st", "\ufb06": "st"})


def words(text):
    return WORD.findall(text.translate(LIGATURES))


def docx_text(path):
    with zipfile.ZipFile(path) as archive:
        xml = archive.read("word/document.xml").decode("utf-8")
    # Only the runs' text counts; paragraph and cell ends, tabs and breaks
    # part words. Blanks inside the markup (between attributes) are no text.
    parts = re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>|(</w:p>|</w:tc>|<w:tab/>|<w:br/>)", xml)
    text = "".join("\n" if end else t for t, end in parts)
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")


def pdf_text(path, options=()):
    return subprocess.run(["pdftotext", "-q", *options, path, "-"], capture_output=True, text=True).stdout


def lcs_length(a, b):
    """Bit-parallel LCS (Allison and Dix): one big-integer step per word of b."""
    masks = {}
    for i, w in enumerate(a):
        masks[w] = masks.get(w, 0) | (1 << i)
    row = 0
    full = (1 << len(a)) - 1
    for w in b:
        m = masks.get(w, 0)
        x = m | row
        y = (row << 1) | 1
        row = x & ((x - y) ^ x) & full
    return bin(row).count("1")


def recall(pdf, docx, options=()):
    """`options` picks pdftotext's reading; ("-layout",) reads lines across the page."""
    reference = words(pdf_text(pdf, options))
    produced = words(docx_text(docx))
    if not reference:
        return 1.0, 0
    return lcs_length(reference, produced) / len(reference), len(reference)


if __name__ == "__main__":
    value, count = recall(sys.argv[1], sys.argv[2])
    print(f"{value:.4f} {count}")
