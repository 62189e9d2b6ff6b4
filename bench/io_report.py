"""The OBJ reading and writing section of bench/report.

Reading and writing alone (the BM_ReadObj* and BM_WriteObj* families of mox-bench) in MB/s of OBJ
text on the flat and curved grids at n = 256, 512 and 1024, and the whole program on generated
flat and curved n x n grids: wall time against the run's own time (the program's summary line)
and the time to copy the input and output files (cat FILE > /dev/null), and peak memory (maximum
resident set size) per input face. Imported by bench/report; also runs alone:

  bench/io_report.py BUILD_DIR [--n 1024] [--repetitions 3]   # the whole-program part only
"""
import argparse
import math
import os
import re
import runpy
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IO_SIZES = [256, 512, 1024]
FAMILIES = ["BM_ReadObjFileFlat", "BM_ReadObjFileCurved", "BM_ReadObjTextFlat", "BM_ReadObjTextCurved",
            "BM_WriteObjFileFlat", "BM_WriteObjFileCurved", "BM_WriteObjTextFlat", "BM_WriteObjTextCurved"]


def is_io_benchmark(name):
    return name.startswith("BM_ReadObj") or name.startswith("BM_WriteObj")


def _grid_obj():
    """grid_obj of bench/compare-outputs: the same generated inputs as the output comparison."""
    return runpy.run_path(os.path.join(ROOT, "bench", "compare-outputs"), run_name="compare_outputs")["grid_obj"]


def make_inputs(folder, n):
    """Writes flat-N.obj and curved-N.obj into folder once; returns {shape: (path, faces)}."""
    os.makedirs(folder, exist_ok=True)
    inputs = {}
    grid_obj = None
    for shape in ("flat", "curved"):
        path = os.path.join(folder, "%s-%d.obj" % (shape, n))
        if not os.path.exists(path):
            grid_obj = grid_obj or _grid_obj()
            height = (lambda x, y: 0.0) if shape == "flat" else (lambda x, y: 0.5 * math.sin(x) * math.cos(y))
            with open(path + ".part", "w") as out:
                out.write(grid_obj(n, height, split_centre=shape == "curved"))
            os.replace(path + ".part", path)
        inputs[shape] = (path, n * n + (1 if shape == "curved" else 0))
    return inputs


def _cat_seconds(path):
    start = time.perf_counter()
    with open(path, "rb") as source, open(os.devnull, "wb") as sink:
        subprocess.run(["cat"], stdin=source, stdout=sink, check=True)
    return time.perf_counter() - start


def whole_process(program, source, out, repetitions):
    """Medians over the repetitions: wall seconds, the run's own seconds, peak kB, cat in, cat out."""
    walls, runs, peaks, cats_in, cats_out = [], [], [], [], []
    for _ in range(repetitions):
        cmd = [program, source, "-o", out]
        if os.path.exists("/usr/bin/time"):
            cmd = ["/usr/bin/time", "-v"] + cmd
        start = time.perf_counter()
        done = subprocess.run(cmd, capture_output=True, text=True)
        walls.append(time.perf_counter() - start)
        if done.returncode != 0:
            return None
        run = re.search(r"([0-9.]+) s; wrote", done.stdout)
        peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        runs.append(float(run.group(1)) if run else float("nan"))
        peaks.append(int(peak.group(1)) if peak else 0)
        cats_in.append(_cat_seconds(source))
        cats_out.append(_cat_seconds(out))
    os.remove(out)
    median = statistics.median
    return median(walls), median(runs), median(peaks), median(cats_in), median(cats_out)


def print_section(results, fmt, build_dir, n=1024, repetitions=3):
    """Prints the section; returns the target rows (label, value, bound)."""
    targets = []
    rows = [name for name in FAMILIES if name in results]
    if rows:
        print("OBJ text per second (MB/s, 1 MB = 10^6 bytes) reading and writing alone, by grid size n;")
        print("File: a file in the page cache / written through the atomic writer in /dev/shm; Text: in memory")
        print("%-28s" % "benchmark" + "".join("%10d" % size for size in IO_SIZES) + "%14s" % "MB at 1024")
        for name in rows:
            row = results[name]
            cells = []
            for size in IO_SIZES:
                entry = row.get(size, (None, {}))[1]
                rate = entry.get("bytes_per_second")
                cells.append(fmt(rate / 1e6) if rate else "-")
            megabytes = row.get(1024, (None, {}))[1].get("text_bytes")
            print("%-28s" % name + "".join("%10s" % c for c in cells) + "%14s" % fmt(megabytes / 1e6 if megabytes else None))
        print()
        for name, label in (("BM_ReadObjFileFlat", "reader, flat 1024 (MB/s)"),
                            ("BM_ReadObjFileCurved", "reader, curved 1024 (MB/s)"),
                            ("BM_WriteObjFileFlat", "writer, flat 1024 (MB/s)"),
                            ("BM_WriteObjFileCurved", "writer, curved 1024 (MB/s)")):
            rate = results.get(name, {}).get(1024, (None, {}))[1].get("bytes_per_second")
            targets.append((label, rate / 1e6 if rate else None, 250.0, "at least"))

    program = os.path.join(build_dir, "bin", "mox-extrapolate")
    if not os.path.exists(program):
        print("whole program: %s missing" % program)
        return targets
    inputs = make_inputs(os.path.join(build_dir, "io-inputs"), n)
    print("The whole program on %d x %d grids (default length; medians of %d): wall time, the run's own" % (n, n, repetitions))
    print("time (its summary line), cat of the input and of the output, peak memory per input face")
    print("%-8s%10s%10s%10s%10s%12s%14s%12s%10s" % ("grid", "wall s", "run s", "cat in", "cat out",
                                                     "wall/bound", "peak kB", "B/face", "MB in"))
    for shape, (path, faces) in inputs.items():
        measured = whole_process(program, path, os.path.join(build_dir, "io-inputs", "out-%s.obj" % shape), repetitions)
        if measured is None:
            print("%-8s the program failed" % shape)
            continue
        wall, run, peak, cat_in, cat_out = measured
        bound = 4 * run + cat_in + cat_out
        per_face = peak * 1024.0 / faces
        print("%-8s%10.3f%10.3f%10.3f%10.3f%12.2f%14d%12.1f%10.1f" % (
            shape, wall, run, cat_in, cat_out, wall / bound, peak, per_face, os.path.getsize(path) / 1e6))
        if shape == "flat":
            targets.append(("whole process, flat %d / (4 x run + cat in + out)" % n, wall / bound, 1.0, "at most"))
            targets.append(("peak memory per input face, flat %d (bytes)" % n, per_face, 250.0, "at most"))
    print()
    return targets


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="The whole-program part of the OBJ section")
    parser.add_argument("build_dir")
    parser.add_argument("--n", type=int, default=1024)
    parser.add_argument("--repetitions", type=int, default=3)
    args = parser.parse_args()
    rows = print_section({}, lambda v, d=1: "-" if v is None else "%.*f" % (d, v), args.build_dir, args.n,
                         args.repetitions)
    for label, value, bound, sense in rows:
        print("  %-52s %8s  (%s %s)" % (label, "-" if value is None else "%.2f" % value, sense, bound))
    sys.exit(0)
