#!/usr/bin/env python3
"""A chart run of a whole CJK face, as a user starts it, beside its floor: a plain run of the
same face that downloads the same font and charts as many blocks in the plain layout.

By default the run is the code charts of every block the face maps (-s -u) and the floor the
plain run of those blocks (-s). --run and --floor name the options of each in place of these
(the output, the font name, the file and the face are the same for both); the glyph charts
of every glyph of the face against its 256 code blocks, for instance:

    bench/codechart_vs_plain.py build-release/tovanchart/tovanchart 11 --run=-g --floor="-a 0 -z 255"

Runs the two as whole processes in pairs, in turn (which goes first alternates from pair to
pair), and prints the median of each, the median of the ratios of the pairs, and the spread
of those ratios. Wall-clock time, spawn to exit, as a user waits for them; then the processor
time of each (user and system, the medians), which the other sessions on a shared machine
move less.

    bench/codechart_vs_plain.py [TOVANCHART] [PAIRS] [FONT] [FACE] [--run OPTIONS] [--floor OPTIONS]

TOVANCHART defaults to build-release/tovanchart/tovanchart (built with tovanunicode beside
it, and tovanconvert for a font of PostScript outlines), PAIRS to 11, FONT to Noto Sans CJK
Regular (fonts-noto-cjk), FACE to 0, --run to "-s -u" and --floor to "-s".
"""
import argparse
import os
import shlex
import statistics
import sys
import tempfile
import time

NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def run(argv):
    """Seconds on the wall and of the processor, spawn to exit; the exit status must be 0."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
        _, status, usage = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return seconds, usage.ru_utime + usage.ru_stime


def arguments():
    parser = argparse.ArgumentParser(description="A chart run of a font face beside a plain run of it.")
    parser.add_argument("tool", nargs="?", default="build-release/tovanchart/tovanchart")
    parser.add_argument("pairs", nargs="?", type=int, default=11)
    parser.add_argument("font", nargs="?", default=NOTO_CJK)
    parser.add_argument("face", nargs="?", default="0")
    parser.add_argument("--run", default="-s -u", help='options of the run measured (default "-s -u")')
    parser.add_argument("--floor", default="-s", help='options of the run it is measured against (default "-s")')
    return parser.parse_args()


def spread(values):
    """The median and the quartiles of `values`, as the report prints them."""
    values = sorted(values)
    return (f"median {statistics.median(values):.2f} "
            f"(quartiles {values[len(values) // 4]:.2f} to {values[3 * len(values) // 4]:.2f})")


def main():
    args = arguments()
    tool = os.path.abspath(args.tool)
    with tempfile.TemporaryDirectory() as folder:
        def command(name, options):
            job = os.path.join(folder, name + ".job")
            return job, [tool, "-o", job, "-f", "Sans", "-t", args.font, "-i", args.face] + shlex.split(options)

        measured_job, measured = command("run", args.run)
        floor_job, floor = command("floor", args.floor)
        for _ in range(2):  # the font, the tool and its modules in the caches
            run(floor)
            run(measured)
        runs, floors = [], []
        for i in range(args.pairs):
            if i % 2 == 0:
                runs.append(run(measured))
                floors.append(run(floor))
            else:
                floors.append(run(floor))
                runs.append(run(measured))
        width = max(len(args.run), len(args.floor))
        print(f"font: {args.font} face {args.face}; {args.pairs} pairs")
        print(f"jobs: {args.run} {os.path.getsize(measured_job)} bytes, {args.floor} {os.path.getsize(floor_job)} bytes")
        for options, times in ((args.run, runs), (args.floor, floors)):
            print(f"tovanchart {options:<{width}}: median {statistics.median(t[0] for t in times) * 1e3:.0f} ms "
                  f"({statistics.median(t[1] for t in times) * 1e3:.0f} ms processor time)")
        print(f"ratio:      {spread(r[0] / f[0] for r, f in zip(runs, floors))}")
        print(f"cpu ratio:  {spread(r[1] / f[1] for r, f in zip(runs, floors))}")


if __name__ == "__main__":
    main()
