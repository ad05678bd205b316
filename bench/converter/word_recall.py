#!/usr/bin/env python3
"""Word recall of a .docx against the words pdftotext finds, in order and in any order.

Words are runs of letters and digits, and every CJK character on its own, so
that line-break hyphens and spacing differences between tools do not count;
ligature characters count as the letters they join.
In-order recall is the longest common subsequence of the two word lists
divided by the number of pdftotext's words; any-order recall counts the
words of pdftotext's list that the .docx holds as often, wherever they are,
so that it tells words lost or changed apart from words read in another
order.

Letter-spaced text (code listings set with 1 to 2 pt between the letters of
a word and 7 to 9 pt between words) is printed as words, but pdftotext
reads it letter by letter, "n o t h i n g". The normalised figures compare
every text, the reference and each tool's alike, after writing each run of
two or more one-letter lower-case words (a to z) that only blanks part,
within a line, as one word; the raw figures are the ones without that.
Capitals and digits stay apart: matrices and table heads ("0 1 1",
"A B C") are set that way, and tools that write a table's row on one line
would have it joined where pdftotext, reading its columns, has not.

    word_recall.py PDF DOCX [-layout]    prints: in-order any-order words, raw, then normalised
"""
import collections
import re
import subprocess
import sys
import zipfile

CJK = "\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef"
WORD = re.compile(f"[{CJK}]|[^\\W_{CJK}]+", re.UNICODE)


# Ligature characters are the letters they join: "ﬁle" and "file" are one word.
LIGATURES = str.maketrans({"\ufb00": "ff", "\ufb01": "fi", "\ufb02": "fl", "\ufb03": "ffi", "\ufb04": "ffl",
                           "\ufb05": "st", "\ufb06": "st"})


# Two or more one-letter lower-case words in a row, parted by blanks within a line.
SPACED_LETTERS = re.compile(r"(?<![^\W_])[a-z](?:[^\S\n]+[a-z](?![^\W_]))+")


def words(text, normalise=False):
    text = text.translate(LIGATURES)
    if normalise:
        text = SPACED_LETTERS.sub(lambda m: "".join(m.group(0).split()), text)
    return WORD.findall(text)


def docx_text(path):
    with zipfile.ZipFile(path) as archive:
        xml = archive.read("word/document.xml").decode("utf-8")
    # A shape written twice, as DrawingML and as VML for older readers, shows
    # its text once: Word shows the first choice and ignores the fallback.
    xml = re.sub(r"<mc:Fallback>.*?</mc:Fallback>", "", xml, flags=re.DOTALL)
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


def bag_overlap(a, b):
    """How many words of a the list b holds as often, in any order."""
    return sum((collections.Counter(a) & collections.Counter(b)).values())


def recalls(pdf, docx, options=(), normalise=False):
    """(in order, any order, words); `options` picks pdftotext's reading: ("-layout",) reads lines across the page;
    `normalise` compares both texts normalised (above)."""
    reference = words(pdf_text(pdf, options), normalise)
    produced = words(docx_text(docx), normalise)
    if not reference:
        return 1.0, 1.0, 0
    n = len(reference)
    return lcs_length(reference, produced) / n, bag_overlap(reference, produced) / n, n


if __name__ == "__main__":
    for normalise in (False, True):
        in_order, any_order, count = recalls(sys.argv[1], sys.argv[2], tuple(sys.argv[3:]), normalise)
        print(f"{in_order:.4f} {any_order:.4f} {count}")
