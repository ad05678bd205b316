#!/usr/bin/env python3
"""Runs every fuzz target for a given time and prints, per target, the inputs
executed, the coverage reached, and the crashes and time-outs found.

    python3 bench/fuzz/run.py [--seconds 600] [--parallel 2] [--build build-sanitize] [TARGET ...]

The targets come from a build with -DVEXA_FUZZ=ON (Clang; tools/test.sh makes
one in build-sanitize). Each target starts from its seeds in fuzz/seeds/ (the
tests' cases) and keeps what it finds in BUILD/fuzz-work/TARGET, so a later
run goes on from there. The converter's jobs start from the real PDF files of
../shared/corpus (VEXA_CORPUS_DIR). A crash, time-out or memory overrun leaves
its input in BUILD/fuzz-findings/TARGET; the run exits non-zero when any was
found.
"""
import argparse
import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TARGETS = [
    'fuzz_command_arguments',
    'fuzz_launch_payload',
    'fuzz_release_manifest',
    'fuzz_converter_request',
    'fuzz_converter_records',
    'fuzz_converter_jobs',
]
# Per input: a job on one PDF may take a while and use much memory, the
# decoders very little.
LIMITS = {'fuzz_converter_jobs': {'timeout': 30, 'rss_limit_mb': 3072, 'max_len': 262144}}
DEFAULT_LIMITS = {'timeout': 10, 'rss_limit_mb': 2048, 'max_len': 65600}
# Real files up to this size seed the jobs, once per job kind (the first byte).
JOB_SEED_BYTES = 200 * 1024


def job_seeds(build):
    corpus = Path(os.environ.get('VEXA_CORPUS_DIR', ROOT.parent / 'shared' / 'corpus'))
    folder = build / 'fuzz-seeds' / 'fuzz_converter_jobs'
    folder.mkdir(parents=True, exist_ok=True)
    for pdf in sorted(corpus.glob('*.pdf')):
        if pdf.stat().st_size > JOB_SEED_BYTES:
            continue
        data = pdf.read_bytes()
        for kind in range(4):
            seed = folder / f'{pdf.stem}-{kind}'
            if not seed.exists():
                seed.write_bytes(bytes([kind]) + data)
    return folder


def run(target, seconds, build):
    binary = build / 'fuzz' / target
    work = build / 'fuzz-work' / target
    findings = build / 'fuzz-findings' / target
    work.mkdir(parents=True, exist_ok=True)
    findings.mkdir(parents=True, exist_ok=True)
    seeds = job_seeds(build) if target == 'fuzz_converter_jobs' else ROOT / 'fuzz' / 'seeds' / target
    limits = LIMITS.get(target, DEFAULT_LIMITS)
    command = [
        str(binary), f'-max_total_time={seconds}', f'-timeout={limits["timeout"]}',
        f'-rss_limit_mb={limits["rss_limit_mb"]}', f'-max_len={limits["max_len"]}',
        '-print_final_stats=1', f'-artifact_prefix={findings}/', str(work), str(seeds),
    ]
    environment = dict(os.environ, ASAN_SYMBOLIZER_PATH='/usr/bin/llvm-symbolizer-19',
                       ASAN_OPTIONS='abort_on_error=1:detect_leaks=1',
                       UBSAN_OPTIONS='print_stacktrace=1:halt_on_error=1')
    before = {path.name for path in findings.iterdir()}
    started = time.monotonic()
    log = build / 'fuzz-findings' / f'{target}.log'
    with open(log, 'w') as output:
        finished = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                  env=environment, timeout=seconds + 300)
    elapsed = time.monotonic() - started
    text = log.read_text(errors='replace')
    new = sorted(name for name in (path.name for path in findings.iterdir()) if name not in before)
    executions = re.findall(r'stat::number_of_executed_units: (\d+)', text)
    coverage = re.findall(r'\bcov: (\d+) ft: (\d+)', text)
    return {
        'target': target,
        'executions': int(executions[-1]) if executions else 0,
        'coverage': coverage[-1][0] if coverage else '0',
        'features': coverage[-1][1] if coverage else '0',
        'crashes': sum(name.startswith(('crash-', 'leak-')) for name in new),
        'timeouts': sum(name.startswith('timeout-') for name in new),
        'oom': sum(name.startswith('oom-') for name in new),
        'seconds': elapsed,
        'status': finished.returncode,
        'new': new,
        'log': log,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--seconds', type=int, default=600, help='time per target')
    parser.add_argument('--parallel', type=int, default=1, help='targets run at the same time')
    parser.add_argument('--build', default=str(ROOT / 'build-sanitize'))
    parser.add_argument('targets', nargs='*', default=TARGETS)
    options = parser.parse_args()
    build = Path(options.build).resolve()
    with ThreadPoolExecutor(max_workers=max(1, options.parallel)) as pool:
        results = list(pool.map(lambda target: run(target, options.seconds, build), options.targets))

    print(f'{"target":<26} {"executions":>12} {"exec/s":>8} {"coverage":>9} {"features":>9} '
          f'{"crashes":>8} {"time-outs":>10} {"oom":>4} {"seconds":>8}')
    for r in results:
        print(f'{r["target"]:<26} {r["executions"]:>12} {r["executions"] / max(r["seconds"], 1):>8.0f} '
              f'{r["coverage"]:>9} {r["features"]:>9} {r["crashes"]:>8} {r["timeouts"]:>10} {r["oom"]:>4} '
              f'{r["seconds"]:>8.0f}')
    bad = [r for r in results if r['crashes'] or r['timeouts'] or r['oom'] or r['status'] != 0]
    for r in bad:
        print(f'{r["target"]}: exit {r["status"]}, found {", ".join(r["new"]) or "nothing saved"}; see {r["log"]}')
    print(f'fuzz: {len(results) - len(bad)} passed, {len(bad)} failed')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
