"""Real documents beyond the project's corpus, taken at bench time from Debian packages that ship PDF documentation.

The packages are fetched with `apt-get download` and unpacked with `dpkg-deb -x` into a cache folder outside the
checkout (~/.cache/vexa-bench, or $VEXA_BENCH_CACHE); nothing of them is kept in the repository. Each file is pinned
by its package and its path inside the package, and named in the tables by its kind and its file name.
"""
import os
import subprocess
from pathlib import Path

DOC = "usr/share/doc/texlive-doc/"

# (kind, package, path inside the package)
FILES = [
    # print-ready pages: crop and registration marks outside the CropBox or around a smaller trim
    ("book-marks", "texlive-lang-japanese", DOC + "latex/gentombow/gentombow-ja.pdf"),
    ("book-marks", "texlive-lang-japanese", DOC + "latex/gentombow/gentombow.pdf"),
    ("book-marks", "texlive-publishers-doc", DOC + "latex/llncsconf/example/example_proceedings_crop.pdf"),
    ("book", "texlive-lang-japanese", DOC + "latex/lshort-japanese/jlshort.pdf"),
    ("book", "texlive-latex-recommended-doc", DOC + "latex/crop/crop.pdf"),
    # manuals with code boxes, listings and figures
    ("manual", "texlive-latex-base-doc", DOC + "latex/base/usrguide.pdf"),
    ("manual", "texlive-latex-base-doc", DOC + "latex/base/clsguide.pdf"),
    ("manual", "texlive-latex-base-doc", DOC + "latex/hyperref/hyperref-doc.pdf"),
    ("manual", "texlive-latex-base-doc", DOC + "latex/geometry/geometry.pdf"),
    ("manual", "texlive-latex-recommended-doc", DOC + "latex/listings/listings.pdf"),
    ("manual", "texlive-latex-recommended-doc", DOC + "latex/booktabs/booktabs.pdf"),
    ("manual", "texlive-latex-extra-doc", DOC + "latex/mdframed/mdframed.pdf"),
    ("manual", "texlive-latex-extra-doc", DOC + "latex/enumitem/enumitem.pdf"),
    ("manual", "texlive-latex-extra-doc", DOC + "latex/csquotes/csquotes.pdf"),
    ("manual", "texlive-pictures-doc", DOC + "latex/tikzposter/tikzposter.pdf"),
    ("manual", "texlive-science-doc", DOC + "latex/formal-grammar/formal-grammar.pdf"),
    ("manual", "texlive-science-doc", DOC + "latex/siunitx/siunitx.pdf"),
    ("manual", "gnuplot-doc", "usr/share/doc/gnuplot/gnuplot.pdf"),
    # slides
    ("slides", "texlive-latex-recommended-doc", DOC + "latex/beamer/beamerexample-conference-talk.pdf"),
    ("slides", "texlive-publishers-doc", DOC + "latex/beamer-verona/beamer-verona.pdf"),
    ("slides", "texlive-publishers-doc", DOC + "latex/tuda-ci/DEMO-TUDaBeamer.pdf"),
    ("slides", "texlive-publishers-doc", DOC + "latex/abntex2/examples/abntex2-modelo-slides.pdf"),
    ("slides", "texlive-publishers-doc", DOC + "latex/hitszbeamer/main.pdf"),
    ("slides", "texlive-lang-japanese", DOC + "latex/bxcjkjatype/sample-bxcjkjatype-beamer.pdf"),
    # reference cards and fact sheets
    ("refcard", "texlive-lang-japanese", DOC + "latex/platexcheat/platexsheet.pdf"),
    ("refcard", "texlive-publishers-doc", DOC + "latex/bfh-ci/DEMO-BFHFactsheet.pdf"),
    # forms and exam papers
    ("form", "texlive-publishers-doc", DOC + "latex/uiucredborder/uiucredborder.pdf"),
    ("form", "texlive-publishers-doc", DOC + "latex/jnuexam/exam-a.pdf"),
    ("form", "texlive-lang-chinese", DOC + "xelatex/exam-zh/examples/example-single.pdf"),
    ("form", "texlive-latex-extra-doc", DOC + "latex/examdesign/examdesign.pdf"),
    # Chinese and Japanese set across
    ("cjk-zh", "texlive-lang-chinese", DOC + "latex/ctex-faq/ctex-faq.pdf"),
    ("cjk-zh", "texlive-lang-chinese", DOC + "latex/install-latex-guide-zh-cn/install-latex-guide-zh-cn.pdf"),
    ("cjk-zh", "texlive-lang-chinese", DOC + "latex/zhlipsum/zhlipsum.pdf"),
    ("cjk-zh", "texlive-lang-chinese", DOC + "latex/xpinyin/xpinyin.pdf"),
    ("cjk-ja", "texlive-lang-japanese", DOC + "texlive/texlive-ja/texlive-ja.pdf"),
    ("cjk-ja", "texlive-lang-japanese", DOC + "luatex/luatexja/luatexja-ruby.pdf"),
    ("cjk-ja", "texlive-lang-japanese", DOC + "latex/jlreq/jlreq-ja.pdf"),
    ("cjk-ja", "texlive-lang-japanese", DOC + "latex/ascmac/ascmac.pdf"),
    ("cjk-ja", "texlive-lang-japanese", DOC + "platex/base/platex.pdf"),
    ("cjk-ja", "texlive-lang-japanese", DOC + "platex/pxchfon/pxchfon.pdf"),
    # vertical writing
    ("vertical-zh", "texlive-lang-chinese", DOC + "fonts/zhmetrics-uptex/upzhfandolfonts-test.pdf"),
    ("vertical-ja", "texlive-lang-japanese", DOC + "platex/pxrubrica/sample/test-sf.pdf"),
    ("vertical-ja", "texlive-lang-japanese", DOC + "platex/pxrubrica/sample/test-jlreq.pdf"),
    # two page sizes
    ("two-sizes", "texlive-latex-extra-doc", DOC + "latex/familytree/samples/Tokugawa.pdf"),
    ("two-sizes", "texlive-pictures-doc", DOC + "latex/tikz-sfc/tikz-sfc-doc.pdf"),
    ("two-sizes", "texlive-pictures-doc", DOC + "latex/tikz-relay/tikz-relay-doc.pdf"),
]

# Kinds whose pages are meant to stay pictures: their text does not flow.
PICTURE_KINDS = {"vertical-zh", "vertical-ja"}


def cache_folder():
    return Path(os.environ.get("VEXA_BENCH_CACHE", Path.home() / ".cache" / "vexa-bench"))


def unpacked(package, cache):
    """The folder `package` is unpacked in, downloaded and unpacked first if it is not there yet."""
    root = cache / "root" / package
    if root.is_dir():
        return root
    debs = cache / "debs"
    debs.mkdir(parents=True, exist_ok=True)
    if not any(debs.glob(f"{package}_*.deb")):
        subprocess.run(["apt-get", "download", package], cwd=debs, check=True, stdout=subprocess.DEVNULL)
    deb = sorted(debs.glob(f"{package}_*.deb"))[-1]
    partial = root.with_name(root.name + ".partial")
    partial.mkdir(parents=True, exist_ok=True)
    subprocess.run(["dpkg-deb", "-x", str(deb), str(partial)], check=True)
    partial.rename(root)
    return root


def name_of(kind, path):
    return f"{kind}-{Path(path).stem}"


def documents():
    """[(name, kind, path)] of every file of the set, fetched as needed."""
    cache = cache_folder()
    out = []
    for kind, package, path in FILES:
        pdf = unpacked(package, cache) / path
        if not pdf.is_file():
            raise SystemExit(f"{package} no longer ships {path}")
        out.append((name_of(kind, path), kind, pdf))
    return out
